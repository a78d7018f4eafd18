#include "book/eco_mode.h"

#include <utility>

EcoCollection::EcoCollection(std::string directory) : directory_(std::move(directory)) {}

EcoCollection::~EcoCollection() {
    if (text_) std::fclose(text_);
}

bool EcoCollection::open() {
    text_ = std::fopen((directory_ + "eco.txt").c_str(), "w");
    if (!text_) {
        std::printf("ERREUR : impossible de créer eco.txt\n");
        std::fflush(stdout);
        return false;
    }
    records_.reserve(EcoTableSize);
    return true;
}

void EcoCollection::addClassification(const GameRecord& record, int side, const std::string& eco,
                                      const std::string& opening, const std::string& variation) {
    // Past the table's size the lines are ignored.
    if (int(records_.size()) >= EcoTableSize) return;
    const char* empty[3] = {"[ECO \"\"]", "[Opening \"\"]", "[Variation \"\"]"};
    const std::string* texts[3] = {&eco, &opening, &variation};
    for (int i = 0; i < 3; ++i) std::fprintf(text_, "%s\n", texts[i]->empty() ? empty[i] : texts[i]->c_str());
    EcoRecord r{};
    compactPosition(record, side, r.position);
    r.entry = uint32_t(records_.size());
    records_.push_back(r);
}

void EcoCollection::finish() {
    std::printf("\n%d position ECO à trier\n", int(records_.size()));
    if (!writeEcoTable(records_.data(), int(records_.size()), (directory_ + "eco.bib").c_str()))
        std::printf("ERREUR : impossible d'écrire eco.bib\n");
    if (std::fclose(text_) != 0) std::printf("ERREUR : impossible d'écrire eco.txt\n");
    text_ = nullptr;
}
