// The file area's built-ins over a save area and a bundle of the test's own.
#include "Function/Function_File.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Base/Debug_Console.h"
#include "IO/IO_DeviceIdentifier.h"
#include "Base/Run_Async.h"
#include "Base/Run_Base64.h"
#include "runtime/Files/Function/Function_Data_StructuresTest.h"
#include "runtime/Files/IO/FileAreaTest.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace dstest;

namespace {

// Texts sent to the console during a test, in order. The tests mostly look at the last one, right
// after the call that should have logged it.
std::vector<std::string> g_Lines;

// The statuses of the events the pending records make, by request id.
std::vector<std::pair<double, double>> g_Events;

// Runs one pending record: the poll step does the file work, then the process step builds the
// event. Events of a subtype other than 72 are not recorded.
void Deliver(HTTP_REQ_CONTEXT* record) {
    if (record->m_pPoll) record->m_pPoll(record);
    int32_t map = -1;
    if (!record->m_pProcess || record->m_pProcess(record, record->m_pUserData, &map) != 72) return;
    RValue status;
    RValue_InitString(&status, "status");
    // The id is taken from the record and the status from the event's map, which must hold that
    // key because the result of Find is used directly. Both are plain numbers, so the map can be
    // destroyed right after.
    g_Events.emplace_back(record->m_id, DS_MapGet(map)->Find(&status)->m_value.val);
    RValue_Free(&status);
    DS_MapDestroyIndex(map);
}

// Each test starts with no buffers, freshly registered built-ins and an empty pair of folders, and
// has its console lines captured. Tests talk to the built-ins by name, as a game would.
struct FileBuiltins : DsTest, filetest::FileAreaDirs {
    ConsoleOutputHookFn savedHook = nullptr;
    void SetUp() override {
        DsTest::SetUp();
        MakeArea();
        Buffer_FreeAll();
        Buffer_InitFunctions();
        File_InitFunctions();
        g_Lines.clear();
        savedHook = ConsoleOutputHook;
        ConsoleOutputHook = [](const char* text) { g_Lines.emplace_back(text); };
        Console_SetSystemLog([](const char*) {});
    }
    void TearDown() override {
        // Comes first because closing may still write: an open ini is flushed and pending saves
        // are performed. That needs both the buffers and the folders, which the next lines take
        // away.
        File_CloseAll();
        Buffer_FreeAll();
        ConsoleOutputHook = savedHook;
        Console_SetSystemLog(nullptr);
        RemoveArea();
        DsTest::TearDown();
    }
    // Calls a built-in that should answer with a string. Another kind of result becomes a fixed
    // text that no expected value matches, so the comparison fails instead of reading a string
    // that is not there.
    std::string Str(const char* name, std::initializer_list<RValue> args = {}) {
        Result r = Call(name, args);
        return r.Kind() == KIND_STRING ? r.Text() : "(not a string)";
    }
    // Runs the deferred requests' file work as the asynchronous phase does
    // and gives the events' (id, status) pairs; the records are dropped.
    static std::vector<std::pair<double, double>> RunAsync() {
        // g_Events is a global because the callback takes nothing but the record; it is emptied so
        // that the result holds this pass alone.
        g_Events.clear();
        Async_ForEachPending(&Deliver);
        Async_FreeAll();
        return g_Events;
    }
};

}  // namespace

