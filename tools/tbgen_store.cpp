/*
 * Keeps finished tables in memory as one signed byte per position and side to move, and turns a
 * board into an outcome by looking its byte up. Loading finds a file for each side, reads it raw
 * or block by block through the decoder, and accepts it only at the exact length the table's index
 * calls for. A lookup goes from the men on the board to a signed table number, then to an index
 * and a byte. The material and index tables must be built before that, which the store's
 * constructor and conversionTargets see to themselves.
 */
#include "tools/tbgen_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "egtb/block_decoder.h"
#include "egtb/block_format.h"
#include "egtb/material_tree.h"
#include "tools/tbgen_values.h"

namespace {

const char* const SideExtensions[2] = {"nbw", "nbb"};

bool isFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The size test comes first because the unsigned subtraction would wrap for a text shorter than
// the tail.
bool endsWith(const std::string& text, const char* tail) {
    const std::string t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

bool readRaw(const std::string& path, int64_t size, std::vector<int8_t>& out, std::string& failure) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        failure = "cannot open " + path;
        return false;
    }
    out.assign(size_t(size), 0);
    // Reading size bytes and then hitting the end of the file proves the length exact, so both a
    // short and an overlong file are refused.
    const bool whole = std::fread(out.data(), 1, out.size(), file) == out.size() && std::fgetc(file) == EOF;
    std::fclose(file);
    if (!whole) {
        failure = path + " is not " + std::to_string(size) + " bytes long";
        out.clear();
    }
    return whole;
}

bool readCompressed(const std::string& path, int64_t size, std::vector<int8_t>& out, std::string& failure) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    int reason = 0;
    BlockDecoder* decoder = file ? readCompressedHeader(file.get(), reason) : nullptr;
    if (!decoder) {
        failure = "cannot read the header of " + path;
        return false;
    }
    // The block size must match because each block is decoded into a fixed buffer of
    // BlockTableSize bytes. The work area is allocated last, so it exists only when the branch
    // below runs and releases it.
    bool good = decodedLength(decoder) == size && decoderBlockSize(decoder) == BlockTableSize &&
                allocateDecodeWorkArea();
    if (good) {
        out.assign(size_t(size), 0);
        uint8_t block[BlockTableSize];
        for (int64_t start = 0; good && start < size; start += BlockTableSize) {
            good = readCompressedBlock(decoder, file.get(), int(start / BlockTableSize), block) == 0;
            // The last block may be partly used: with a size of two blocks plus 10, the third pass
            // copies only 10 bytes.
            std::copy_n(block, std::min<int64_t>(BlockTableSize, size - start), out.begin() + start);
        }
        releaseDecodeWorkArea();
    }
    releaseDecoder(decoder);
    if (!good) {
        failure = path + " is broken or not of this table";
        out.clear();
    }
    return good;
}

}  // namespace

void prepareTableLookups() {
    static bool ready = false;
    if (ready) return;
    initTablebaseIndexing();
    initGenTables();
    resetMaterialTree();
    // Numbers start at 1, since 0 means no table and could not carry the minus sign that marks
    // swapped colours.
    for (int id = 1; id <= TableCount; ++id) enterTableMaterial(id);
    ready = true;
}

TableStore::TableStore() { prepareTableLookups(); }

void TableStore::keep(int id, std::vector<int8_t> white, std::vector<int8_t> black) {
    values_[id][0] = std::move(white);
    values_[id][1] = std::move(black);
}

bool TableStore::load(const std::string& dir, int id, std::string& failure) {
    // Both sides are read into locals first, so a failure on the second leaves what the store held
    // for this id unchanged.
    std::vector<int8_t> sides[2];
    for (int side = 0; side < 2; ++side) {
        const std::string path = tableFileIn(dir, id, side);
        if (path.empty()) {
            failure = std::string("no ") + TableNames[id] + "." + SideExtensions[side] + " in " + dir;
            return false;
        }
        const int64_t size = tablePositions(id, side);
        if (!(endsWith(path, ".emd") ? readCompressed(path, size, sides[side], failure)
                                     : readRaw(path, size, sides[side], failure)))
            return false;
    }
    keep(id, std::move(sides[0]), std::move(sides[1]));
    return true;
}

void TableStore::forget(int id) {
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity; holds() is false afterwards.
    for (auto& side : values_[id]) std::vector<int8_t>().swap(side);
}

