#include "egtb/limited_code.h"

#include <algorithm>
#include <vector>

namespace {

struct Item {
    uint64_t weight;
    int leaf;         // symbol, or -1 for a package
    int left, right;  // the two items of a package
};

}  // namespace

void limitedCodeLengths(const uint64_t* weights, int count, int limit, uint8_t* lengths) {
    std::vector<int> used;
    for (int s = 0; s < count; ++s) {
        lengths[s] = 0;
        if (weights[s] != 0) used.push_back(s);
    }
    if (used.empty()) return;
    if (used.size() == 1) {
        lengths[used[0]] = 1;
        return;
    }
    // Lightest first, equal weights in symbol order: the same counts always give the same code.
    std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return weights[a] < weights[b]; });

    // Every level merges the symbols with the pairs of the level below; the first 2m - 2 items
    // of the last level are the chosen ones, and a symbol's length is how often it is inside.
    std::vector<Item> items;
    std::vector<int> leaves;
    for (int s : used) {
        leaves.push_back(static_cast<int>(items.size()));
        items.push_back({weights[s], s, -1, -1});
    }
    std::vector<int> level = leaves;
    for (int depth = 1; depth < limit; ++depth) {
        std::vector<int> packages;
        for (size_t j = 0; j + 1 < level.size(); j += 2) {
            packages.push_back(static_cast<int>(items.size()));
            items.push_back(
                {items[level[j]].weight + items[level[j + 1]].weight, -1, level[j], level[j + 1]});
        }
        std::vector<int> merged;
        merged.reserve(leaves.size() + packages.size());
        std::merge(leaves.begin(), leaves.end(), packages.begin(), packages.end(), std::back_inserter(merged),
                   [&](int a, int b) { return items[a].weight < items[b].weight; });
        level.swap(merged);
    }
    const size_t chosen = 2 * used.size() - 2;
    std::vector<int> stack;
    for (size_t j = 0; j < chosen && j < level.size(); ++j) {
        stack.push_back(level[j]);
        while (!stack.empty()) {
            const Item& item = items[stack.back()];
            stack.pop_back();
            if (item.leaf >= 0) {
                ++lengths[item.leaf];
            } else {
                stack.push_back(item.left);
                stack.push_back(item.right);
            }
        }
    }
}
