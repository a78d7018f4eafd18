/*
 * Writes the three tag lines of a classified position to the text file at once but keeps its
 * compact position in memory, until finish() writes the whole table and installs both files. The
 * entry number ties the two together.
 */
#include "book/eco_mode.h"

#include <cstdio>

namespace {

constexpr int TextFile = 0, TableFile = 1;  // also the order they are put in place

}  // namespace

EcoCollection::EcoCollection(const std::string& directory)
    : files_({directory + "eco.txt", directory + "eco.bib"}) {}

bool EcoCollection::open() {
    records_.reserve(EcoTableSize);
    return files_.create(TextFile);
}

void EcoCollection::addClassification(const GameRecord& record, int side, const std::string& eco,
                                      const std::string& opening, const std::string& variation) {
    // Past the table's size the lines are ignored.
    if (int(records_.size()) >= EcoTableSize || files_.failed()) return;
    const char* empty[3] = {"[ECO \"\"]", "[Opening \"\"]", "[Variation \"\"]"};
    const std::string* texts[3] = {&eco, &opening, &variation};
    for (int i = 0; i < 3; ++i)
        if (std::fprintf(files_.stream(TextFile), "%s\n", texts[i]->empty() ? empty[i] : texts[i]->c_str()) <
            0) {
            files_.writeFailed(TextFile);
            return;
        }
    EcoRecord r{};
    compactPosition(record, side, r.position);
    // Entry n: the lines 3n + 1 .. 3n + 3 of "eco.txt".
    r.entry = uint32_t(records_.size());
    records_.push_back(r);
}

bool EcoCollection::finish() {
    std::printf("\n%d position ECO à trier\n", int(records_.size()));
    if (!files_.create(TableFile)) return false;
    if (!writeEcoTable(records_.data(), int(records_.size()), files_.stream(TableFile)))
        return files_.writeFailed(TableFile);
    return files_.install();
}