int64_t TableStore::bytes() const {
    int64_t total = 0;
    for (const auto& table : values_)
        for (const auto& side : table) total += int64_t(side.size());
    return total;
}

int TableStore::outcomeOf(const GenBoard& b) const {
    if (b.count == 2) return 0;
    int counts[10];
    menCounts(b, counts);
    const int found = lookUpMaterial(counts);
    const int id = found < 0 ? -found : found;
    // A negative number means the table is stored with the colours reversed, so the side to move
    // and the two square lists must be swapped together. For found = -7 and side 0 to move, table
    // 7 is read on side 1 with Black's list first. The outcome needs no sign change, as it is
    // relative to the side to move.
    const int tableSide = found < 0 ? b.side ^ 1 : b.side;
    if (id == 0 || !holds(id)) return UnknownOutcome;
    int white[SquareListSize], black[SquareListSize];
    squareLists(b, white, black);
    const uint32_t index = found < 0 ? indexFunction[id][tableSide](black, white, NoEpSquare, 1)
                                     : indexFunction[id][tableSide](white, black, NoEpSquare, 0);
    const std::vector<int8_t>& table = values_[id][tableSide];
    if (index >= table.size()) return UnknownOutcome;
    return outcomeOfByte(table[index]);
}

std::vector<int> conversionTargets(int id) {
    prepareTableLookups();
    int counts[10];
    tableMaterial(id, counts);
    std::vector<int> targets;
    // Dropping the sign makes a material balance and its colour-swapped twin one target, entered
    // once; 0 is skipped.
    auto add = [&](const int* c) {
        const int found = lookUpMaterial(c);
        const int target = found < 0 ? -found : found;
        if (target != 0 && std::find(targets.begin(), targets.end(), target) == targets.end())
            targets.push_back(target);
    };
    // The counts are changed in place and restored after each trial, so every trial starts from
    // the table's own material. A colour with one pawn, facing a single enemy man of type 3, makes
    // nine lookups: four promotions, the capture, and four promotions with capture.
    for (int colour = 0; colour < 2; ++colour) {
        int* own = counts + 5 * colour;
        int* enemy = counts + 5 * (colour ^ 1);
        // A move of this colour that takes a man of type `taken` (-1: none), then the same with
        // a pawn promoting (pawns never stand where a promotion takes).
        for (int taken = -1; taken < 5; ++taken) {
            if (taken >= 0 && enemy[taken] == 0) continue;
            if (taken >= 0) {
                --enemy[taken];
                add(counts);
            }
            for (int piece = 1; piece < 5 && own[0] > 0 && taken != 0; ++piece) {
                --own[0];
                ++own[piece];
                add(counts);
                ++own[0];
                --own[piece];
            }
            if (taken >= 0) ++enemy[taken];
        }
    }
    return targets;
}

std::string tableFileIn(const std::string& dir, int id, int side) {
    const std::string base = dir + "/" + TableNames[id];
    const std::string ext = SideExtensions[side];
    // The raw file wins when several are present. Side 0 tries the table name followed by .nbw,
    // then .nbw.emd, then nbw.emd without the first dot.
    for (const std::string& path : {base + "." + ext, base + "." + ext + ".emd", base + ext + ".emd"})
        if (isFile(path)) return path;
    return "";
}

// Compares lengths only and decodes no blocks, so it is quick, but load can still fail on a file
// that passes here.
bool tableFilesUsable(const std::string& dir, int id, std::string& failure) {
    for (int side = 0; side < 2; ++side) {
        const std::string path = tableFileIn(dir, id, side);
        const int64_t size = tablePositions(id, side);
        // Stays -1 when the file is missing or its header cannot be read, so those cases fail the
        // same comparison as a wrong length.
        int64_t length = -1;
        if (endsWith(path, ".emd")) {
            std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
            int reason = 0;
            if (BlockDecoder* decoder = file ? readCompressedHeader(file.get(), reason) : nullptr) {
                length = decodedLength(decoder);
                releaseDecoder(decoder);
            }
        } else if (!path.empty()) {
            struct stat info;
            if (stat(path.c_str(), &info) == 0) length = int64_t(info.st_size);
        }
        if (length != size) {
            failure = path.empty()
                          ? std::string("no ") + TableNames[id] + "." + SideExtensions[side] + " in " + dir
                          : path + " is not a whole table of " + std::to_string(size) + " positions";
            return false;
        }
    }
    return true;
}
