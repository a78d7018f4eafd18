// torvik-tbgen GAVIOTA_DIR OUT_DIR [TABLE ...]
//
// Writes the 3- and 4-man tablebases (all of them when no table is named) as raw files,
// TABLE.nbw and TABLE.nbb, one signed byte per index: for the side to move, a mate in m moves
// is 127 - m, being mated in m moves is -126 + m, a draw 0. The value of each index comes from
// the Gaviota tables, an independent oracle. An index that stands for no legal position, or
// that the oracle cannot answer, holds 127, which the engine reads as "no information".
#include <gtb-probe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "egtb/indexing.h"

namespace {

constexpr signed char NoInformation = 127;

// The oracle's answer for one position on the byte scale.
signed char oracleValue(int id, int side, const TablePlacement& p) {
    unsigned squares[2][6];
    unsigned char pieces[2][6];
    const int* lists[2] = {p.first, p.second};
    int counts[10];
    tableMaterial(id, counts);
    for (int c = 0; c < 2; ++c) {
        int n = 0;
        squares[c][n] = unsigned(lists[c][0]);
        pieces[c][n++] = tb_KING;
        for (int type = 1; type <= 5; ++type)
            for (int slot = 0; slot < counts[5 * c + type - 1]; ++slot) {
                squares[c][n] = unsigned(lists[c][4 * type + slot]);
                pieces[c][n++] = static_cast<unsigned char>(type);
            }
        squares[c][n] = tb_NOSQUARE;
        pieces[c][n] = tb_NOPIECE;
    }
    unsigned info = tb_UNKNOWN, plies = 0;
    const unsigned ep = p.epSquare == NoEpSquare ? unsigned(tb_NOSQUARE) : unsigned(p.epSquare);
    if (!tb_probe_hard(unsigned(side), ep, tb_NOCASTLE, squares[0], squares[1], pieces[0], pieces[1], &info,
                       &plies))
        return NoInformation;
    if (info == tb_DRAW) return 0;
    if (info != tb_WMATE && info != tb_BMATE) return NoInformation;
    const bool moverWins = (info == tb_WMATE) == (side == 0);
    if (moverWins) return static_cast<signed char>(127 - int((plies + 1) / 2));
    return static_cast<signed char>(-126 + int(plies / 2));
}

bool writeTable(const std::string& outDir, int id, int side, size_t& unanswered) {
    const int64_t size = tablePositions(id, side);
    std::vector<signed char> values(size_t(size), NoInformation);
    for (int64_t i = 0; i < size; ++i) {
        TablePlacement p;
        if (!positionOfIndex(id, side, uint32_t(i), p)) continue;
        values[size_t(i)] = oracleValue(id, side, p);
        if (values[size_t(i)] == NoInformation) ++unanswered;
    }
    const std::string path = outDir + "/" + TableNames[id] + (side == 0 ? ".nbw" : ".nbb");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(values.data(), 1, values.size(), out) == values.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: torvik-tbgen GAVIOTA_DIR OUT_DIR [TABLE ...]\n");
        return 2;
    }
    initTablebaseIndexing();
    std::vector<int> ids;
    for (int a = 3; a < argc; ++a) {
        const int id = tableIdOfName(argv[a]);
        if (id == 0 || id >= FirstFiveManTable) {
            std::fprintf(stderr, "no 3- or 4-man table named %s\n", argv[a]);
            return 2;
        }
        ids.push_back(id);
    }
    if (ids.empty())
        for (int id = 1; id < FirstFiveManTable; ++id) ids.push_back(id);

    const char** paths = tbpaths_init();
    paths = tbpaths_add(paths, argv[1]);
    tb_init(0, tb_CP4, paths);
    tbcache_init(32 * 1024 * 1024, 0);
    if (!tb_is_initialized()) {
        std::fprintf(stderr, "cannot open the Gaviota tables in %s\n", argv[1]);
        return 1;
    }
    int status = 0;
    for (int id : ids)
        for (int side = 0; side < 2; ++side) {
            size_t unanswered = 0;
            if (!writeTable(argv[2], id, side, unanswered)) status = 1;
            if (unanswered > 0) {
                std::fprintf(stderr, "%s%s: %zu legal positions without an answer\n", TableNames[id],
                             side == 0 ? ".nbw" : ".nbb", unanswered);
                status = 1;
            }
        }
    tbcache_done();
    tb_done();
    tbpaths_done(paths);
    return status;
}
