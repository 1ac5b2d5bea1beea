/*
 * Checks the table that the registrar fills: names, argument counts, order, and which names share
 * a function. One test picks the rows of a single group out of the table, so other groups may
 * stand between them; the other compares the whole table row by row. Both run on the MathBuiltins
 * fixture, which starts from an empty table, so the position in the full list is also the id of
 * the built-in. Adding, removing or moving a registration therefore means changing the full list
 * in the same place.
 */
#include "Function/Function_MathBuiltins.h"
#include "Function/Function_MathRandom.h"
#include "runtime/Files/Function/Function_MathTestCall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using RegistrarTest = mathtest::MathBuiltins;

// One expected registration. The count is compared with m_argCount as it stands, including the -1
// that rows such as min, choose and array_push carry where clamp has 3.
struct Row {
    const char* name;
    int count;
};

// The registrar's rows of the built-ins in these files, in table order; rows of
// other groups may stand between them.
TEST_F(RegistrarTest, RegistersRowsInOrder) {
    // The order here is part of the expectation. The row "string" stands between "bool" and
    // "int64" in the full table but is left out, because it isn't one of this group.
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
    // Holds the matching rows in the order of the table, not of the list above, which is what lets
    // the later comparison notice a changed order.
    std::vector<const BuiltinFunctionEntry*> mine;
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) {
        // The inner loop looks through all expected names for each table row. A name registered
        // twice is therefore collected twice and a missing one not at all, and both show up as a
        // wrong size.
        for (const Row& row : expected) {
            if (std::strcmp(row.name, g_BuiltinFunctions[i].m_name) == 0) mine.push_back(&g_BuiltinFunctions[i]);
        }
    }
    // This has to stop the test, because the loop below uses one index for both lists and would
    // run past the end of expected if the table gave more rows.
    ASSERT_EQ(mine.size(), std::size(expected));
    for (size_t i = 0; i < mine.size(); ++i) {
        // If floor were registered before round, rows 9 and 10 would both fail here, each naming
        // its index.
        EXPECT_STREQ(mine[i]->m_name, expected[i].name) << "row " << i;
        EXPECT_EQ(mine[i]->m_argCount, expected[i].count) << expected[i].name;
    }
    // The alias is a row of its own with the same function.
    EXPECT_EQ(g_BuiltinFunctions[RowOf("randomise")].m_function, g_BuiltinFunctions[RowOf("randomize")].m_function);
    // Name and count can't show that a row calls the right function, so one row is tied to its
    // function by address.
    EXPECT_EQ(g_BuiltinFunctions[RowOf("abs")].m_function, &F_Abs);
}