// Writes a file, checks its exact bytes, then reads it back to pin down where each read function
// stops.
TEST_F(FileBuiltins, TextFilesWrittenWithCrLfReadBackLineByLine) {
    const double out = Num("file_text_open_write", {S("notes/a.txt")});
    ASSERT_EQ(out, 1);
    Call("file_text_write_string", {N(out), S("A")});
    Call("file_text_writeln", {N(out)});
    Call("file_text_write_string", {N(out), S("B")});
    Call("file_text_writeln", {N(out)});
    // The sum is 0.30000000000000004 as a double. It is written as "0.3 " with a space after it,
    // so reading it back gives 0.3 and not the original value.
    Call("file_text_write_real", {N(out), N(0.1 + 0.2)});
    EXPECT_EQ(Num("file_text_close", {N(out)}), 1);
    EXPECT_EQ(Get(save / "notes/a.txt"), "A\r\nB\r\n0.3 ");
    const double in = Num("file_text_open_read", {S("notes/a.txt")});
    EXPECT_EQ(Str("file_text_read_string", {N(in)}), "A");
    // The first read stopped in front of the line end, so a second one finds nothing. Reading a
    // string does not go on to the next line; only readln does.
    EXPECT_EQ(Str("file_text_read_string", {N(in)}), "");
    // The rest of the line is returned together with its line end, here just the two characters CR
    // and LF.
    EXPECT_EQ(Str("file_text_readln", {N(in)}), "\r\n");
    EXPECT_EQ(Str("file_text_read_string", {N(in)}), "B");
    Call("file_text_readln", {N(in)});
    // The number ends at the space written after it, which stays unread. That is why the end of
    // the file is not reached yet and the next readln still returns " ".
    EXPECT_EQ(Num("file_text_read_real", {N(in)}), 0.3);
    EXPECT_EQ(Num("file_text_eof", {N(in)}), 0);
    EXPECT_EQ(Str("file_text_readln", {N(in)}), " ");
    EXPECT_EQ(Num("file_text_eof", {N(in)}), 1);
    EXPECT_EQ(Str("file_text_readln", {N(in)}), "");
    EXPECT_EQ(ErrorOf("file_text_write_string", {N(in), S("x")}), "File not opened for writing.");
    // Closing a file opened for reading answers 0, where the written file above gave 1.
    EXPECT_EQ(Num("file_text_close", {N(in)}), 0);
    // The handle is closed by now, so it is refused like one that was never opened.
    EXPECT_EQ(ErrorOf("file_text_eof", {N(in)}), "File is not opened for reading.");
}

TEST_F(FileBuiltins, OpenFailuresAndTheThirtyTwoFileLimit) {
    EXPECT_EQ(Num("file_text_open_read", {S("missing.txt")}), -1);
    EXPECT_EQ(g_Lines.back(), "ERROR!!! :: Failed to open file: missing.txt\n");
    // Neither a way up out of the save area nor an absolute path opens a file.
    EXPECT_EQ(Num("file_text_open_write", {S("../escape.txt")}), -1);
    EXPECT_EQ(Num("file_bin_open", {S("/etc/hostname"), N(0)}), -1);
    // Handles run from 1 to 31 and slot 0 is not given out, so 31 open files already fill the
    // table. Files opened from a string take up slots just like files on disk.
    for (int i = 1; i <= 31; ++i) EXPECT_EQ(Num("file_text_open_from_string", {S("x")}), i);
    EXPECT_EQ(ErrorOf("file_text_open_from_string", {S("x")}), "Cannot open another file (maximum exceeded).");
    Call("file_text_close", {N(7)});
    // The one free slot is the 7 just closed, so a closed handle's number is used again.
    EXPECT_EQ(Num("file_text_open_from_string", {S("y")}), 7);
    // 32 lies just past the last slot and must give the error for an unopened file.
    EXPECT_EQ(ErrorOf("file_text_close", {N(32)}), "Trying to close text file that has not been opened.");
}

TEST_F(FileBuiltins, BinaryFilesByMode) {
    EXPECT_EQ(Num("file_bin_open", {S("missing.bin"), N(0)}), -1);
    EXPECT_EQ(g_Lines.back(), "Error opening binary file missing.bin\n");
    // Writing creates the missing folder "data" along with the file.
    const double w = Num("file_bin_open", {S("data/b.bin"), N(1)});
    EXPECT_EQ(Num("file_bin_size", {N(w)}), 0);
    Call("file_bin_write_byte", {N(w), N(65)});
    Call("file_bin_seek", {N(w), N(3)});
    // The position was moved past the end, so bytes 1 and 2 are filled with zeros and the size
    // becomes 4. Of 322 the low byte is kept: 322 - 256 = 66, the letter B.
    Call("file_bin_write_byte", {N(w), N(322)});
    EXPECT_EQ(Num("file_bin_size", {N(w)}), 4);
    EXPECT_EQ(ErrorOf("file_bin_read_byte", {N(w)}), "Error reading byte.");
    EXPECT_EQ(Num("file_bin_close", {N(w)}), 1);
    // The length is spelled out because the expected content has zero bytes inside.
    EXPECT_EQ(Get(save / "data/b.bin"), std::string("A\0\0B", 4));
    const double r = Num("file_bin_open", {S("data/b.bin"), N(0)});
    Call("file_bin_write_byte", {N(r), N(1)});  // mode 0 writes nothing
    EXPECT_EQ(Num("file_bin_read_byte", {N(r)}), 65);
    // One byte was read, so the position is 1. The ignored write before it did not move the
    // position, or the read would not have returned the first byte.
    EXPECT_EQ(Num("file_bin_position", {N(r)}), 1);
    Call("file_bin_close", {N(r)});
    EXPECT_EQ(ErrorOf("file_bin_close", {N(r)}), "Trying to close unopened file.");
    EXPECT_EQ(Get(save / "data/b.bin"), std::string("A\0\0B", 4));
}

