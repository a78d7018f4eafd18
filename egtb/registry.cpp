#include "egtb/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "egtb/block_decoder.h"
#include "egtb/indexing.h"
#include "egtb/material_tree.h"
#include "egtb/read_at.h"
#include "platform/paths.h"

namespace {

// The cache holds blocks of 8192 positions (one byte each), block number = index >> BlockShift.
constexpr int BlockBytes = 8192;
constexpr int BlockShift = 13;
// Each table side finds its cached blocks through 32 chains, chosen by the block number.
constexpr int BucketCount = 32;
constexpr int SlotBuffer = 8228;  // a block plus room for the decoder
constexpr int SlotBytes = 8260;   // buffer and slot record together
// The stored byte that means "no information": what every failed read answers.
constexpr int NoValue = 127;
constexpr int None = -1;

// One decoded block in the cache, on the recency list and on its table side's bucket chain
// (or on the free list, through recencyNext).
struct CacheSlot {
    int32_t start;  // first index of the block
    int32_t recencyNext, recencyPrev;
    int32_t chainNext, chainPrev;
    int16_t id;
    int8_t side;
};
static_assert(sizeof(CacheSlot) <= SlotBytes - SlotBuffer,
              "slot records share the cache block with the buffers");

// One table for one side to move: side 0 is the ".nbw" file (White to move), side 1 ".nbb".
struct TableSide {
    char* path;  // nullptr when not registered
    std::FILE* file;
    BlockDecoder* decoder;  // nullptr for a plain file, read as it stands
    int32_t* buckets;       // BucketCount chain heads into the slots
};

TableSide tables[TableCount + 1][2];
// The decode work area is needed only when one of the files is compressed.
int compressedFiles = 0;
// A running count of what the registry allocated; nothing reads it today.
int64_t allocatedBytes = 0;

// One allocation: slotCount slot records first, then slotCount buffers of SlotBuffer bytes.
unsigned char* cacheBlock = nullptr;
CacheSlot* slots = nullptr;
int slotCount = 0;
bool cacheReady = false;
int32_t mostRecent = None, leastRecent = None, freeList = None;

// Every allocation of the registry; nullptr when the memory cannot be had.
void* allocate(size_t bytes) {
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr) allocatedBytes += int64_t(bytes);
    return block;
}

// The start-up line of a failed allocation; it stops the engine.
std::string allocationFailure(size_t bytes) {
    char text[80];
    std::snprintf(text, sizeof text, "*** Cannot allocate %zu bytes of memory\n", bytes);
    return text;
}

// The bytes of a slot's decoded block, after every slot record.
unsigned char* slotBuffer(int32_t slot) {
    return cacheBlock + size_t(slotCount) * sizeof(CacheSlot) + size_t(slot) * SlotBuffer;
}

// Forgets a side's file, path, chains and decoder; its cached blocks must be dropped separately.
void releaseTableSide(TableSide& t) {
    if (t.file) std::fclose(t.file);
    std::free(t.path);
    std::free(t.buckets);
    if (t.decoder) releaseDecoder(t.decoder);
    t = TableSide{};
}

void emptyBuckets(TableSide& t) {
    if (t.buckets)
        for (int b = 0; b < BucketCount; ++b) t.buckets[b] = None;
}

// False, with its message in failure and nothing kept, when the memory cannot be had.
bool keepRegistration(TableSide& t, const std::string& path, BlockDecoder* decoder, std::string& failure) {
    const size_t pathBytes = path.size() + 1, bucketBytes = BucketCount * sizeof(int32_t);
    t.path = static_cast<char*>(allocate(pathBytes));
    t.buckets = t.path ? static_cast<int32_t*>(allocate(bucketBytes)) : nullptr;
    if (t.buckets == nullptr) {
        failure = allocationFailure(t.path ? bucketBytes : pathBytes);
        std::free(t.path);
        t.path = nullptr;
        return false;
    }
    std::memcpy(t.path, path.c_str(), pathBytes);
    emptyBuckets(t);
    t.decoder = decoder;
    return true;
}

// What follows "*** Unable to read FILE - " for a header that could not be read.
const char* reasonText(int reason) {
    switch (reason) {
        case DecoderReadError:
            return "read error\n";
        case DecoderOutOfMemory:
            return "out of memory\n";
        case DecoderFileBroken:
            return "file broken\n";
        default:
            return nullptr;
    }
}

// Recency list and bucket chains.
void unlinkRecency(int32_t s) {
    CacheSlot& c = slots[s];
    if (c.recencyPrev != None)
        slots[c.recencyPrev].recencyNext = c.recencyNext;
    else
        mostRecent = c.recencyNext;
    if (c.recencyNext != None)
        slots[c.recencyNext].recencyPrev = c.recencyPrev;
    else
        leastRecent = c.recencyPrev;
}

void pushRecency(int32_t s) {
    CacheSlot& c = slots[s];
    c.recencyPrev = None;
    c.recencyNext = mostRecent;
    if (mostRecent != None) slots[mostRecent].recencyPrev = s;
    mostRecent = s;
    if (leastRecent == None) leastRecent = s;
}

