// Save-area names that would lead outside it, whole-file writes that fail
// midway, and whole-file reads that refuse what is not a whole regular file.
#include "runtime/Files/IO/FileAreaTest.h"

#include "Base/Debug_Console.h"
#include "IO/IO_Platform.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using filetest::FileArea;

namespace {

// Mutes both console outputs while it is in scope, for tests whose refusals would otherwise fill
// the log. The hook goes back to the saved one, but the system log goes back to null, not to an
// earlier value, so a test that captures the system log cannot have this object end in the middle
// of its capture.
struct QuietConsole {
    // Member initializers run before the constructor body, so this holds the hook as it was before
    // the body replaces it.
    ConsoleOutputHookFn saved = ConsoleOutputHook;
    QuietConsole() {
        ConsoleOutputHook = [](const char*) {};
        Console_SetSystemLog([](const char*) {});
    }
    ~QuietConsole() {
        ConsoleOutputHook = saved;
        Console_SetSystemLog(nullptr);
    }
};

}  // namespace

// Runs the same list of bad names through mapping, existence, reading, writing and deleting,
// because a check made in one of these calls would not protect the others.
TEST_F(FileArea, NamesLeadingOutsideTheSaveAreaFailAsMissingFiles) {
    QuietConsole quiet;
    Put(root / "outside" / "x", "secret");
    // The link itself lies inside the save area and only its target does not, so "link/x" looks
    // harmless as text. Refusing it takes the real path. "link/new.txt" does not exist yet, so
    // there it is the folder that has to be resolved.
    std::filesystem::create_directory_symlink(root / "outside", save / "link");
    const std::string outside = (root / "outside" / "x").string();
    // "a/../../x" goes down one folder and up two, so it ends one above the save folder although
    // it starts inside.
    const char* names[] = {"../x", "a/../../x", "../outside/x", outside.c_str(), "link/x", "link/new.txt",
                           "/etc/passwd"};
    for (const char* name : names) {
        // Refilled for each name, so the empty string expected below must have been written by the
        // refusing call.
        char path[LOADSAVE_PATH_SIZE] = "unchanged";
        EXPECT_EQ(LoadSave_SaveFileName(path, sizeof path, name), -1) << name;
        EXPECT_STREQ(path, "") << name;
        EXPECT_FALSE(LoadSave_SaveFileExists(name)) << name;
        uint32_t length = 0;
        EXPECT_EQ(LoadSave_ReadSaveFile(name, &length), nullptr) << name;
        EXPECT_EQ(LoadSave_WriteFile(name, "y", 1), 0) << name;
        EXPECT_EQ(LoadSave_DeleteFile(name), 0) << name;
    }
    // Return values would not reveal a call that touched the outside file and then reported
    // failure, so the disk is checked as well.
    EXPECT_EQ(Get(root / "outside" / "x"), "secret");
    EXPECT_FALSE(Exists(root / "x"));
    EXPECT_FALSE(Exists(root / "outside" / "new.txt"));
    // Inside, case and spaces are kept and ".." that stays inside is fine.
    char path[LOADSAVE_PATH_SIZE];
    // "Dir/.." cancels out and leaves "My Save.DAT". This test makes no Dir, so the name is
    // reduced without needing that folder.
    EXPECT_EQ(LoadSave_SaveFileName(path, sizeof path, "Dir/../My Save.DAT"), 0);
    EXPECT_EQ(std::string(path), (save / "My Save.DAT").string());
}

// The save folder is given by way of a link while the file's real path lies under the link's
// target. Comparing that real path with the link's spelling would refuse every name here, so both
// sides have to be resolved.
TEST_F(FileArea, TheSaveAreaReachedThroughALinkStillCounts) {
    std::filesystem::create_directory_symlink(save, root / "save-link");
    setenv("ZENTRIK_SAVE_DIR", (root / "save-link").c_str(), 1);
    EXPECT_EQ(LoadSave_WriteFile("linked.txt", "ok", 2), 1);
    EXPECT_EQ(Get(save / "linked.txt"), "ok");
}

