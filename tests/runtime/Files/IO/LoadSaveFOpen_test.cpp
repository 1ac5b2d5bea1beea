// Memory files: loaded whole, changed in memory, written back on close.
#include "IO/LoadSaveFOpen.h"

#include "Buffer/IBuffer.h"
#include "runtime/Files/IO/FileAreaTest.h"

using filetest::FileArea;

namespace {
// A refused name leaves the buffer empty, so this returns an empty string instead of reporting an
// error.
std::string SavePath(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_SaveFileName(path, sizeof path, name);
    return path;
}
std::string BundlePath(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_BundleFileName(path, sizeof path, name);
    return path;
}
}  // namespace

TEST_F(FileArea, ReadingModesNeedAFileAndSkipATextByteOrderMark) {
    EXPECT_EQ(LoadSaveFOpen_Open(SavePath("missing").c_str(), "rb"), nullptr);
    // Three bytes are a whole UTF-8 mark, so text mode skips them and the file is at its end at
    // once. The first two alone are not a mark and stay as content.
    Put(save / "bom3", "\xEF\xBB\xBF");
    Put(save / "bom2", "\xEF\xBB");
    LoadSaveMemoryFile* three = LoadSaveFOpen_Open(SavePath("bom3").c_str(), "rt");
    ASSERT_NE(three, nullptr);
    EXPECT_TRUE(LoadSaveFOpen_Eof(three));
    LoadSaveMemoryFile* two = LoadSaveFOpen_Open(SavePath("bom2").c_str(), "rt");
    EXPECT_FALSE(LoadSaveFOpen_Eof(two));
    // Close reports whether the file was written back, so false is the normal answer for a file
    // that was only read.
    EXPECT_FALSE(LoadSaveFOpen_Close(three));
    EXPECT_FALSE(LoadSaveFOpen_Close(two));
}

TEST_F(FileArea, CharactersNumbersAndLineEnds) {
    Put(save / "text", "  12.5abc");
    LoadSaveMemoryFile* file = LoadSaveFOpen_Open(SavePath("text").c_str(), "r");
    double value = 0;
    // The two leading spaces are skipped but not counted: "12.5" makes 4, and reading goes on at
    // 'a'.
    EXPECT_EQ(LoadSaveFOpen_ReadReal(file, &value), 4);
    EXPECT_EQ(value, 12.5);
    EXPECT_EQ(LoadSaveFOpen_GetC(file), 'a');
    LoadSaveFOpen_Seek(file, 0, 2);
    const int32_t end = LoadSaveFOpen_Tell(file);
    // Reading at the end gives -1 and still moves the position on by one, so the end test has to
    // hold beyond the end too.
    EXPECT_EQ(LoadSaveFOpen_GetC(file), -1);
    EXPECT_EQ(LoadSaveFOpen_Tell(file), end + 1);
    EXPECT_TRUE(LoadSaveFOpen_Eof(file));
    LoadSaveFOpen_Close(file);
    LoadSaveMemoryFile* out = LoadSaveFOpen_Open(SavePath("lines").c_str(), "w");
    // A line feed gains a carriage return unless one already precedes it, so "\r\n" is not
    // doubled, and a lone "\r" stays as it is.
    LoadSaveFOpen_WriteText(out, "\na\r\nb\rc\n");
    EXPECT_TRUE(LoadSaveFOpen_Close(out));
    EXPECT_EQ(Get(save / "lines"), "\r\na\r\nb\rc\r\n");
}

TEST_F(FileArea, ABundleFileOpenedForChangesLandsInTheSaveArea) {
    Put(games / "levels" / "level_1.dat", "bundle bytes");
    LoadSaveMemoryFile* file = LoadSaveFOpen_Open(BundlePath("Levels/Level 1.dat").c_str(), "rw");
    ASSERT_NE(file, nullptr);
    LoadSaveFOpen_Seek(file, 0, 0);
    // Overwrites one byte of the loaded copy. The other eleven are kept, and closing writes the
    // whole content under the same relative name in the save area.
    LoadSaveFOpen_Write("B", 1, 1, file);
    EXPECT_TRUE(LoadSaveFOpen_Close(file));
    EXPECT_EQ(Get(games / "levels" / "level_1.dat"), "bundle bytes");
    EXPECT_EQ(Get(save / "levels" / "level_1.dat"), "Bundle bytes");
    // Appending keeps what was there.
    LoadSaveMemoryFile* more = LoadSaveFOpen_Open(SavePath("levels/level_1.dat").c_str(), "a+");
    // No seek is needed: append mode writes at the end.
    LoadSaveFOpen_Write("!", 1, 1, more);
    LoadSaveFOpen_Close(more);
    EXPECT_EQ(Get(save / "levels" / "level_1.dat"), "Bundle bytes!");
}