// The chain of the slot's table side that its block number falls into.
int32_t& bucketHead(const CacheSlot& c) {
    return tables[c.id][c.side].buckets[(c.start >> BlockShift) & (BucketCount - 1)];
}

void unlinkChain(int32_t s) {
    CacheSlot& c = slots[s];
    if (c.chainPrev != None)
        slots[c.chainPrev].chainNext = c.chainNext;
    else
        bucketHead(c) = c.chainNext;
    if (c.chainNext != None) slots[c.chainNext].chainPrev = c.chainPrev;
}

void pushChain(int32_t s) {
    CacheSlot& c = slots[s];
    int32_t& head = bucketHead(c);
    c.chainPrev = None;
    c.chainNext = head;
    if (head != None) slots[head].chainPrev = s;
    head = s;
}

// Free slots are chained through recencyNext.
void pushFree(int32_t s) {
    slots[s].recencyNext = freeList;
    freeList = s;
}

// Reads the block of the slot from its file; false on any failure.
bool fillSlot(TableSide& t, int id, int side, int32_t s) {
    if (t.file == nullptr) {
        t.file = std::fopen(t.path, "rb");
        if (t.file == nullptr) {
            // Perhaps too many open files: close them all and try once more.
            closeTablebaseFiles();
            t.file = std::fopen(t.path, "rb");
            if (t.file == nullptr) return false;
        }
    }
    const int32_t start = slots[s].start;
    unsigned char* out = slotBuffer(s);
    if (t.decoder) return readCompressedBlock(t.decoder, t.file, start >> BlockShift, out) == 0;
    const int64_t got = readAt(t.file, start, out, BlockBytes);
    if (got < 0) return false;
    // The last block of a table is short; anything shorter than the table's own end means the
    // file has changed since start-up.
    const int64_t wanted = std::min<int64_t>(BlockBytes, tablePositions(id, side) - start);
    return got >= wanted;
}

// A table side whose file failed: its blocks leave the cache and it is never read again.
void unregisterTableSide(TableSide& t) {
    for (int b = 0; b < BucketCount; ++b)
        for (int32_t s = t.buckets[b]; s != None;) {
            const int32_t next = slots[s].chainNext;
            unlinkRecency(s);
            pushFree(s);
            s = next;
        }
    if (t.file) std::fclose(t.file);
    std::free(t.path);
    std::free(t.buckets);
    t.file = nullptr;
    t.path = nullptr;
    t.buckets = nullptr;
}

}  // namespace

void closeTablebaseFiles() {
    for (auto& row : tables)
        for (TableSide& t : row)
            if (t.file) {
                std::fclose(t.file);
                t.file = nullptr;
            }
}

// One "***" line naming the file; `number` fills a second conversion where the format has one.
std::string failureText(const char* format, const std::string& path, int number = 0) {
    char text[600];
    std::snprintf(text, sizeof text, format, path.c_str(), number);
    return text;
}

int examineTableFile(const char* directory, int id, int side, std::string& failure) {
    if (id < 1 || id > TableCount || side < 0 || side > 1) return TableNotFound;
    TableSide& t = tables[id][side];
    if (t.path) return TableRegistered;
    // Plain files must be exactly one byte per position; compressed ones are "name.nbw.emd" or
    // "namenbw.emd", their decoded length checked against the same size.
    const char* extension = side == 0 ? "nbw" : "nbb";
    std::string base = directory;
    if (!base.empty() && base.back() != '/') base += '/';
    base += TableNames[id];

    const std::string plain = base + "." + extension;
    if (std::FILE* file = std::fopen(plain.c_str(), "rb")) {
        initTablebaseIndexing();
        const int64_t expected = tablePositions(id, side);
        const bool seeked = std::fseek(file, 0, SEEK_END) == 0;
        const long size = seeked ? std::ftell(file) : -1;
        std::fclose(file);
        if (!seeked) {
            failure = failureText("*** Seek in %s failed\n", plain);
            return TableBroken;
        }
        if (size != expected) {
            failure = failureText("*** %s corrupted\n", plain);
            return TableBroken;
        }
        if (!enterTableMaterial(id)) {
            failure = failureText("*** Unable to register %s\n", plain);
            return TableBroken;
        }
        return keepRegistration(t, plain, nullptr, failure) ? TableRegistered : TableBroken;
    }

    std::string packed = plain + ".emd";
    std::FILE* file = std::fopen(packed.c_str(), "rb");
    if (file == nullptr) {
        packed = base + extension + ".emd";
        file = std::fopen(packed.c_str(), "rb");
        if (file == nullptr) return TableNotFound;
    }
    ++compressedFiles;
    initTablebaseIndexing();
    const int64_t expected = tablePositions(id, side);
    int reason = 0;
    BlockDecoder* decoder = readCompressedHeader(file, reason);
    std::fclose(file);
    if (decoder == nullptr) {
        const char* text = reasonText(reason);
        failure = failureText("*** Unable to read %s - ", packed) +
                  (text ? std::string(text) : "error " + std::to_string(reason) + "\n");
        return TableBroken;
    }
    allocatedBytes += int64_t(decoderBytes(decoder));
    if (decoderBlockSize(decoder) != BlockBytes) {
        failure = failureText("*** %s: Unsupported block size %d\n", packed, decoderBlockSize(decoder));
    } else if (decodedLength(decoder) != expected) {
        failure = failureText("*** %s corrupted\n", packed);
    } else if (!enterTableMaterial(id)) {
        failure = failureText("*** Unable to register %s\n", packed);
    } else if (keepRegistration(t, packed, decoder, failure)) {
        return TableRegistered;
    }
    releaseDecoder(decoder);
    return TableBroken;
}

