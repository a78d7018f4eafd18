/*
 * Finds the generated test tables and turns table positions into FEN text. The folder is fixed at
 * build time; when it is the empty string, tablePresentIn answers false for every table, so a test
 * can ask without knowing how the build was set up.
 */
#include "support/egtb_tables.h"

#include <sys/stat.h>

std::string generatedTablesDir(TableFolder folder) {
#if defined(TORVIK_EGTB_TABLES) && defined(TORVIK_EGTB_COMPRESSED)
    return folder == TableFolder::Raw ? TORVIK_EGTB_TABLES : TORVIK_EGTB_COMPRESSED;
#else
    (void)folder;
    return "";
#endif
}

bool tablePresentIn(const std::string& dir, const char* name) {
    if (dir.empty()) return false;
    // Each side needs one of the names, but the two sides need not use the same form.
    for (const char* side : {"nbw", "nbb"}) {
        const std::string base = dir + "/" + name;
        struct stat info;
        if (stat((base + "." + side).c_str(), &info) != 0 &&
            stat((base + "." + side + ".emd").c_str(), &info) != 0 &&
            stat((base + side + ".emd").c_str(), &info) != 0)
            return false;
    }
    return true;
}

const char* tableFolderName(TableFolder folder) { return folder == TableFolder::Raw ? "Raw" : "Compressed"; }

void PrintTo(TableFolder folder, std::ostream* os) { *os << tableFolderName(folder); }

std::string tableFolderTestName(const ::testing::TestParamInfo<TableFolder>& info) {
    return tableFolderName(info.param);
}

std::string fenOfPlacement(int id, const TablePlacement& p, int side) {
    char board[64];
    for (char& c : board) c = ' ';
    int counts[10];
    tableMaterial(id, counts);
    // In a placement list, entry 0 is the king's square and each piece type has four slots from 4
    // * type: pawns at 4 to 7, queens at 20 to 23. counts holds five numbers per side without the
    // kings, so the second side's rooks (type 4) are at index 8.
    const int* lists[2] = {p.first, p.second};
    for (int c = 0; c < 2; ++c) {
        board[lists[c][0]] = c == 0 ? 'K' : 'k';
        for (int type = 1; type <= 5; ++type)
            for (int slot = 0; slot < counts[5 * c + type - 1]; ++slot)
                board[lists[c][4 * type + slot]] = (c == 0 ? " PNBRQ" : " pnbrq")[type];
    }
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        // Counts the blank squares since the last piece: a rank with only a white king on file 4
        // becomes "4K3".
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = board[rank * 8 + file];
            if (c == ' ') {
                ++empty;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += char('0' + empty);
        if (rank > 0) fen += '/';
    }
    fen += side == 0 ? " w - -" : " b - -";
    return fen;
}