// The whole registrar: every row in table order with its registered count.
TEST_F(RegistrarTest, RegistersAllRowsInOrder) {
    // Entry i must be row i of the table. Twelve type tests come first, so "method" is row 12 and
    // "is_method" is row 16. A new built-in belongs here at the position where it is registered,
    // since every row after it moves up by one.
    const Row expected[] = {
        {"is_bool", 1}, {"is_real", 1}, {"is_numeric", 1}, {"is_string", 1}, {"is_array", 1}, {"is_undefined", 1},
        {"is_int32", 1}, {"is_int64", 1}, {"is_ptr", 1}, {"is_struct", 1}, {"is_callable", 1}, {"is_handle", 1},
        {"method", 2}, {"method_get_index", 1}, {"method_get_self", 1}, {"method_call", -1},
        {"is_method", 1}, {"is_nan", 1}, {"is_infinity", 1},
        {"typeof", 1}, {"instanceof", 1}, {"is_instanceof", 2},
        {"array_length", 1}, {"array_length_1d", 1}, {"array_length_2d", 2}, {"array_height_2d", 1}, {"array_get", 2},
        {"array_set", 3}, {"array_set_pre", 3}, {"array_set_post", 3}, {"array_get_2D", 2}, {"array_set_2D", 3},
        {"array_set_2D_pre", 3}, {"array_set_2D_post", 3}, {"array_equals", 2}, {"array_create", -1},
        {"array_copy", 5}, {"array_resize", 2}, {"array_push", -1}, {"array_pop", 1}, {"array_shift", 1},
        {"array_insert", -1}, {"array_delete", 3},
        {"array_sort", 2}, {"array_shuffle", -1}, {"array_shuffle_ext", -1},
        {"array_first", 1}, {"array_last", 1},
        {"array_create_ext", 2}, {"array_find_index", -1}, {"array_get_index", -1}, {"array_contains", -1},
        {"array_contains_ext", -1}, {"array_any", -1}, {"array_all", -1}, {"array_foreach", -1}, {"array_reduce", -1},
        {"array_filter", -1}, {"array_filter_ext", -1}, {"array_map", -1}, {"array_map_ext", -1},
        {"array_copy_while", -1}, {"array_unique", -1}, {"array_unique_ext", -1},
        {"array_reverse", -1}, {"array_reverse_ext", -1}, {"array_concat", -1},
        {"array_union", -1}, {"array_intersection", -1},
        {"@@array_set_owner@@", 1},
        {"random", 1}, {"random_range", 2}, {"irandom", 1}, {"irandom_range", 2}, {"random_set_seed", 1},
        {"random_get_seed", 0}, {"randomize", 0}, {"randomise", 0},
        {"abs", 1}, {"round", 1}, {"floor", 1}, {"ceil", 1}, {"sign", 1}, {"frac", 1}, {"sqrt", 1}, {"sqr", 1},
        {"exp", 1}, {"ln", 1}, {"log2", 1}, {"log10", 1}, {"sin", 1}, {"cos", 1}, {"tan", 1}, {"arcsin", 1},
        {"arccos", 1}, {"arctan", 1}, {"arctan2", 2}, {"dsin", 1}, {"dcos", 1}, {"dtan", 1}, {"darcsin", 1},
        {"darccos", 1}, {"darctan", 1}, {"darctan2", 2}, {"degtorad", 1}, {"radtodeg", 1}, {"power", 2}, {"logn", 2},
        {"min", -1}, {"max", -1}, {"mean", -1}, {"median", -1}, {"choose", -1}, {"clamp", 3}, {"lerp", 3},
        {"real", 1}, {"bool", 1},
        {"string", -1},
        {"int64", 1}, {"ptr", 1}, {"handle_parse", 1}, {"string_format", 3}, {"chr", 1}, {"ansi_char", 1}, {"ord", 1},
        {"string_length", 1}, {"string_pos", 2}, {"string_pos_ext", 3}, {"string_last_pos", 2},
        {"string_last_pos_ext", 3}, {"string_copy", 3}, {"string_char_at", 2}, {"string_ord_at", 2},
        {"string_byte_length", 1}, {"string_byte_at", 2}, {"string_set_byte_at", 3}, {"string_delete", 3},
        {"string_insert", 3}, {"string_lower", 1}, {"string_upper", 1}, {"string_repeat", 2}, {"string_letters", 1},
        {"string_digits", 1}, {"string_lettersdigits", 1}, {"string_replace", 3}, {"string_replace_all", 3},
        {"string_count", 2}, {"string_hash_to_newline", 1}, {"string_ext", 2}, {"string_trim_start", 1},
        {"string_trim_end", 1}, {"string_trim", 1}, {"string_starts_with", 2}, {"string_ends_with", 2},
        {"string_split", -1}, {"string_split_ext", -1}, {"string_join", -1}, {"string_join_ext", -1},
        {"string_concat", -1}, {"string_concat_ext", -1}, {"string_foreach", -1},
        {"point_distance", 4}, {"point_direction", 4}, {"lengthdir_x", 2}, {"lengthdir_y", 2},
        {"point_distance_3d", 6}, {"dot_product", 4}, {"dot_product_normalised", 4}, {"dot_product_normalized", 4},
        {"dot_product_3d", 6}, {"dot_product_3d_normalised", 6}, {"dot_product_3d_normalized", 6},
        {"math_set_epsilon", 1}, {"math_get_epsilon", 0}, {"angle_difference", 1}, {"weak_ref_create", 1},
        {"weak_ref_alive", 1}, {"weak_ref_any_alive", -1},
    };
    // Equal sizes are required before any row is read, as the loop runs to the table's count while
    // indexing expected. An extra or missing row stops the test here, so the row messages below
    // appear only when names or counts differ at equal length.
    ASSERT_EQ(g_BuiltinFunctionCount, static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) {
        // Two swapped registrations give two failures, and the printed index tells where in the
        // table each one is.
        EXPECT_STREQ(g_BuiltinFunctions[i].m_name, expected[i].name) << "row " << i;
        EXPECT_EQ(g_BuiltinFunctions[i].m_argCount, expected[i].count) << expected[i].name;
    }
    // Aliases are rows of their own with the same function.
    const char* aliases[][2] = {{"array_length_1d", "array_length"},
                                {"randomise", "randomize"},
                                {"dot_product_normalized", "dot_product_normalised"},
                                {"dot_product_3d_normalized", "dot_product_3d_normalised"}};
    // Each pair names the alias first and then the name whose function it shares. Both are looked
    // up by name, so this check keeps working when rows move. Comparing the function pointers
    // proves that the two names can't drift apart in behaviour, which equal argument counts alone
    // would not.
    for (const auto& alias : aliases)
        EXPECT_EQ(g_BuiltinFunctions[RowOf(alias[0])].m_function, g_BuiltinFunctions[RowOf(alias[1])].m_function)
            << alias[0];
}

}  // namespace