// The same name is refused before its folder is listed and accepted after, so the list is
// consulted at each mapping. This test does not create the folder: a name can be allowed before
// anything exists there.
TEST_F(FileArea, AllowedPathsOpenFoldersOutside) {
    QuietConsole quiet;
    const std::string folder = (root / "picked").string();
    char path[LOADSAVE_PATH_SIZE];
    EXPECT_EQ(LoadSave_SaveFileName(path, sizeof path, (folder + "/a.txt").c_str()), -1);
    AddAllowedPath(ALLOWED_PATHS_WRITE, folder.c_str(), true);
    EXPECT_EQ(LoadSave_SaveFileName(path, sizeof path, (folder + "/a.txt").c_str()), 0);
    // The text begins with the listed folder, yet the name resolves to b.txt beside it. A plain
    // prefix match on the unresolved name would let it through.
    EXPECT_EQ(LoadSave_SaveFileName(path, sizeof path, (folder + "/../b.txt").c_str()), -1);
}

TEST_F(FileArea, WritesAreWholeOrLeaveTheOldFile) {
    QuietConsole quiet;
    // The write makes the missing folders deep and deep/dir itself. The count 13 is the text
    // without its terminator.
    ASSERT_EQ(LoadSave_WriteFile("deep/dir/save.dat", "first version", 13), 1);
    EXPECT_EQ(Get(save / "deep/dir/save.dat"), "first version");
    // A file-size limit makes the write fail midway.
    const std::vector<char> big(64 * 1024, 'z');
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Growing a file past the limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write returns an error that the code under test can handle.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    // The hard limit stays as it was, because an unprivileged process could not raise it again
    // afterwards.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int written = LoadSave_WriteFile("deep/dir/save.dat", big.data(), static_cast<int32_t>(big.size()));
    // The result is kept in a variable and the limit lifted before anything is checked, so that
    // test output going to a file is not cut off by the same limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(Get(save / "deep/dir/save.dat"), "first version");
    // No temporary file is left beside it.
    int entries = 0;
    // Each entry adds 1 when it exists, so the expected total of 1 is save.dat itself and a
    // leftover temporary file would make it 2.
    for (const auto& entry : std::filesystem::directory_iterator(save / "deep/dir")) entries += entry.exists();
    EXPECT_EQ(entries, 1);
}

// Null means the read failed, while an empty file is a success with a block of length 0. Callers
// must therefore test the pointer and not the length.
TEST_F(FileArea, OnlyWholeRegularFilesAreRead) {
    QuietConsole quiet;
    std::filesystem::create_directory(save / "folder");
    // Starts at a value that is neither result, so the 0 expected for the empty file has to come
    // from the call.
    uint32_t length = 99;
    EXPECT_EQ(LoadSave_ReadSaveFile("folder", &length), nullptr);
    EXPECT_FALSE(LoadSave_SaveFileExists("folder"));
    Put(save / "empty", "");
    auto* block = static_cast<char*>(LoadSave_ReadSaveFile("empty", &length));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(length, 0u);
    // The block has at least one byte even when the length is 0: a terminator follows the content,
    // so text can be used as a C string.
    EXPECT_EQ(block[0], '\0');
    // The block belongs to the caller and goes back to the allocator it came from.
    MemoryManager::Free(block);
}

TEST_F(FileArea, TheTemporaryDirectoryLeavesWithItsContent) {
    // Drops a temporary directory made earlier, so that the one created below is placed by the new
    // TMPDIR.
    File_Shutdown();
    setenv("TMPDIR", root.c_str(), 1);
    File_CreateTempDirectory();
    ASSERT_NE(File_GetTempDirectory(), nullptr);
    // Copied, because the path is still needed after the shutdown below, when the getter returns
    // null.
    const std::string temp = File_GetTempDirectory();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test: 0
    // if the directory lies under root, npos otherwise.
    EXPECT_EQ(temp.rfind(root.string() + "/", 0), 0u);
    // Files in it may be written by their absolute names.
    const std::string name = temp + "scratch/a.bin";
    EXPECT_EQ(LoadSave_WriteFile(name.c_str(), "abc", 3), 1);
    File_Shutdown();
    // scratch/a.bin is still there at shutdown, so the removal has to take nested content and not
    // just an empty folder.
    EXPECT_FALSE(Exists(temp));
    EXPECT_EQ(File_GetTempDirectory(), nullptr);
    unsetenv("TMPDIR");
}

