// Compressed tablebase files: how well the writer packs a real distance-to-mate table and how
// long one block takes to decode.
//   build/bench/emd_bench [KRK_ORACLE_FILE] [RAW_OUT]
// KRK_ORACLE_FILE is the list of Black-to-move KRK distances (lines "a1a2c1 7", "D" a draw);
// from it the Black-to-move KRK table is laid out as the tablebase stores it (pawnless king
// pairs of the king to move, then the rook's square among the 62 free ones). RAW_OUT, when
// given, receives that raw table. Without the file only the synthetic tables are measured.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "egtb/block_decoder.h"
#include "egtb/block_writer.h"

namespace {

int fileOf(int square) { return square & 7; }
int rankOf(int square) { return square >> 3; }

// The eight symmetries of a pawnless board.
int transform(int square, int symmetry) {
    int file = fileOf(square), rank = rankOf(square);
    if (symmetry & 1) file = 7 - file;
    if (symmetry & 2) rank = 7 - rank;
    if (symmetry & 4) std::swap(file, rank);
    return rank * 8 + file;
}

bool kingsTouch(int a, int b) {
    return std::abs(fileOf(a) - fileOf(b)) <= 1 && std::abs(rankOf(a) - rankOf(b)) <= 1;
}

// Byte scale of the tables: mated in m moves is -126 + m, a draw 0.
std::vector<uint8_t> krkBlackToMove(const char* oracle) {
    std::FILE* in = std::fopen(oracle, "r");
    if (!in) return {};
    std::vector<int> value(64 * 64 * 64, -1000);  // [white king][rook][black king]
    char a[8], v[8];
    while (std::fscanf(in, "%7s %7s", a, v) == 2) {
        int squares[3];
        for (int i = 0; i < 3; ++i) squares[i] = (a[2 * i] - 'a') + 8 * (a[2 * i + 1] - '1');
        const int moves = v[0] == 'D' ? -1 : v[0] <= '9' ? v[0] - '0' : v[0] - 'a' + 10;
        for (int symmetry = 0; symmetry < 8; ++symmetry)
            value[transform(squares[0], symmetry) * 4096 + transform(squares[1], symmetry) * 64 +
                  transform(squares[2], symmetry)] = moves;
    }
    std::fclose(in);
    std::vector<uint8_t> table;
    int missing = 0, pairs = 0;
    for (int black = 0; black < 64; ++black) {
        if (fileOf(black) > 3 || rankOf(black) > fileOf(black)) continue;  // a1-d1-d4 triangle
        for (int white = 0; white < 64; ++white) {
            if (white == black || kingsTouch(white, black)) continue;
            if (rankOf(black) == fileOf(black) && rankOf(white) > fileOf(white)) continue;
            ++pairs;
            for (int rook = 0; rook < 64; ++rook) {
                if (rook == white || rook == black) continue;
                const int moves = value[white * 4096 + rook * 64 + black];
                if (moves == -1000) ++missing;
                table.push_back(static_cast<uint8_t>(moves < 0 ? 0 : -126 + moves));
            }
        }
    }
    std::printf("KRK Black to move: %d king pairs, %zu positions, %d without an oracle value\n", pairs,
                table.size(), missing);
    return table;
}

// A table with the strides of a four-man table but values of no meaning: bytes that change
// slowly with the men's squares.
std::vector<uint8_t> syntheticTable(size_t size) {
    std::vector<uint8_t> table(size);
    for (size_t i = 0; i < size; ++i) {
        const int a = static_cast<int>(i / 4096 % 64), b = static_cast<int>(i / 64 % 64),
                  c = static_cast<int>(i % 64);
        const int d = static_cast<int>(i / 262144 % 64);
        table[i] = static_cast<uint8_t>(
            a == b || b == c ? 0 : (std::abs(a % 8 - c % 8) + std::abs(b / 8 - d / 8) + (c ^ d) % 3) % 9);
    }
    return table;
}

void measure(const char* name, const std::vector<uint8_t>& table) {
    std::vector<uint8_t> packed;
    CompressionSummary summary;
    const auto t0 = std::chrono::steady_clock::now();
    compressTable(table.data(), table.size(), packed, &summary);
    const double packSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf(
        "%-22s %9zu -> %8zu bytes  %6.2f:1  (%lld blocks, %lld raw, header %lld bytes, %.2f s to write)\n",
        name, table.size(), packed.size(),
        static_cast<double>(table.size()) / static_cast<double>(packed.size()),
        static_cast<long long>(summary.blocks), static_cast<long long>(summary.rawBlocks),
        static_cast<long long>(summary.headerBytes), packSeconds);
    std::printf("%-22s distances:", "");
    for (uint32_t d : summary.distances) std::printf(" %u", d);
    std::printf("\n");

    std::FILE* file = std::tmpfile();
    std::fwrite(packed.data(), 1, packed.size(), file);
    std::rewind(file);
    int reason = 0;
    BlockDecoder* decoder = readCompressedHeader(file, reason);
    if (!decoder) {
        std::printf("%-22s header refused, reason %d\n", name, reason);
        std::fclose(file);
        return;
    }
    // Decoding every block many times; the file stays in the system's cache, so the figure is
    // one seek, one read and one decode, as at a cache miss.
    static uint8_t out[8192];
    const int blocks = static_cast<int>(summary.blocks);
    const int rounds = std::max(1, 20000 / blocks);
    int failures = 0;
    // Processor time as well as wall time: on a shared machine the first is the steadier.
    const auto t1 = std::chrono::steady_clock::now();
    const std::clock_t c1 = std::clock();
    for (int r = 0; r < rounds; ++r)
        for (int b = 0; b < blocks; ++b) failures += readCompressedBlock(decoder, file, b, out) != 0;
    const double cpuMicros = 1e6 * static_cast<double>(std::clock() - c1) / CLOCKS_PER_SEC;
    const double micros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t1).count();
    const double reads = static_cast<double>(rounds) * blocks;
    std::printf("%-22s %.2f us processor, %.2f us wall per block read and decoded (%d reads, %d failed)\n",
                name, cpuMicros / reads, micros / reads, rounds * blocks, failures);
    releaseDecoder(decoder);
    std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (!allocateDecodeWorkArea()) return 1;
    if (argc > 1) {
        const std::vector<uint8_t> krk = krkBlackToMove(argv[1]);
        if (krk.empty()) {
            std::printf("cannot read %s\n", argv[1]);
            return 1;
        }
        measure("krk.nbb", krk);
        if (argc > 2) {
            std::FILE* out = std::fopen(argv[2], "wb");
            if (out) std::fwrite(krk.data(), 1, krk.size(), out), std::fclose(out);
        }
    }
    measure("synthetic 1 MiB", syntheticTable(1 << 20));
    measure("synthetic 4 MiB", syntheticTable(4 << 20));
    releaseDecodeWorkArea();
    return 0;
}