TEST_F(FileBuiltins, FilesInTheBundleAndTheSaveArea) {
    // Starts with the UTF-8 byte order mark, which the text reader below must drop.
    Put(games / "readme.txt", "\xEF\xBB\xBFhello");
    // The name differs from the file's in its capitals, so a bundle file is found without regard
    // to case.
    EXPECT_EQ(Num("file_exists", {S("ReadMe.txt")}), 1);
    const double in = Num("file_text_open_read", {S("ReadMe.txt")});
    EXPECT_EQ(Str("file_text_read_string", {N(in)}), "hello");
    Call("file_text_close", {N(in)});
    // A file that lies in the bundle alone cannot be deleted; the answer is 0 and the file stays.
    EXPECT_EQ(Num("file_delete", {S("readme.txt")}), 0);
    EXPECT_TRUE(Exists(games / "readme.txt"));
    // Appending to a bundle file copies it into the save area first.
    const double out = Num("file_text_open_append", {S("readme.txt")});
    Call("file_text_write_string", {N(out), S("!")});
    Call("file_text_close", {N(out)});
    // The copy into the save area is byte for byte, so the mark is still there although reading
    // hides it.
    EXPECT_EQ(Get(save / "readme.txt"), "\xEF\xBB\xBFhello!");
    // file_copy answers 0 for success and -1 for failure, while file_rename and file_delete below
    // answer 1 when they worked.
    EXPECT_EQ(Num("file_copy", {S("readme.txt"), S("copies/r.txt")}), 0);
    EXPECT_EQ(Get(save / "copies/r.txt"), "\xEF\xBB\xBFhello!");
    EXPECT_EQ(Num("file_copy", {S("nothing.txt"), S("copies/n.txt")}), -1);
    // The destination's folders are made before the source is looked for.
    EXPECT_EQ(Num("file_copy", {S("nothing.txt"), S("fresh/deep/n.txt")}), -1);
    EXPECT_TRUE(std::filesystem::is_directory(save / "fresh/deep"));
    EXPECT_FALSE(Exists(save / "fresh/deep/n.txt"));
    EXPECT_EQ(Num("file_rename", {S("copies/r.txt"), S("copies/s.txt")}), 1);
    EXPECT_TRUE(Exists(save / "copies/s.txt"));
    EXPECT_EQ(Num("file_delete", {S("copies/s.txt")}), 1);
    EXPECT_EQ(Num("directory_exists", {S("copies")}), 1);
    EXPECT_EQ(Num("directory_create", {S("made/here")}), 1);
    EXPECT_TRUE(std::filesystem::is_directory(save / "made/here"));
}

TEST_F(FileBuiltins, FileSearchListsEachNameOnce) {
    Put(save / "a1.txt", "");
    Put(save / "b.txt", "");
    Put(games / "a1.txt", "");
    Put(games / "a2.txt", "");
    std::vector<std::string> names;
    // An empty string ends the search, so it serves as the loop's stop condition.
    for (std::string n = Str("file_find_first", {S("*.txt"), N(0)}); !n.empty(); n = Str("file_find_next"))
        names.push_back(n);
    // The save area's names come first, then the bundle's. The bundle's a1.txt is missing because
    // that name was already given.
    EXPECT_EQ(names, (std::vector<std::string>{"a1.txt", "b.txt", "a2.txt"}));
    Call("file_find_close");
    // After the close there is no list to go on with, and the answer is the empty string rather
    // than an error.
    EXPECT_EQ(Str("file_find_next"), "");
}