TEST_F(FileArea, DirectoriesAndNameParts) {
    const std::string nested = (save / "a/b/c").string();
    EXPECT_EQ(File_CreateDirectory(nested.c_str()), 1);
    // Asking for a folder that already exists counts as success, so callers need not check first.
    EXPECT_EQ(File_CreateDirectory(nested.c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    struct Case { const char* name; const char* file; const char* ext; };
    // The file name starts after the last separator of either kind, so "a/b\\c" gives "c". The
    // extension starts at the last dot of the whole name, separators or not, so "dir.d/file" gives
    // ".d/file"; without a dot it is an empty string, not null.
    const Case cases[] = {{"a/b\\c", "c", ""}, {"dir.d/file", "file", ".d/file"}, {"x.tar.gz", "x.tar.gz", ".gz"}};
    for (const Case& c : cases) {
        char* file = File_GetName(c.name);
        char* ext = File_GetExtension(c.name);
        EXPECT_STREQ(file, c.file);
        EXPECT_STREQ(ext, c.ext);
        // Both parts are fresh strings that the caller frees.
        MemoryManager::Free(file);
        MemoryManager::Free(ext);
    }
}

TEST_F(FileArea, BundleReadsStayInTheDataFilesFolderByTheirRealPath) {
    QuietConsole quiet;
    // A data file run from a home folder: its folder holds private files.
    const auto home = root / "home";
    // The global owns its string, so the old one is freed and the new one comes from the same
    // allocator. The path ends in a slash, as names are joined to it.
    MemoryManager::Free(g_pWorkingDirectory);
    g_pWorkingDirectory = MemoryManager::StrDup((home.string() + "/").c_str());
    Put(home / ".ssh" / "id_rsa", "private key");
    Put(home / "data" / ".config" / "x", "hidden");
    Put(home / "level_1.dat", "level");
    Put(home / "data" / "map_a.json", "{}");
    Put(root / "outside" / "secret", "secret");
    std::filesystem::create_symlink(root / "outside" / "secret", home / "secret");
    std::filesystem::create_directory_symlink(root / "outside", home / "linked");
    // An absolute name that does lie under the working folder, so it is the dot folder on the way
    // that must cause the refusal; "data/.config/x" asks the same one level further down.
    const std::string key = (home / ".ssh" / "id_rsa").string();
    const std::string secret = (root / "outside" / "secret").string();
    const struct {
        const char* name;
        const char* bytes;  // null: refused
    } cases[] = {
        {".ssh/id_rsa", nullptr},
        {"../home/.ssh/id_rsa", nullptr},
        {key.c_str(), nullptr},
        {"data/.config/x", nullptr},
        {"secret", nullptr},         // a link to a file outside
        {"linked/secret", nullptr},  // a link to a folder outside
        {secret.c_str(), nullptr},
        {"Level 1.DAT", "level"},
        {"Data/Map A.json", "{}"},
    };
    // The accepted rows also show the mapping: "Level 1.DAT" is lower-cased and its space becomes
    // an underscore, which finds level_1.dat. Existence and reading must agree on every row, or a
    // caller could be told of a file it cannot load.
    for (const auto& c : cases) {
        uint32_t length = 0;
        auto* block = static_cast<char*>(LoadSave_ReadBundleFile(c.name, &length));
        EXPECT_EQ(LoadSave_BundleFileExists(c.name), c.bytes != nullptr) << c.name;
        if (c.bytes == nullptr) {
            EXPECT_EQ(block, nullptr) << c.name;
        } else {
            ASSERT_NE(block, nullptr) << c.name;
            EXPECT_EQ(std::string(block, length), c.bytes) << c.name;
        }
        // Refused rows reach this with a null block.
        MemoryManager::Free(block);
    }
    // A path read whole must lie in a file area, whoever mapped it.
    EXPECT_EQ(LoadSave_ReadFile(secret.c_str(), nullptr), nullptr);
}

// Each folder is on one list only, so a check that consulted the wrong list, or both together,
// would fail in one of the two halves.
TEST_F(FileArea, ReadAndWriteAllowListsAdmitOnlyTheirOwnAccess) {
    QuietConsole quiet;
    const auto readable = root / "readable";
    const auto writable = root / "writable";
    Put(readable / "in.txt", "read me");
    Put(writable / "old.txt", "old");
    AddAllowedPath(ALLOWED_PATHS_READ, readable.c_str(), true);
    AddAllowedPath(ALLOWED_PATHS_WRITE, writable.c_str(), true);
    const std::string readIn = (readable / "in.txt").string();
    const std::string writeOld = (writable / "old.txt").string();
    const std::string writeNew = (writable / "new.txt").string();
    // Read-listed: read, never written, replaced or removed.
    uint32_t length = 0;
    void* block = LoadSave_ReadSaveFile(readIn.c_str(), &length);
    EXPECT_NE(block, nullptr);
    MemoryManager::Free(block);
    EXPECT_TRUE(LoadSave_SaveFileExists(readIn.c_str()));
    EXPECT_EQ(LoadSave_WriteFile(readIn.c_str(), "x", 1), 0);
    EXPECT_EQ(LoadSave_WriteFile((readable / "more.txt").c_str(), "x", 1), 0);
    EXPECT_EQ(LoadSave_DeleteFile(readIn.c_str()), 0);
    EXPECT_EQ(Get(readable / "in.txt"), "read me");
    EXPECT_FALSE(Exists(readable / "more.txt"));
    // Write-listed: written, never read.
    EXPECT_EQ(LoadSave_WriteFile(writeNew.c_str(), "new", 3), 1);
    EXPECT_EQ(Get(writable / "new.txt"), "new");
    EXPECT_EQ(LoadSave_ReadSaveFile(writeOld.c_str(), &length), nullptr);
    EXPECT_FALSE(LoadSave_SaveFileExists(writeOld.c_str()));
    // Deleting asks for write access alone: old.txt can be neither read nor reported as existing
    // through this folder, yet it can be removed.
    EXPECT_EQ(LoadSave_DeleteFile(writeOld.c_str()), 1);
}

TEST_F(FileArea, AllowedPathsChangeWhileAnotherThreadMapsNames) {
    // The main thread adds allowed paths (forgetting them every 16) while a
    // worker opens a file outside every area, which walks the whole write
    // list each time; under the sanitizer an unguarded list shows as a use
    // of freed memory.
    Put(root / "outside" / "x.txt", "x");
    const std::string outside = (root / "outside" / "x.txt").string();
    constexpr int kMaps = 3000;
    constexpr int kAdds = 100000;
    // Counted by the worker and compared after the join, so that checks stay on the main thread.
    std::atomic<int> refused{0};
    std::thread worker([&] {
        for (int i = 0; i < kMaps; ++i) {
            const int fd = LoadSave_OpenInArea(outside.c_str(), O_RDONLY, true);
            if (fd < 0) ++refused;
            else close(fd);
        }
    });
    for (int i = 0; i < kAdds; ++i) {
        // The number makes every path new, so each call has a different entry to add.
        const std::string path = "/zentrik-not-there/an-allowed-folder-" + std::to_string(i);
        AddAllowedPath(ALLOWED_PATHS_WRITE, path.c_str(), true);
        // Clears at i = 15, 31 and so on, so the list grows to 16 entries and is then emptied.
        // 100000 is 16 times 6250, so the last pass clears as well and the list ends empty.
        if (i % 16 == 15) LoadSave_ClearAllowedPaths();
    }
    // The lambda refers to locals of this test, so the worker must finish before they go, and
    // before the count is read.
    worker.join();
    EXPECT_EQ(refused.load(), kMaps);
}

// The writer has to hold on to the folder itself and not to its path, since the path leads
// elsewhere by the time the write ends.
TEST_F(FileArea, AWriteStaysInTheFolderItWasBegunIn) {
    QuietConsole quiet;
    Put(save / "slot" / "save.dat", "old");
    LoadSaveWriter* writer = LoadSave_BeginWrite("slot/save.dat");
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(LoadSave_WriteMore(writer, "new ", 4));
    // Another process swaps the folder for a link to one outside meanwhile.
    std::filesystem::rename(save / "slot", save / "moved");
    std::filesystem::create_directories(root / "outside");
    std::filesystem::create_directory_symlink(root / "outside", save / "slot");
    EXPECT_TRUE(LoadSave_WriteMore(writer, "save", 4));
    EXPECT_EQ(LoadSave_EndWrite(writer), 1);
    EXPECT_EQ(Get(save / "moved" / "save.dat"), "new save");
    // Stays empty only if neither the temporary file nor the finished one went through the link.
    EXPECT_TRUE(std::filesystem::is_empty(root / "outside"));
    // The link is now refused by its real path; an abandoned write leaves
    // nothing behind.
    EXPECT_EQ(LoadSave_BeginWrite("slot/save.dat"), nullptr);
    writer = LoadSave_BeginWrite("moved/save.dat");
    ASSERT_NE(writer, nullptr);
    LoadSave_WriteMore(writer, "partial", 7);
    // A writer is finished by one call: EndWrite puts the new content in place of the old, while
    // AbandonWrite drops it and leaves save.dat as it was.
    LoadSave_AbandonWrite(writer);
    EXPECT_EQ(Get(save / "moved" / "save.dat"), "new save");
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(save / "moved")) entries += entry.exists();
    EXPECT_EQ(entries, 1);
}

TEST_F(FileArea, StaleTemporaryFilesOfKilledWritesAreRemovedWhenTheAreaIsChosen) {
    const auto area = root / "next-save";
    // The names that go end in a dot, six letters or digits, and ".ztmp". Each name that stays
    // breaks one part of this: no ending, no six characters, or a dash among them.
    const struct {
        const char* name;
        bool old;
        bool removed;
    } cases[] = {
        {"save.dat.Ab3dE9.ztmp", true, true},
        {"deep/dir/s.json.zZ0099.ztmp", true, true},
        {"recent.dat.Qq1111.ztmp", false, true},   // recent, but no write holds its folder
        {"save.dat.AbcdEf", true, false},          // the game's own names stay
        {"notes.ztmp", true, false},
        {"save.dat.Ab-dE9.ztmp", true, false},
    };
    // Twice the limit, so the files count as stale whatever the constant is and however long the
    // test takes.
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(kStaleTemporarySeconds * 2);
    for (const auto& c : cases) {
        Put(area / c.name, "partial");
        // Set after the file is written, because writing would renew the time.
        if (c.old) std::filesystem::last_write_time(area / c.name, past);
    }
    // A link out of the area is not followed.
    Put(root / "outside" / "x.dat.Ab3dE9.ztmp", "theirs");
    std::filesystem::last_write_time(root / "outside" / "x.dat.Ab3dE9.ztmp", past);
    std::filesystem::create_directory_symlink(root / "outside", area / "link");
    setenv("ZENTRIK_SAVE_DIR", area.c_str(), 1);
    // Called for its effect: taking up the new folder sweeps it, so the files above had to be in
    // place first.
    GetSaveDirectory();
    for (const auto& c : cases) EXPECT_EQ(Exists(area / c.name), !c.removed) << c.name;
    EXPECT_TRUE(Exists(root / "outside" / "x.dat.Ab3dE9.ztmp"));

    // A write under way (here, or in another run) holds its folder: there
    // only what has not changed for a while goes, and the write ends whole.
    LoadSaveWriter* writer = LoadSave_BeginWrite("busy/save.dat");
    // From here the writer holds "busy", so the recent other.dat there stays and the old one goes.
    // idle.dat is just as recent, but no write holds its folder, so it goes too.
    ASSERT_NE(writer, nullptr);
    Put(area / "busy" / "other.dat.Rr2222.ztmp", "partial");
    Put(area / "busy" / "old.dat.Ss3333.ztmp", "partial");
    std::filesystem::last_write_time(area / "busy" / "old.dat.Ss3333.ztmp", past);
    Put(area / "idle.dat.Tt4444.ztmp", "partial");
    // The area is already chosen by now, so the sweep is called directly.
    LoadSave_RemoveStaleTemporaryFiles(GetSaveDirectory());
    EXPECT_TRUE(Exists(area / "busy" / "other.dat.Rr2222.ztmp"));
    EXPECT_FALSE(Exists(area / "busy" / "old.dat.Ss3333.ztmp"));
    EXPECT_FALSE(Exists(area / "idle.dat.Tt4444.ztmp"));
    EXPECT_TRUE(LoadSave_WriteMore(writer, "whole", 5));
    EXPECT_EQ(LoadSave_EndWrite(writer), 1);
    EXPECT_EQ(Get(area / "busy" / "save.dat"), "whole");
}
