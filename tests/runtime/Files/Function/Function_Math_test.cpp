#include "Function/Function_MathBuiltins.h"
#include "Function/Function_MathRandom.h"
#include "runtime/Files/Function/Function_MathTestCall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using RegistrarTest = mathtest::MathBuiltins;

struct Row {
    const char* name;
    int count;
};

// The registrar's rows of the built-ins in these files, in table order; rows of
// other groups may stand between them.
TEST_F(RegistrarTest, RegistersRowsInOrder) {
    const Row expected[] = {
        {"random", 1},       {"random_range", 2},     {"irandom", 1},    {"irandom_range", 2},
        {"random_set_seed", 1}, {"random_get_seed", 0}, {"randomize", 0}, {"randomise", 0},
        {"abs", 1},          {"round", 1},            {"floor", 1},      {"ceil", 1},
        {"sign", 1},         {"frac", 1},             {"sqrt", 1},       {"sqr", 1},
        {"exp", 1},          {"ln", 1},               {"log2", 1},       {"log10", 1},
        {"sin", 1},          {"cos", 1},              {"tan", 1},        {"arcsin", 1},
        {"arccos", 1},       {"arctan", 1},           {"arctan2", 2},    {"dsin", 1},
        {"dcos", 1},         {"dtan", 1},             {"darcsin", 1},    {"darccos", 1},
        {"darctan", 1},      {"darctan2", 2},         {"degtorad", 1},   {"radtodeg", 1},
        {"power", 2},        {"logn", 2},             {"min", -1},       {"max", -1},
        {"mean", -1},        {"median", -1},          {"choose", -1},    {"clamp", 3},
        {"lerp", 3},         {"real", 1},             {"bool", 1},       {"int64", 1},
        {"ptr", 1},          {"handle_parse", 1},     {"string_format", 3}, {"chr", 1},
        {"ansi_char", 1},    {"ord", 1},
    };
    std::vector<const BuiltinFunctionEntry*> mine;
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) {
        for (const Row& row : expected) {
            if (std::strcmp(row.name, g_BuiltinFunctions[i].m_name) == 0) mine.push_back(&g_BuiltinFunctions[i]);
        }
    }
    ASSERT_EQ(mine.size(), std::size(expected));
    for (size_t i = 0; i < mine.size(); ++i) {
        EXPECT_STREQ(mine[i]->m_name, expected[i].name) << "row " << i;
        EXPECT_EQ(mine[i]->m_argCount, expected[i].count) << expected[i].name;
    }
    // The alias is a row of its own with the same function.
    EXPECT_EQ(g_BuiltinFunctions[RowOf("randomise")].m_function, g_BuiltinFunctions[RowOf("randomize")].m_function);
    EXPECT_EQ(g_BuiltinFunctions[RowOf("abs")].m_function, &F_Abs);
}

}  // namespace