TEST_F(FileBuiltins, FileSearchExpandsFoldersOnlyInsideTheAreas) {
    // The save area's parent and a folder a link in it leads to hold names
    // no search may list.
    Put(root / "parent.txt", "");
    Put(root / "outside" / "secret.txt", "");
    // The link itself lies inside the save area while its target does not. The mask "*" may list
    // the link by name, but no mask may list what is behind it.
    std::filesystem::create_directory_symlink(root / "outside", save / "link");
    Put(save / "sub" / "in.txt", "");
    Put(save / ".hidden", "");
    Put(games / "levels" / "l1.txt", "");
    Put(games / "levels" / "a" / "z.txt", "");
    Put(games / "levels" / "b" / "y.txt", "");
    const struct {
        const char* mask;
        std::vector<std::string> names;
    } cases[] = {
        {".?/*", {}},               // ".?" would match ".." as a glob
        {"*/*.txt", {"in.txt", "l1.txt"}},  // wildcard folders; "link" leads out and lists nothing
        {"*/secret.txt", {}},
        {"levels/*/*.txt", {"z.txt", "y.txt"}},  // in the order of the whole paths
        {"?evels/[ab]/*", {"z.txt", "y.txt"}},
        {"../*", {"levels"}},       // the save area's parent is refused; the bundle maps it into its folder
        {"link/*", {}},             // a link leading out of it
        {"sub/*", {"in.txt"}},      // a folder inside
        {"levels/l?.txt", {"l1.txt"}},  // the bundle's folder
        {"*", {"link", "sub", "levels"}},  // both areas; a leading '.' only by a '.'
        {".h*", {".hidden"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (std::string n = Str("file_find_first", {S(c.mask), N(0)}); !n.empty(); n = Str("file_find_next"))
            names.push_back(n);
        // Closed on each round so that no names are left over for the next mask.
        Call("file_find_close");
        EXPECT_EQ(names, c.names) << c.mask;
    }
}

TEST_F(FileBuiltins, FileNameParts) {
    // The new extension replaces everything from the dot on, and no dot is put in: "a.txt" with
    // "dat" gives "adat". A name without an extension does get a dot, so "a" gives "a.dat", unless
    // the extension is empty.
    EXPECT_EQ(Str("filename_change_ext", {S("a.txt"), S(".dat")}), "a.dat");
    EXPECT_EQ(Str("filename_change_ext", {S("a.txt"), S("dat")}), "adat");
    EXPECT_EQ(Str("filename_change_ext", {S("a"), S("dat")}), "a.dat");
    EXPECT_EQ(Str("filename_change_ext", {S("a"), S("")}), "a");
    // The search for the dot covers the whole text, so a dot in a folder's name counts when the
    // file's name has none.
    EXPECT_EQ(Str("filename_ext", {S("dir.d/file")}), ".d/file");
    EXPECT_EQ(Str("filename_name", {S("a/b\\c")}), "c");
    // filename_path keeps the slash at the end, filename_dir leaves it off.
    EXPECT_EQ(Str("filename_path", {S("a/b/c.txt")}), "a/b/");
    EXPECT_EQ(Str("filename_dir", {S("a/b/c.txt")}), "a/b");
    Put(save / "found.txt", "");
    // A bare name has no folder to cut out, so the file is looked up and the folder it was found
    // in is the answer. A name that is not found gives an empty string.
    EXPECT_EQ(Str("filename_path", {S("found.txt")}), save.string() + "/");
    EXPECT_EQ(Str("filename_dir", {S("found.txt")}), save.string());
    EXPECT_EQ(Str("filename_path", {S("nowhere.txt")}), "");
    // Undefined is read as the text "undefined", as every name is.
    EXPECT_EQ(Str("filename_path", {U()}), "");
    EXPECT_EQ(Str("filename_change_ext", {U(), S(".x")}), "undefined.x");
    Put(save / "undefined", "");
    EXPECT_EQ(Str("filename_dir", {U()}), save.string());
    EXPECT_EQ(Str("filename_path", {U()}), save.string() + "/");
    // The count used as an index lies past the last argument, which gives an empty string.
    EXPECT_EQ(Str("parameter_string", {N(Num("parameter_count"))}), "");
    setenv("ZENTRIK_FILE_TEST", "value", 1);
    EXPECT_EQ(Str("environment_get_variable", {S("ZENTRIK_FILE_TEST")}), "value");
    // The environment belongs to the whole process, so the variable is removed again for the tests
    // that follow.
    unsetenv("ZENTRIK_FILE_TEST");
}

TEST_F(FileBuiltins, IniFilesAreWrittenWhenFlushed) {
    // The text holds the parser's special cases: a key given twice, spaces inside the section
    // brackets, a comment after a value, and a section that comes back later.
    Put(games / "settings.ini", "; comment\n[a]\nk=1\nk=2\n[ sec ]\nname = Bob ; the player\n[a]\nlost=1\n");
    Call("ini_open", {S("settings.ini")});
    // The first of the two values for k counts.
    EXPECT_EQ(Str("ini_read_string", {S("a"), S("k"), S("none")}), "1");
    EXPECT_EQ(Str("ini_read_string", {S(" sec "), S("name"), S("")}), "Bob");
    // A section's second appearance is not merged into the first, so "lost" is unknown and the
    // default is returned, turned from the number 12 into text.
    EXPECT_EQ(Str("ini_read_string", {S("a"), S("lost"), N(12)}), "12");
    // Key names are matched with regard to case: K is not k, so the default 5 comes back.
    EXPECT_EQ(Num("ini_read_real", {S("a"), S("K"), N(5)}), 5);
    Call("ini_write_real", {S("b"), S("k"), N(2)});
    Call("ini_open", {S("")});  // an empty name leaves it open
    EXPECT_EQ(Num("ini_section_exists", {S("b")}), 1);
    // ini_close returns the text it writes. Comments, the repeated key and the repeated section
    // are gone, each value is quoted, lines end in CR LF and a real has six decimals. The spaces
    // in " sec " belong to the name and stay.
    EXPECT_EQ(Str("ini_close"), "[a]\r\nk=\"1\"\r\n[ sec ]\r\nname=\"Bob\"\r\n[b]\r\nk=\"2.000000\"\r\n");
    EXPECT_EQ(Get(save / "settings.ini"), "[a]\r\nk=\"1\"\r\n[ sec ]\r\nname=\"Bob\"\r\n[b]\r\nk=\"2.000000\"\r\n");
    // The changed ini went to the save area; the bundle's own file keeps its comment and content.
    EXPECT_EQ(Get(games / "settings.ini").substr(0, 9), "; comment");
    EXPECT_EQ(Str("ini_close"), "");
    EXPECT_EQ(ErrorOf("ini_read_string", {S("a"), S("k"), S("")}), "Trying to read from undefined INI file");
    EXPECT_EQ(ErrorOf("ini_write_string", {S("a"), S("k"), S("")}), "Trying to write to undefined INI file");
    EXPECT_EQ(ErrorOf("ini_key_delete", {S("a"), S("k")}), "Trying to change undefined INI file");
    // SYSTEM_COMMAND flushes at once and stores nothing; an open ini is
    // flushed at the end of the game.
    Call("ini_open", {S("other.ini")});
    // Changes stay in memory until a flush, so the file's content after the special write below
    // shows that it did the flushing. The ini remains open and takes another key afterwards.
    Call("ini_write_string", {S("s"), S("v"), S("1")});
    Call("ini_write_string", {S("SYSTEM_COMMAND"), S("INI_FILE_FLUSH"), S("NOW")});
    EXPECT_EQ(Get(save / "other.ini"), "[s]\r\nv=\"1\"\r\n");
    Call("ini_write_string", {S("s"), S("w"), S("2")});
    File_CloseAll();
    EXPECT_EQ(Get(save / "other.ini"), "[s]\r\nv=\"1\"\r\nw=\"2\"\r\n");
}

TEST_F(FileBuiltins, WrittenFilesLeftOpenReachTheDeviceAtTheEnd) {
    const double text = Num("file_text_open_write", {S("open.txt")});
    Call("file_text_write_string", {N(text), S("kept")});
    const double bin = Num("file_bin_open", {S("open.bin"), N(1)});
    Call("file_bin_write_byte", {N(bin), N(9)});
    // Neither handle was closed, so what reached the disk was brought there by this call.
    File_CloseAll();
    EXPECT_EQ(Get(save / "open.txt"), "kept");
    EXPECT_EQ(Get(save / "open.bin"), "\x09");
}

TEST_F(FileBuiltins, BuffersSaveAndLoadWholeFiles) {
    Result b = Call("buffer_create", {N(8), N(BUFFER_GROW), N(1)});
    Call("buffer_write", {Copy(b.v), N(BUFFER_TEXT), S("bytes")});
    EXPECT_EQ(Num("buffer_save", {Copy(b.v), S("b/out.bin")}), 0);
    // The buffer was made with 8 bytes, but the file holds the 5 that were written.
    EXPECT_EQ(Get(save / "b/out.bin"), "bytes");
    Result loaded = Call("buffer_load", {S("b/out.bin")});
    ASSERT_EQ(loaded.Kind(), static_cast<uint32_t>(KIND_REF));
    EXPECT_EQ(Num("buffer_get_size", {Copy(loaded.v)}), 5);
    // Takes 2 bytes from offset 2 of the file, the "te" in "bytes", and puts them at offset 0 of
    // the buffer. The rest stays, so "bytes" becomes "tetes".
    Call("buffer_load_partial", {Copy(loaded.v), S("b/out.bin"), N(2), N(2), N(0)});
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(loaded.v.v32)->m_pData), 5), "tetes");
    // An address is treated as a file name that cannot be opened and is not fetched.
    EXPECT_EQ(Num("buffer_load", {S("http://example/x")}), -1);
    EXPECT_EQ(g_Lines.back(), "ERROR!!! :: Failed to open file: http://example/x for buffer_load()\n");
}

