// The tests' temporary folder: unique, under TMPDIR, gone with its content.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets TMPDIR while it lives and puts the old value back.
class TmpdirSetting {
public:
    explicit TmpdirSetting(const std::string& value) {
        // The old value is copied into m_old before setenv runs, because setenv may invalidate the
        // pointer that getenv gave. An unset TMPDIR leaves m_old empty, which the destructor tells
        // apart from a TMPDIR set to an empty text.
        if (const char* old = std::getenv("TMPDIR")) m_old = old;
        setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpdirSetting() {
        if (m_old) setenv("TMPDIR", m_old->c_str(), 1);
        else unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> m_old;
};

TEST(TempDir, EachIsANewFolderUnderTmpdirAndLeavesWithItsContent) {
    const testsupport::TempDir outer{"zentrik_tempdir"};
    // Declared after outer, so it goes first: TMPDIR has its old value back before outer's folder
    // is removed.
    const TmpdirSetting setting(outer.String());
    // The paths are copied out of the block, since the checks on them run after a, b and c are
    // gone.
    fs::path first, second, kept;
    {
        const testsupport::TempDir a{"probe"}, b{"probe"};
        first = a.Path();
        second = b.Path();
        EXPECT_NE(first, second);
        EXPECT_EQ(first.parent_path(), outer.Path());
        EXPECT_EQ(first.filename().string().rfind("probe-", 0), 0u) << first;
        ASSERT_TRUE(fs::is_directory(first));
        fs::create_directories(a / "nested" / "deeper");
        std::ofstream(a / "nested" / "file.bin") << "bytes";

        testsupport::TempDir c{"probe"};
        kept = c.Path();
        c.Keep();
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::is_directory(kept));  // removed with the outer folder
}

TEST(TempDir, AnUnusableTemporaryFolderIsAnError) {
    const testsupport::TempDir outer{"zentrik_tempdir"};
    std::ofstream(outer / "plain") << "x";
    // One path does not exist and the other is a plain file. temp_directory_path refuses both with
    // filesystem_error, so the constructor throws before it reaches mkdtemp.
    for (const fs::path& tmpdir : {outer / "missing", outer / "plain"}) {
        const TmpdirSetting setting(tmpdir.string());
        EXPECT_THROW(testsupport::TempDir{}, fs::filesystem_error) << tmpdir;
    }
}

}  // namespace
