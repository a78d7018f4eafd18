// Which tables a run of the generator makes, and in what order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "egtb/indexing.h"
#include "tools/tbgen_plan.h"
#include "tools/tbgen_store.h"

namespace {

std::vector<std::string> namesOf(std::vector<int> ids) {
    std::vector<std::string> names;
    for (int id : ids) names.push_back(TableNames[id]);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(GeneratorPlan, TableNames) {
    prepareTableLookups();
    std::vector<int> ids;
    std::string failure;
    ASSERT_TRUE(tablesOfNames({"3"}, 5, ids, failure));
    EXPECT_EQ(namesOf(ids), (std::vector<std::string>{"kbk", "knk", "kpk", "kqk", "krk"}));
    ASSERT_TRUE(tablesOfNames({"4", "krk", "krpkr"}, 5, ids, failure));
    EXPECT_EQ(ids.size(), 32u);
    EXPECT_EQ(ids.back(), tableIdOfName("krpkr"));
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"kkr"}, {"krk", "kqkqk"}, {"6"}, {"KRK"}, {""}}) {
        failure.clear();
        EXPECT_FALSE(tablesOfNames(bad, 5, ids, failure)) << bad.back();
        EXPECT_FALSE(failure.empty());
    }
    EXPECT_FALSE(tablesOfNames({"5"}, 4, ids, failure));
    EXPECT_FALSE(tablesOfNames({"krpkr"}, 4, ids, failure));
}

// Captures and promotions, both colours, promotions with and without a capture.
TEST(GeneratorPlan, ConversionTargets) {
    prepareTableLookups();
    auto targets = [](const char* name) { return namesOf(conversionTargets(tableIdOfName(name))); };
    EXPECT_EQ(targets("krk"), std::vector<std::string>{});
    EXPECT_EQ(targets("kpk"), (std::vector<std::string>{"kbk", "knk", "kqk", "krk"}));
    EXPECT_EQ(targets("kpkp"), (std::vector<std::string>{"kbkp", "knkp", "kpk", "kqkp", "krkp"}));
    EXPECT_EQ(targets("krkp"),
              (std::vector<std::string>{"kbk", "knk", "kpk", "kqk", "kqkr", "krk", "krkb", "krkn", "krkr"}));
    EXPECT_EQ(targets("krpkr"), (std::vector<std::string>{"kqrk", "kqrkr", "krbk", "krbkr", "krkp", "krkr",
                                                          "krnk", "krnkr", "krpk", "krrk", "krrkr"}));
}

// Every table made comes after the tables it needs; what the folder holds is read, and what
// only a read table needs is left out.
TEST(GeneratorPlan, OrderOfMaking) {
    prepareTableLookups();
    const int krpkr = tableIdOfName("krpkr");
    for (bool fourManThere : {false, true}) {
        const auto plan = planGeneration({krpkr}, [&](int id) { return fourManThere && tableMen(id) <= 4; });
        std::vector<int> before;
        for (const PlannedTable& step : plan) {
            EXPECT_EQ(step.make, step.id == krpkr || tableMen(step.id) == 5 || !fourManThere)
                << TableNames[step.id];
            for (int target : step.make ? conversionTargets(step.id) : std::vector<int>{})
                EXPECT_NE(std::find(before.begin(), before.end(), target), before.end())
                    << TableNames[target] << " before " << TableNames[step.id];
            before.push_back(step.id);
        }
        EXPECT_EQ(plan.back().id, krpkr);
        const bool threeMen =
            std::any_of(plan.begin(), plan.end(), [](const PlannedTable& s) { return tableMen(s.id) == 3; });
        EXPECT_EQ(threeMen, !fourManThere);
        // Once a step is done, memory holds what the next table to make needs, and nothing
        // after the last.
        for (size_t step = 0; step + 1 < plan.size(); ++step) {
            size_t next = step + 1;
            while (!plan[next].make) ++next;
            EXPECT_EQ(namesOf(heldAfter(plan, step)), namesOf(conversionTargets(plan[next].id)))
                << TableNames[plan[step].id];
        }
        EXPECT_TRUE(heldAfter(plan, plan.size() - 1).empty());
    }
}

}  // namespace
