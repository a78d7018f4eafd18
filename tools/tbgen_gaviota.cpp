#include "tools/tbgen_gaviota.h"

#ifdef TORVIK_GAVIOTA

#include <gtb-probe.h>
#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "egtb/indexing.h"
#include "tools/tbgen_output.h"
#include "tools/tbgen_values.h"

namespace {

// The oracle's answer for one position on the byte scale.
int8_t oracleValue(int id, int side, const TablePlacement& p) {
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
        return NoInformationByte;
    if (info == tb_DRAW) return DrawByte;
    if (info != tb_WMATE && info != tb_BMATE) return NoInformationByte;
    // Plies to mate: odd when the side to move mates, even when it is mated.
    const bool moverWins = (info == tb_WMATE) == (side == 0);
    if (moverWins != (plies % 2 == 1)) return NoInformationByte;
    return byteOfPlies(int(plies));
}

bool convertTable(const std::string& outDir, int id, std::string& failure) {
    std::vector<int8_t> values[2];
    size_t unanswered = 0;
    for (int side = 0; side < 2; ++side) {
        values[side].assign(size_t(tablePositions(id, side)), NoInformationByte);
        for (size_t i = 0; i < values[side].size(); ++i) {
            TablePlacement p;
            if (!positionOfIndex(id, side, uint32_t(i), p)) continue;
            values[side][i] = oracleValue(id, side, p);
            if (values[side][i] == NoInformationByte) ++unanswered;
        }
    }
    if (unanswered > 0) {
        failure = std::string(TableNames[id]) + ": " + std::to_string(unanswered) +
                  " legal positions without an answer from the oracle";
        return false;
    }
    int64_t bytes = 0;
    return writeTableFiles(outDir, id, values, false, bytes, failure);
}

}  // namespace

bool gaviotaBuiltIn() { return true; }

bool convertGaviotaTables(const std::string& gaviotaDir, const std::string& outDir,
                          const std::vector<int>& ids, std::string& failure) {
    for (int id : ids) {
        const std::string source = gaviotaDir + "/" + TableNames[id] + ".gtb.cp4";
        struct stat info;
        if (stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            failure = "no Gaviota table " + source;
            return false;
        }
    }
    if (!prepareOutputFolder(outDir, failure)) return false;
    const char** paths = tbpaths_init();
    paths = tbpaths_add(paths, gaviotaDir.c_str());
    tb_init(0, tb_CP4, paths);
    tbcache_init(32 * 1024 * 1024, 0);
    bool good = tb_is_initialized();
    if (!good) failure = "cannot open the Gaviota tables in " + gaviotaDir;
    for (size_t k = 0; good && k < ids.size(); ++k) good = convertTable(outDir, ids[k], failure);
    tbcache_done();
    tb_done();
    tbpaths_done(paths);
    return good;
}

#else

bool gaviotaBuiltIn() { return false; }

bool convertGaviotaTables(const std::string&, const std::string&, const std::vector<int>&,
                          std::string& failure) {
    failure = "this torvik-tbgen was built without libgaviotatb and cannot read Gaviota tables";
    return false;
}

#endif
