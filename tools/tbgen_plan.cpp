#include "tools/tbgen_plan.h"

#include <algorithm>

#include "egtb/indexing.h"
#include "tools/tbgen_store.h"

namespace {

int pawnsOf(int id) {
    int counts[10];
    tableMaterial(id, counts);
    return counts[0] + counts[5];
}

}  // namespace

bool tablesOfNames(const std::vector<std::string>& names, int maxMen, std::vector<int>& ids,
                   std::string& failure) {
    ids.clear();
    auto add = [&](int id) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    };
    for (const std::string& name : names) {
        if (name.size() == 1 && name[0] >= '3' && name[0] <= '5') {
            if (name[0] - '0' > maxMen) {
                failure = "tables of " + name + " men are not made here";
                return false;
            }
            for (int id = 1; id <= TableCount; ++id)
                if (tableMen(id) == name[0] - '0') add(id);
            continue;
        }
        const int id = tableIdOfName(name.c_str());
        if (id == 0 || tableMen(id) > maxMen) {
            failure = "no table named " + name;
            return false;
        }
        add(id);
    }
    return true;
}

std::vector<PlannedTable> planGeneration(const std::vector<int>& requested,
                                         const std::function<bool(int id)>& available) {
    std::vector<PlannedTable> plan;
    std::vector<int> wanted(requested);
    std::vector<bool> seen(TableCount + 1, false);
    for (int id : requested) seen[size_t(id)] = true;
    // Tables to make bring in what they lead to; a table read from the folder needs nothing.
    for (size_t k = 0; k < wanted.size(); ++k) {
        const int id = wanted[k];
        const bool make = k < requested.size() || !available(id);
        plan.push_back({id, make});
        if (!make) continue;
        for (int target : conversionTargets(id))
            if (!seen[size_t(target)]) {
                seen[size_t(target)] = true;
                wanted.push_back(target);
            }
    }
    // A capture leaves fewer men, a promotion fewer pawns.
    std::stable_sort(plan.begin(), plan.end(), [](const PlannedTable& a, const PlannedTable& b) {
        if (tableMen(a.id) != tableMen(b.id)) return tableMen(a.id) < tableMen(b.id);
        if (pawnsOf(a.id) != pawnsOf(b.id)) return pawnsOf(a.id) < pawnsOf(b.id);
        return a.id < b.id;
    });
    return plan;
}

std::vector<int> heldAfter(const std::vector<PlannedTable>& plan, size_t step) {
    for (size_t next = step + 1; next < plan.size(); ++next)
        if (plan[next].make) return conversionTargets(plan[next].id);
    return {};
}
