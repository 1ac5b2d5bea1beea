/*
 * Checks MurmurHash3_32 and Support_ExtractFilePath against tables of inputs and expected results.
 * Each path result is a string the caller owns and hands back to MemoryManager::Free, including
 * the empty one for a null path.
 */
#include "Support/Support_Various.h"
#include "MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MurmurHash3, KnownValues) {
    const struct {
        const char* text;
        // Passed separately because the text may hold zero bytes: the row of four zeros hashes 4
        // bytes where strlen would give 0.
        size_t length;
        uint32_t seed;
        uint32_t hash;
    } cases[] = {
        {"", 0, 0, 0},
        {"", 0, 1, 0x514E28B7},
        {"", 0, 0xFFFFFFFF, 0x81F16F39},
        {"\0\0\0\0", 4, 0, 0x2362F9DE},
        {"a", 1, 0x9747B28C, 0x7FA09EA6},
        {"aa", 2, 0x9747B28C, 0x5D211726},
        {"aaa", 3, 0x9747B28C, 0x283E0130},
        {"aaaa", 4, 0x9747B28C, 0x5A97808A},
        {"abc", 3, 0, 0xB3DD93FA},
        {"Hello, world!", 13, 0x9747B28C, 0x24884CBA},
        {"The quick brown fox jumps over the lazy dog", 43, 0x9747B28C, 0x2FA826CD},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MurmurHash3_32(c.text, c.length, c.seed), c.hash) << c.text;
    }
}

// The last separator is found by reading the path as UTF-8 from its end: a
// malformed two-byte form of '/' counts as one.
TEST(SupportExtractFilePath, CutsAtTheLastSeparator) {
    const struct {
        const char* path;
        // Bytes kept from the separator on: in "a/b/c.txt" it sits at index 3, so 0 keeps "a/b"
        // and 1 keeps "a/b/". Without a separator the result is empty even with 1.
        int32_t extra;
        const char* result;
    } cases[] = {
        {"a/b/c.txt", 1, "a/b/"},
        {"a/b/c.txt", 0, "a/b"},
        {"a\\b/c\\d.txt", 1, "a\\b/c\\"},
        {"c.txt", 1, ""},
        {"/c.txt", 0, ""},
        {"d\xC3\xA9/f", 0, "d\xC3\xA9"},
        {"a\xC0\xAF" "b", 0, "a"},
        {"a\xC0\xAF" "b", 1, "a\xC0"},
    };
    for (const auto& c : cases) {
        char* result = Support_ExtractFilePath(c.path, c.extra);
        EXPECT_STREQ(result, c.result) << c.path << " extra " << c.extra;
        MemoryManager::Free(result);
    }
    char* none = Support_ExtractFilePath(nullptr, 1);
    EXPECT_STREQ(none, "");
    MemoryManager::Free(none);
}