TEST_F(FileBuiltins, AsynchronousGroupsCollectTheirFilesAndCloseCleanly) {
    Result b = Call("buffer_create", {N(50), N(BUFFER_FIXED), N(1)});
    Call("buffer_fill", {Copy(b.v), N(0), N(BUFFER_U8), N(7), N(50)});
    Call("buffer_async_group_begin", {S("slot")});
    // Inside a group a request has no id of its own and answers -1; the id comes from closing the
    // group. 100 bytes from offset 10 are asked for, but 40 are left in the buffer of 50, and 40
    // is what the file holds below.
    EXPECT_EQ(Num("buffer_save_async", {Copy(b.v), S("one.bin"), N(10), N(100)}), -1);
    // The refused load does not end the group or undo the save already in it.
    EXPECT_EQ(ErrorOf("buffer_load_async", {Copy(b.v), S("one.bin"), N(0), N(-1)}),
              "mixing async save and loads in the same group");
    EXPECT_EQ(ErrorOf("buffer_async_group_begin", {S("again")}), "only one buffer group at a time");
    EXPECT_GE(Num("buffer_async_group_end"), 0);
    // Closing the group merely queues the work, so nothing is on disk yet.
    EXPECT_FALSE(Exists(save / "slot/one.bin"));
    File_CloseAll();  // pending saves are performed before the list goes
    EXPECT_EQ(Get(save / "slot/one.bin"), std::string(40, '\x07'));
    EXPECT_EQ(ErrorOf("buffer_async_group_begin", {S("bad name")}),
              "Group name should not contain whitespace or slash characters.");
    // A load group mixing the bundle and the save area is refused; the group
    // closes and the buffers can be deleted.
    Put(games / "inbundle.bin", "b");
    Put(save / "insave.bin", "s");
    Call("buffer_async_group_begin", {S("")});
    Call("buffer_load_async", {Copy(b.v), S("inbundle.bin"), N(0), N(-1)});
    Call("buffer_load_async", {Copy(b.v), S("insave.bin"), N(0), N(-1)});
    // The mix is noticed when the group is closed, not when the second file is added.
    EXPECT_EQ(ErrorOf("buffer_async_group_end"), "Do not mix buffer loads from bundle and savedata in one group.");
    // A buffer waiting in a group is counted as in use. The count must be back at 0 after the
    // refusal, or the buffer could not be deleted any more.
    EXPECT_EQ(Buffer_Get(b.v.v32)->m_RefCount, 0);
    // That a new group can be opened shows the refused one was closed despite its error.
    Call("buffer_async_group_begin", {S("next")});
    EXPECT_EQ(ErrorOf("buffer_async_group_end"), "no content in group to save");
    EXPECT_EQ(Num("buffer_async_group_option", {S("subtitle"), S("x")}), 1);
    EXPECT_EQ(Num("buffer_async_group_option", {S("savepadindex"), N(1)}), 0);
    EXPECT_EQ(Num("buffer_async_group_option", {S("nonsense"), N(1)}), 0);
    EXPECT_EQ(g_Lines.back(), "unknown option nonsense passed to F_BUFFER_Async_Group_Option\n");
}