void releaseTablebases() {
    closeTablebaseFiles();
    for (auto& row : tables)
        for (TableSide& t : row) releaseTableSide(t);
    releaseDecodeWorkArea();
    compressedFiles = 0;
    resetMaterialTree();
    // Every cached block belonged to a table now gone.
    mostRecent = leastRecent = freeList = None;
    for (int32_t s = slotCount - 1; s >= 0; --s) pushFree(s);
}

TablebaseSetUp registerTablebases(const char* pathList, int64_t cacheBytes) {
    allocatedBytes = 0;
    // The indexing tables are built when the first table file turns up (a few milliseconds of
    // start-up saved where there are none).
    releaseTablebases();

    TablebaseSetUp setUp{0, std::string()};
    int largest = 0;
    for (const std::string& directory : splitFolderList(pathList ? pathList : ""))
        for (int id = 1; id <= TableCount; ++id)
            for (int side = 0; side < 2; ++side) {
                const int found = examineTableFile(directory.c_str(), id, side, setUp.failure);
                // One unusable file stops the whole set-up: the user must mend the set before the engine
                // plays.
                if (found == TableBroken) return setUp;
                if (found == TableRegistered) largest = std::max(largest, id);
            }
    if (compressedFiles > 0 && !allocateDecodeWorkArea()) {
        setUp.failure =
            "*** Cannot allocate decode block: error code " + std::to_string(DecoderOutOfMemory) + "\n";
        return setUp;
    }
    if (setTablebaseCache(cacheBytes) == TableBroken) {
        setUp.failure = allocationFailure(size_t(cacheBytes));
        return setUp;
    }
    setUp.men = largest == 0 ? 0 : tableMen(largest);
    return setUp;
}

int setTablebaseCache(int64_t bytes) {
    closeTablebaseFiles();
    std::free(cacheBlock);
    cacheBlock = nullptr;
    slots = nullptr;
    slotCount = 0;
    cacheReady = false;
    mostRecent = leastRecent = freeList = None;
    if (bytes < 32) return 0;
    cacheBlock = static_cast<unsigned char*>(allocate(size_t(bytes)));
    if (cacheBlock == nullptr) return TableBroken;
    slots = reinterpret_cast<CacheSlot*>(cacheBlock);
    slotCount = int(std::min<int64_t>(bytes / SlotBytes, INT32_MAX));
    for (int32_t s = slotCount - 1; s >= 0; --s) pushFree(s);
    for (auto& row : tables)
        for (TableSide& t : row) emptyBuckets(t);
    cacheReady = true;
    return 1;
}

bool tableRegistered(int id, int side) {
    return id >= 1 && id <= TableCount && side >= 0 && side <= 1 && tables[id][side].path != nullptr;
}

const char* registeredTablePath(int id, int side) {
    return tableRegistered(id, side) ? tables[id][side].path : "";
}

int tablebaseCacheSlots() { return slotCount; }

// The byte is signed: the probe converts it (convertStoredByte).
int readTableValue(int id, int side, uint32_t index) {
    if (!cacheReady || !tableRegistered(id, side) || int64_t(index) >= tablePositions(id, side))
        return NoValue;
    TableSide& t = tables[id][side];
    const int32_t start = int32_t(index & ~uint32_t(BlockBytes - 1));
    for (int32_t s = t.buckets[(index >> BlockShift) & (BucketCount - 1)]; s != None;
         s = slots[s].chainNext) {
        if (slots[s].start != start) continue;
        // A hit becomes the most recent, and the first of its chain.
        unlinkRecency(s);
        pushRecency(s);
        unlinkChain(s);
        pushChain(s);
        return int8_t(slotBuffer(s)[index - uint32_t(start)]);
    }

    int32_t s = freeList;
    if (s != None) {
        freeList = slots[s].recencyNext;
        // No free slot: the least recently used block gives way.
    } else if (leastRecent != None) {
        s = leastRecent;
        unlinkRecency(s);
        unlinkChain(s);
    } else {
        return NoValue;  // a cache too small for one block
    }
    slots[s].id = int16_t(id);
    slots[s].side = int8_t(side);
    slots[s].start = start;
    if (!fillSlot(t, id, side, s)) {
        pushFree(s);
        unregisterTableSide(t);
        return NoValue;
    }
    pushRecency(s);
    pushChain(s);
    return int8_t(slotBuffer(s)[index - uint32_t(start)]);
}
