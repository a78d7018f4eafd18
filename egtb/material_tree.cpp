#include "egtb/material_tree.h"

#include <cstddef>
#include <vector>

#include "egtb/indexing.h"

namespace {

// One level per count, in the order of the ten counts.
constexpr int Levels = 10;
// The tables hold at most five men: three besides the kings, shared by all ten counts.
constexpr int MostMen = 3;  // besides the kings

// Each node: its largest allowed count m, then m + 1 children (node offsets, or on the last
// level the signed table ids).
std::vector<int> tree;

// Builds the node of `level` and everything under it; `budget` is how many men the counts
// still allowed may add up to. Returns the node's offset in the tree.
int buildNode(int level, int budget) {
    const int node = int(tree.size());
    tree.push_back(budget);
    tree.resize(tree.size() + std::size_t(budget) + 1, 0);
    if (level + 1 < Levels)
        for (int c = 0; c <= budget; ++c) {
            const int child = buildNode(level + 1, budget - c);
            tree[std::size_t(node + 1 + c)] = child;
        }
    return node;
}

// Offset of the leaf slot for the counts, or -1 when they do not fit.
int leafOf(const int counts[10]) {
    if (tree.empty()) return -1;
    int node = 0;
    for (int level = 0; level < Levels; ++level) {
        const int c = counts[level];
        if (c < 0 || c > tree[std::size_t(node)]) return -1;
        if (level + 1 == Levels) return node + 1 + c;
        node = tree[std::size_t(node + 1 + c)];
    }
    return -1;
}

}  // namespace

void resetMaterialTree() {
    tree.clear();
    buildNode(0, MostMen);
}

bool enterTableMaterial(int id) {
    int counts[10], exchanged[10];
    tableMaterial(id, counts);
    for (int i = 0; i < 10; ++i) exchanged[i] = counts[(i + 5) % 10];
    const int direct = leafOf(counts), swapped = leafOf(exchanged);
    if (direct < 0 || swapped < 0) return false;
    // Where both orientations meet (the same men on each side), the table as named wins.
    tree[std::size_t(swapped)] = -id;
    tree[std::size_t(direct)] = id;
    return true;
}

int lookUpMaterial(const int counts[10]) {
    const int leaf = leafOf(counts);
    return leaf < 0 ? 0 : tree[std::size_t(leaf)];
}
