// The classification mode of the builder, for the file "eco.pgn": the last position of every
// line that ends with "*", its three tag texts in "eco.txt" and its compact form in "eco.bib",
// sorted, both beside the input.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "book/eco_table.h"
#include "book/pgn_replay.h"

class EcoCollection : public ReplaySink {
   public:
    explicit EcoCollection(std::string directory);
    EcoCollection(const EcoCollection&) = delete;
    EcoCollection& operator=(const EcoCollection&) = delete;
    ~EcoCollection() override;
    // Creates "eco.txt"; false, with a message, when it cannot be made.
    bool open();
    bool addGame(const Passage*, int) override { return true; }
    void addClassification(const GameRecord& record, int side, const std::string& eco,
                           const std::string& opening, const std::string& variation) override;
    // Sorts the table into "eco.bib" and closes "eco.txt", with the messages of the mode.
    void finish();
    int entries() const { return int(records_.size()); }

   private:
    std::string directory_;
    std::FILE* text_ = nullptr;
    std::vector<EcoRecord> records_;
};
