#include "support/egtb_tables.h"

#include <sys/stat.h>

std::string generatedTablesDir() {
#ifdef TORVIK_EGTB_TABLES
    return TORVIK_EGTB_TABLES;
#else
    return "";
#endif
}

bool generatedTablePresent(const char* name) {
    const std::string dir = generatedTablesDir();
    if (dir.empty()) return false;
    struct stat info;
    return stat((dir + "/" + name + ".nbw").c_str(), &info) == 0 &&
           stat((dir + "/" + name + ".nbb").c_str(), &info) == 0;
}

std::string fenOfPlacement(int id, const TablePlacement& p, int side) {
    char board[64];
    for (char& c : board) c = ' ';
    int counts[10];
    tableMaterial(id, counts);
    const int* lists[2] = {p.first, p.second};
    for (int c = 0; c < 2; ++c) {
        board[lists[c][0]] = c == 0 ? 'K' : 'k';
        for (int type = 1; type <= 5; ++type)
            for (int slot = 0; slot < counts[5 * c + type - 1]; ++slot)
                board[lists[c][4 * type + slot]] = (c == 0 ? " PNBRQ" : " pnbrq")[type];
    }
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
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
