// The classification mode of the builder, for the file "eco.pgn": the last position of every
// line that ends with "*", its three tag texts in "eco.txt" and its compact form in "eco.bib",
// sorted, both beside the input; they replace the old ones only once both are complete (see
// ReplacedFiles).
#pragma once

#include <string>
#include <vector>

#include "book/eco_table.h"
#include "book/pgn_replay.h"
#include "book/replaced_files.h"

class EcoCollection : public ReplaySink {
   public:
    explicit EcoCollection(const std::string& directory);
    // Creates the temporary "eco.txt"; false, with a message, when it cannot be made.
    bool open();
    bool addGame(const Passage*, int) override { return true; }
    void addClassification(const GameRecord& record, int side, const std::string& eco,
                           const std::string& opening, const std::string& variation) override;
    // Sorts the table into "eco.bib" and puts both files in place, with the messages of the
    // mode; false, with a message naming the file, when a write failed.
    bool finish();
    // Nothing is put in place (the input could not be read).
    void abandon() { files_.abandon(); }
    int entries() const { return int(records_.size()); }

   private:
    ReplacedFiles files_;  // "eco.txt", then "eco.bib"
    std::vector<EcoRecord> records_;
};