TEST_F(FileBuiltins, DeferredFilesThatCannotBeWrittenOrReadReportStatusZero) {
    Result b = Call("buffer_create", {N(4), N(BUFFER_GROW), N(1)});
    Call("buffer_write", {Copy(b.v), N(BUFFER_TEXT), S("data")});
    // A group the save area cannot hold (".." is its parent): nothing is
    // written, neither there nor under the file's plain name.
    Call("buffer_async_group_begin", {S("..")});
    Call("buffer_save_async", {Copy(b.v), S("f.bin"), N(0), N(-1)});
    // The request is accepted and gets an id; that the file cannot be written is reported later,
    // in the event.
    const double saved = Num("buffer_async_group_end");
    std::vector<std::pair<double, double>> events = RunAsync();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(saved, 0.0));
    EXPECT_FALSE(Exists(save / "f.bin"));
    EXPECT_FALSE(Exists(root / "f.bin"));
    // The group's save-area file is there but cannot be read (2 GiB and more
    // are refused): the load fails and the plain name in the bundle is not
    // taken in its place.
    Put(games / "big.bin", "plain");
    // A load outside any group looks in the folder "default" of the save area first, so this file
    // stands before the bundle's.
    Put(save / "default" / "big.bin", "");
    // Makes the file exactly 2 GiB long (0x80000000 bytes), the smallest size that is refused.
    // Growing a file this way writes no data, so file systems with sparse files hardly use any
    // space.
    std::filesystem::resize_file(save / "default" / "big.bin", 0x80000000ULL);
    const double loaded = Num("buffer_load_async", {Copy(b.v), S("big.bin"), N(0), N(-1)});
    events = RunAsync();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(loaded, 0.0));
    // The failed load must leave the buffer's old bytes alone.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(b.v.v32)->m_pData), 4), "data");
    // Without the group's file the plain name is read.
    std::filesystem::remove(save / "default" / "big.bin");
    Num("buffer_load_async", {Copy(b.v), S("big.bin"), N(0), N(-1)});
    events = RunAsync();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, 1);
    // The buffer was made with 4 bytes and can grow, so all 5 bytes of the file fit.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(b.v.v32)->m_pData), 5), "plain");
}

