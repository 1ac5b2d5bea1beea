// The high-score table and "hiscore.dat" in a temporary save area: ranking
// and ties, the cleared table's file, pad bytes, a damaged file keeping the
// entries before the damage, foreign and short files, names cut to what the
// file holds, and a save that cannot be written.
#include "Run/Run_Score.h"

#include "runtime/Files/IO/FileAreaTest.h"

#include "Base/Debug_Console.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

struct HighScores : filetest::FileArea {
    void SetUp() override {
        FileArea::SetUp();
        HighScore_Clear();
        HighScore_Load();  // no file: the cleared table, unchanged
    }
    void TearDown() override {
        HighScore_Clear();
        HighScore_Load();
        FileArea::TearDown();
    }
    static std::string Table() {
        std::string text;
        for (int32_t p = 1; p <= 10; ++p)
            text += std::string(HighScore_GetName(p)) + "=" + std::to_string(HighScore_GetValue(p)) + " ";
        return text;
    }
    static std::string U32(uint32_t v) {
        std::string s;
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return s;
    }
};

TEST_F(HighScores, RanksScoresAndTies) {
    EXPECT_FALSE(HighScore_Changed());
    HighScore_Add("x", 0);  // equal to the tenth entry: nothing changes
    EXPECT_FALSE(HighScore_Changed());
    HighScore_Add("a", 50);
    HighScore_Add("b", 50);  // a tie goes below the equal scores
    HighScore_Add("c", 70);
    EXPECT_EQ(Table().substr(0, 15), "c=70 a=50 b=50 ");
    EXPECT_EQ(HighScore_GetName(4), std::string("<nobody>"));
    EXPECT_EQ(HighScore_GetValue(0), 0);
    EXPECT_STREQ(HighScore_GetName(11), "");
    EXPECT_TRUE(HighScore_Changed());
}

TEST_F(HighScores, TheFileRoundTripsWithPadsAndSizes) {
    HighScore_Add("abcde", 9);  // 5 bytes: 3 pad bytes
    HighScore_Save();
    const std::string file = Get(save / "hiscore.dat");
    ASSERT_EQ(file.substr(0, 4), "HISC");
    EXPECT_EQ(file.substr(4, 4), U32(static_cast<uint32_t>(file.size())));
    EXPECT_EQ(file.substr(8, 16), U32(5) + "abcde" + "\xF0\xF0\xF0" + U32(9));
    EXPECT_EQ(file.size(), 168u);  // "abcde" padded takes the 8 bytes "<nobody>" took
    HighScore_Clear();
    HighScore_Load();
    EXPECT_EQ(HighScore_GetName(1), std::string("abcde"));
    EXPECT_EQ(HighScore_GetValue(1), 9);
    EXPECT_FALSE(HighScore_Changed());

    // A cleared table's file is 168 bytes.
    HighScore_Clear();
    HighScore_Add("zz", 1);
    HighScore_Clear();
    HighScore_Save();
    EXPECT_EQ(Get(save / "hiscore.dat").size(), 168u);
}

TEST_F(HighScores, DamagedForeignAndShortFilesKeepWhatTheyCan) {
    std::string entries;
    for (int i = 0; i < 10; ++i) entries += U32(4) + "n" + std::to_string(i) + "__" + U32(100 - i);
    const std::string good = "HISC" + U32(static_cast<uint32_t>(8 + entries.size())) + entries;
    struct Case {
        const char* what;
        std::string bytes;
        std::string first, third;
    } cases[] = {
        {"whole", good, "n0__=100", "n2__=98"},
        {"size word past the file", "HISC" + U32(1000) + entries, "<nobody>=0", "<nobody>=0"},
        {"foreign", "XXXX" + good.substr(4), "<nobody>=0", "<nobody>=0"},
        {"short", "HIS", "<nobody>=0", "<nobody>=0"},
        // The third entry's name is longer than 256: it and the rest keep theirs.
        {"damaged third", "HISC" + U32(8) + entries.substr(0, 24) + U32(300) + entries.substr(28), "n0__=100",
         "<nobody>=0"},
        // Cut inside the third entry (the size word says so).
        {"cut", "HISC" + U32(38) + entries.substr(0, 30), "n0__=100", "<nobody>=0"},
    };
    for (const Case& c : cases) {
        HighScore_Clear();
        Put(save / "hiscore.dat", c.bytes);
        HighScore_Load();
        EXPECT_EQ(std::string(HighScore_GetName(1)) + "=" + std::to_string(HighScore_GetValue(1)), c.first) << c.what;
        EXPECT_EQ(std::string(HighScore_GetName(3)) + "=" + std::to_string(HighScore_GetValue(3)), c.third) << c.what;
    }
}

TEST_F(HighScores, ShortAndForeignFilesKeepTheTableAndTheFile) {
    HighScore_Add("held", 40);
    HighScore_Add("kept", 30);
    const std::string table = Table();
    for (const std::string& bytes : {std::string("HIS"), std::string("XXXX") + U32(8), std::string()}) {
        Put(save / "hiscore.dat", bytes);
        HighScore_Load();
        EXPECT_EQ(Table(), table) << bytes.size();
        EXPECT_EQ(Get(save / "hiscore.dat"), bytes);
        EXPECT_FALSE(HighScore_Changed());
    }
}

TEST_F(HighScores, LongNamesAreCutAtACharacterAndFailedWritesKeepTheFile) {
    std::string name(255, 'a');
    name += "\xC3\xA9";  // a two-byte character across the 256th byte
    HighScore_Add(name.c_str(), 5);
    EXPECT_EQ(std::string(HighScore_GetName(1)), std::string(255, 'a'));
    HighScore_Save();
    HighScore_Clear();
    HighScore_Load();
    EXPECT_EQ(std::string(HighScore_GetName(1)), std::string(255, 'a'));

    const std::string before = Get(save / "hiscore.dat");
    chmod(save.c_str(), 0500);
    HighScore_Add("late", 6);
    HighScore_Save();
    chmod(save.c_str(), 0700);
    if (geteuid() != 0) { EXPECT_EQ(Get(save / "hiscore.dat"), before); }
    EXPECT_FALSE(HighScore_Changed());
}

}  // namespace