TEST_F(FileBuiltins, SecureMapsAreSealedAndLoadOnlyOnTheDeviceAndSaveAreaThatSavedThem) {
    // The identifier is taken from this variable here. Each change is followed by a reset, so that
    // an identifier worked out earlier is not used again.
    setenv("ZENTRIK_DEVICE_ID", "device-one", 1);
    DeviceIdentifier_Reset();
    Result map = Call("ds_map_create");
    Call("ds_map_add", {Copy(map.v), S("coins"), N(1234567)});
    EXPECT_EQ(Num("ds_map_secure_save", {Copy(map.v), S("secure.dat")}), 0);
    const std::string saved = Get(save / "secure.dat");
    // The first 80 characters are the tag and the sealed map follows, so a valid file must be
    // longer than that.
    ASSERT_GT(saved.size(), 80u);
    // The key file: 32 bytes, for the user alone.
    struct stat key {};
    ASSERT_EQ(stat((save / ".secure_key").c_str(), &key), 0);
    EXPECT_EQ(key.st_size, 32);
    EXPECT_EQ(key.st_mode & 0777, 0600u);
    // Neither the file nor its Base64 decoded shows the map.
    std::vector<uint8_t> body(saved.size());
    // Decoded Base64 is shorter than its text, so a buffer of the text's size is large enough; it
    // is then cut to the length really decoded.
    body.resize(static_cast<size_t>(Base64_DecodeBytes(saved.c_str() + 80, static_cast<int32_t>(body.size()),
                                                       body.data(), false)));
    EXPECT_EQ(saved.find("coins"), std::string::npos);
    EXPECT_EQ(std::string(body.begin(), body.end()).find("coins"), std::string::npos);
    Result loaded = Call("ds_map_secure_load", {S("secure.dat")});
    ASSERT_EQ(loaded.Kind(), static_cast<uint32_t>(KIND_REF));
    EXPECT_EQ(Num("ds_map_find_value", {Copy(loaded.v), S("coins")}), 1234567);

    // Each file that must not load answers -1 with one log line.
    const std::string encoded = saved.substr(80);
    std::string plain(encoded.size() + 8, '\0');
    // The length of 24 covers the 23 characters of the JSON and its terminating zero, which gives
    // 32 Base64 characters without padding.
    Base64_EncodeBytes("{ \"coins\": 99999999.0 }", 24, plain.data(), static_cast<int32_t>(plain.size()));
    // Swaps one character for A, or for B where it already is A, so the text really changes. Both
    // letters are valid Base64, so a change in the body still decodes and has to be caught by the
    // tag.
    auto flip = [](std::string text, size_t at) {
        text[at] = text[at] == 'A' ? 'B' : 'A';
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
    };
    // Positions below 80 hit the tag and those from 80 on the body. Index 81 is the body's second
    // character, part of the nonce at its start. Cutting 4 characters removes one whole Base64
    // group, so what is left is still well-formed text.
    const Case cases[] = {
        {"a changed tag character", flip(saved, 0)},
        {"a changed ciphertext character", flip(saved, 80 + encoded.size() / 2)},
        {"the nonce changed", flip(saved, 81)},
        {"the text cut short", saved.substr(0, saved.size() - 4)},
        {"the tag alone", saved.substr(0, 80)},
        {"fewer than 80 characters", saved.substr(0, 20)},
        {"the tag over the map's JSON in the clear", saved.substr(0, 80) + plain.c_str()},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        Put(save / "changed.dat", c.text);
        // Emptied for each case, because exactly one line is expected from each attempt.
        g_Lines.clear();
        EXPECT_EQ(Num("ds_map_secure_load", {S("changed.dat")}), -1) << c.what;
        EXPECT_EQ(g_Lines.size(), 1u) << c.what;
    }
    EXPECT_EQ(Num("ds_map_secure_load", {S("missing.dat")}), -1);

    // Another device; then another save area's key (the file copied over).
    setenv("ZENTRIK_DEVICE_ID", "device-two", 1);
    DeviceIdentifier_Reset();
    EXPECT_EQ(Num("ds_map_secure_load", {S("secure.dat")}), -1);
    setenv("ZENTRIK_DEVICE_ID", "device-one", 1);
    DeviceIdentifier_Reset();
    // Same device, same file, but the key is gone: the file cannot be opened any more. The save
    // below works without the old key file, and what it writes loads again.
    std::filesystem::remove(save / ".secure_key");
    EXPECT_EQ(Num("ds_map_secure_load", {S("secure.dat")}), -1);
    EXPECT_EQ(Num("ds_map_secure_save", {Copy(map.v), S("secure.dat")}), 0);
    EXPECT_EQ(Call("ds_map_secure_load", {S("secure.dat")}).Kind(), static_cast<uint32_t>(KIND_REF));

    // Through a buffer, from offset 0; a changed byte does not load.
    Result b = Call("buffer_create", {N(0), N(BUFFER_GROW), N(1)});
    EXPECT_EQ(Num("ds_map_secure_save_buffer", {Copy(map.v), N(b.v.v32)}), 0);
    // Saving moved the buffer's position, and loading starts at the position, so it goes back to
    // 0.
    Call("buffer_seek", {Copy(b.v), N(0), N(0)});
    Result fromBuffer = Call("ds_map_secure_load_buffer", {Copy(b.v)});
    ASSERT_EQ(fromBuffer.Kind(), static_cast<uint32_t>(KIND_REF));
    EXPECT_EQ(Num("ds_map_find_value", {Copy(fromBuffer.v), S("coins")}), 1234567);
    // Byte 100 lies behind the 80 tag characters, inside the sealed body.
    uint8_t& byte = Buffer_Get(b.v.v32)->m_pData[100];
    byte = byte == 'A' ? 'B' : 'A';
    Call("buffer_seek", {Copy(b.v), N(0), N(0)});
    EXPECT_EQ(Num("ds_map_secure_load_buffer", {Copy(b.v)}), -1);
    // Removes the variable and the identifier made from it, so later tests do not run as
    // "device-one".
    unsetenv("ZENTRIK_DEVICE_ID");
    DeviceIdentifier_Reset();
}
