// Zip archives made at test time with python3's zipfile (unsafe entries,
// damaged ones and ones over the size limits included) extracted at once and
// on a job worker, archives written
// by zip_save and read back by both, and CSV files loaded into grids.
#include "Function/Function_File.h"

#include "Base/Debug_Console.h"
#include "Base/Run_Async.h"
#include "Base/Run_Options.h"
#include "JobManager.h"
#include "Run/Run_Command.h"
#include "Support/Support_Data_StructuresGrid.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Various.h"
#include "runtime/Files/Function/Function_Data_StructuresTest.h"
#include "runtime/Files/IO/FileAreaTest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace dstest;

namespace {

// The console hook set in SetUp appends each text it gets here, on whichever thread logged it. A
// job worker may be that thread, so the tests look at the lines of a background unzip after
// RunAsync has seen its event posted.
std::vector<std::string> g_Lines;
// The thread that wrote the last suspicious-entry line.
std::thread::id g_SuspiciousThread;

// One delivered asynchronous event: the subtype is what the record's process function returned,
// the id and status come from the map it filled.
struct Event {
    int32_t subtype;
    double id;
    double status;
};
// Where Collect puts its events. Async_ForEachPending takes a plain function with no argument for
// a target, so RunAsync points this at its own vector for the length of the pass and sets it back
// to null afterwards.
std::vector<Event>* s_events = nullptr;

// Runs a pending record's work and builds its event; a record that delivers
// nothing is passed over.
void Collect(HTTP_REQ_CONTEXT* record) {
    if (!record->m_pProcess) return;
    // The poll step comes before the process step, because it does the deferred work whose outcome
    // the event then reports.
    if (record->m_pPoll) record->m_pPoll(record);
    int32_t map = -1;
    int32_t subtype = record->m_pProcess(record, record->m_pUserData, &map);
    // The process function hands back the index of a new map through its last argument; from here
    // on Collect has to destroy that map.
    CDS_Map* values = DS_MapGet(map);
    RValue id, status;
    RValue_InitString(&id, "id");
    RValue_InitString(&status, "status");
    // Both keys must be in the map, since what Find returns is read directly. The values are
    // copied out as doubles, so they outlive the map destroyed below.
    s_events->push_back({subtype, values->Find(&id)->m_value.val, values->Find(&status)->m_value.val});
    RValue_Free(&id);
    RValue_Free(&status);
    DS_MapDestroyIndex(map);
}

// Gives each test its own file area and its own running job manager. The console hook and the
// global job manager are swapped in SetUp and put back in TearDown, so other fixtures find them as
// they were.
struct ZipTest : DsTest, filetest::FileAreaDirs {
    ConsoleOutputHookFn savedHook = nullptr;
    JobManager jobs;
    JobManager* savedJobs = nullptr;
    void SetUp() override {
        DsTest::SetUp();
        MakeArea();
        File_InitFunctions();
        // The captured lines and the thread id are globals that outlive a test, so each test
        // starts by emptying them.
        g_Lines.clear();
        g_SuspiciousThread = std::thread::id();
        savedHook = ConsoleOutputHook;
        // The lambda captures nothing, as a plain hook function needs, and therefore works on
        // file-level variables.
        ConsoleOutputHook = [](const char* text) {
            g_Lines.emplace_back(text);
            // 17 is the length of "UNZIP: Suspicious", so this is a test for lines that begin with
            // those words.
            if (std::strncmp(text, "UNZIP: Suspicious", 17) == 0) g_SuspiciousThread = std::this_thread::get_id();
        };
        Console_SetSystemLog([](const char*) {});
        savedJobs = g_pJobManager;
        // The global must point at this manager before a test makes a request, since that is where
        // background unzips find their workers.
        g_pJobManager = &jobs;
        jobs.Init();
        jobs.StartThreads();
    }
    void TearDown() override {
        // Lifts a pause that may still be set, then stops the workers before anything they use
        // goes away: the global manager, the pending records, the hook and the folders on disk.
        jobs.SetPaused(false);
        jobs.StopThreads();
        g_pJobManager = savedJobs;
        // Runs after the threads have stopped, so no job can post another record once the list is
        // emptied.
        Async_FreeAll();
        ConsoleOutputHook = savedHook;
        Console_SetSystemLog(nullptr);
        RemoveArea();
        DsTest::TearDown();
    }
    // The number of posted events waiting on the pending list.
    static int Posted() {
        // Static so that the lambda below can count without capturing. The separate assignment is
        // needed because a static's initialiser would run on the first call only.
        static int count;
        count = 0;
        Async_ForEachPending([](HTTP_REQ_CONTEXT* record) {
            // Counts finished posted events and no others. The record of a zip_save, which still
            // has its work to do, does not end the wait in RunAsync.
            if (record->m_pProcess == &AsyncEvent_Process && record->m_state == ASYNC_STATE_COMPLETE) ++count;
        });
        return count;
    }
    // Waits until that many events were posted (the background unzips post
    // theirs from a job), then runs the pending records and takes every event.
    std::vector<Event> RunAsync(int posted) {
        while (Posted() < posted) std::this_thread::yield();
        // Reached once enough events were posted. With 0 asked for, the loop above ends at once
        // and the pass takes whatever is pending now, which is how the tests show that a paused
        // job has delivered nothing.
        std::vector<Event> events;
        s_events = &events;
        Async_ForEachPending(&Collect);
        s_events = nullptr;
        // Dropping the records matters for the next call: Posted would otherwise count the events
        // already taken and end its wait too early.
        Async_FreeAll();
        return events;
    }
    // The script goes to the shell between single quotes, so it must not hold a single quote
    // itself; the scripts use double quotes throughout. Inside single quotes the shell leaves
    // newlines and backslashes alone. The result is 0 when python3 ran to its end, and not 0 when
    // an assert in the script failed.
    int Python(const std::string& script) {
        std::string command = "python3 -c '" + script + "'";
        return std::system(command.c_str());
    }
    // The names in a folder, sorted; empty when there is none.
    static std::vector<std::string> Names(const std::filesystem::path& folder) {
        std::vector<std::string> out;
        std::error_code ignored;
        // With an error code given, a missing folder yields an empty range instead of an
        // exception, so a test can compare against an empty list.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            out.push_back(entry.path().filename().string());
        // Directory order is unspecified, so the names are sorted to make comparisons repeatable.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The files below a folder, as paths relative to it, sorted.
    static std::vector<std::string> Files(const std::filesystem::path& folder) {
        std::vector<std::string> out;
        std::error_code ignored;
        // Folders are passed over here, unlike in Names, so a folder left in a target does not
        // count as something written.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
            if (entry.is_regular_file()) out.push_back(entry.path().lexically_relative(folder).string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // True when the text occurs anywhere in a line captured since the last clear; a test that
    // checks for a missing line has to clear g_Lines first.
    bool Logged(const std::string& text) {
        for (const std::string& line : g_Lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // Gives a cell as text that tells strings from numbers: a string stands as it is, a number
    // gets a '#' in front. An untouched cell holding 0 becomes "#0.000000", while a field with the
    // text 0 stays "0".
    std::string CellText(int32_t grid, int32_t x, int32_t y) {
        RValue* cell = g_DSGrids.At(grid)->Cell(x, y);
        if (KindOf(*cell) == KIND_STRING) return cell->pRefString->m_text;
        return "#" + std::to_string(cell->val);
    }
};

}  // namespace

// Runs one archive through the immediate and the background form, then takes the background form
// through a paused worker, no job manager at all and a missing archive.
TEST_F(ZipTest, UnsafeEntriesAreSkippedAndTheRestExtractedAtOnceOrAsynchronously) {
    // Entries: two safe files (one nested), a folder, and five that would leave.
    std::string archive = (bundle / "games" / "pack.zip").string();
    ASSERT_EQ(Python("import zipfile\n"
                     "z = zipfile.ZipFile(\"" + archive + "\", \"w\", zipfile.ZIP_DEFLATED)\n"
                     "z.writestr(\"a.txt\", \"alpha\" * 100)\n"
                     "z.writestr(\"sub/b.txt\", \"beta\")\n"
                     "z.writestr(\"sub/dir/\", \"\")\n"
                     "z.writestr(\"../up.txt\", \"x\")\n"
                     "z.writestr(\"sub/../../up2.txt\", \"x\")\n"
                     "z.writestr(\"..\\\\up3.txt\", \"x\")\n"
                     "z.writestr(\"sub\\\\..\\\\..\\\\up4.txt\", \"x\")\n"
                     "z.writestr(\"sub/..\\\\..\\\\up5.txt\", \"x\")\n"
                     "z.close()\n"),
              0);
    // The answer counts the entries of the archive, not the files written: two files, one folder
    // and the five skipped entries make 8.
    EXPECT_EQ(Num("zip_unzip", {S("pack.zip"), S("out")}), 8);
    std::string alpha;
    for (int i = 0; i < 100; ++i) alpha += "alpha";
    EXPECT_EQ(Get(save / "out" / "a.txt"), alpha);
    EXPECT_EQ(Get(save / "out" / "sub" / "b.txt"), "beta");
    // Followed literally from save/out, these names would end up in the save area itself; its
    // parent is checked as well in case a path went one level further.
    for (const char* name : {"up.txt", "up2.txt", "up3.txt", "up4.txt", "up5.txt"}) {
        EXPECT_FALSE(Exists(save / name)) << name;
        EXPECT_FALSE(Exists(root / name)) << name;
    }
    int suspicious = 0;
    // A match at position 0 means the line starts with the text. One line is expected for each of
    // the five unsafe entries.
    for (const std::string& line : g_Lines)
        if (line.rfind("UNZIP: Suspicious zip entry file will be ignored: ", 0) == 0) ++suspicious;
    EXPECT_EQ(suspicious, 5);

    // Asynchronously: the work is a job, which neither the call nor the
    // asynchronous phase does in its place; then one event 72 with the id
    // and status 0, posted from the worker.
    jobs.SetPaused(true);
    // The id comes back while the workers are paused, so the request does not wait for the
    // extraction.
    double id = Num("zip_unzip_async", {S("pack.zip"), S("later")});
    EXPECT_GE(id, 0);
    // Waits for nothing and then drops the pending records. The event still arrives after the
    // pause, so the job does not depend on a record made by the call.
    std::vector<Event> events = RunAsync(0);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(Exists(save / "later"));
    jobs.SetPaused(false);
    g_SuspiciousThread = std::thread::id();
    events = RunAsync(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].subtype, 72);
    EXPECT_EQ(events[0].id, id);
    EXPECT_EQ(events[0].status, 0);
    EXPECT_EQ(Get(save / "later" / "sub" / "b.txt"), "beta");
    // A default id stands for no thread and would also differ from this one, so the first check
    // shows that a line was logged and the second that another thread logged it.
    EXPECT_NE(g_SuspiciousThread, std::thread::id());
    EXPECT_NE(g_SuspiciousThread, std::this_thread::get_id());
    // The next request gets an id of its own.
    EXPECT_GT(Num("zip_unzip_async", {S("pack.zip"), S("later")}), id);
    // Waits for this second job too; its late event could otherwise be taken for that of a request
    // further down.
    EXPECT_EQ(RunAsync(1).size(), 1u);

    // A job that cannot start: its line and status -1.
    g_pJobManager = nullptr;
    // The manager is missing just for the call below. The request still gets an id, and its
    // failure arrives as an ordinary event with that id.
    g_Lines.clear();
    id = Num("zip_unzip_async", {S("pack.zip"), S("never")});
    g_pJobManager = &jobs;
    events = RunAsync(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, id);
    EXPECT_EQ(events[0].status, -1);
    EXPECT_TRUE(Logged("Unable to start job to write files from zip " + (bundle / "games" / "pack.zip").string()));
    EXPECT_FALSE(Exists(save / "never"));

    // A missing archive: 0 at once, status -1 asynchronously.
    EXPECT_EQ(Num("zip_unzip", {S("none.zip"), S("out")}), 0);
    EXPECT_TRUE(Logged("for decompression"));
    // The returned id is not looked at here; the missing archive is reported through the event's
    // status.
    Num("zip_unzip_async", {S("none.zip"), S("out")});
    events = RunAsync(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, -1);
}

TEST_F(ZipTest, DamagedEntriesAreSkippedWholeAndCaseTwinsKeepTheirOwnContent) {
    // The damaged entry spans several chunks and its fault is found only by
    // the checksum at its end, after its first chunks went to the writer.
    std::string archive = (save / "twins.zip").string();
    // Stored without compression, the 300000 bytes of the entry stand in the archive as they are,
    // so one can be changed in place. rfind takes the last run of digits, 10 bytes before the
    // entry's end; its '0' becomes 'X', which leaves the sizes right and the checksum wrong.
    ASSERT_EQ(Python("import zipfile\n"
                     "z = zipfile.ZipFile(\"" + archive + "\", \"w\", zipfile.ZIP_STORED)\n"
                     "z.writestr(\"Same.txt\", \"upper\")\n"
                     "z.writestr(\"damaged.txt\", \"0123456789\" * 30000)\n"
                     "z.close()\n"
                     "data = bytearray(open(\"" + archive + "\", \"rb\").read())\n"
                     "i = data.rfind(b\"0123456789\")\n"
                     "data[i] = ord(\"X\")\n"
                     "open(\"" + archive + "\", \"wb\").write(data)\n"),
              0);
    // Both entries count, the damaged one included, so a count of 2 does not tell that all went
    // well. The log line and the files on disk do.
    EXPECT_EQ(Num("zip_unzip", {S("twins.zip"), S("t")}), 2);
    EXPECT_EQ(Get(save / "t" / "Same.txt"), "upper");
    EXPECT_FALSE(Exists(save / "t" / "damaged.txt"));
    EXPECT_TRUE(Logged("damaged or short"));
    // Nothing half-written is left, and a file the entry would replace stays.
    EXPECT_EQ(Names(save / "t"), std::vector<std::string>{"Same.txt"});
    // Second round over an existing file: the old content must survive, which it could not if the
    // entry's bytes went straight into the final name before the checksum was known.
    Put(save / "t" / "damaged.txt", "old");
    EXPECT_EQ(Num("zip_unzip", {S("twins.zip"), S("t")}), 2);
    EXPECT_EQ(Get(save / "t" / "damaged.txt"), "old");
    EXPECT_EQ(Names(save / "t"), (std::vector<std::string>{"Same.txt", "damaged.txt"}));
    Num("zip_unzip_async", {S("twins.zip"), S("t2")});
    std::vector<Event> events = RunAsync(1);
    ASSERT_EQ(events.size(), 1u);
    // One failed entry is enough for status -1, although the intact entry was still written.
    EXPECT_EQ(events[0].status, -1);
    EXPECT_EQ(Get(save / "t2" / "Same.txt"), "upper");
}

// Each case is built by Python, which also writes the expected files, and is then extracted by
// both forms under the case's limits. A refused archive must leave no trace on disk; an accepted
// one must match byte for byte.
TEST_F(ZipTest, ArchivesOverTheLimitsAreRefusedWholeAndTheRestStreamed) {
    struct Case {
        const char* what;
        const char* entries;  // python: a list of (name, bytes)
        UnzipLimits limits;
        bool refused;
    };
    // The default limits; the three sets below each tighten a single field of them, so a refusal
    // can be put down to that field.
    const UnzipLimits open;
    UnzipLimits few = open;
    few.entries = 3;
    UnzipLimits small = open;
    small.entryBytes = 1000;
    UnzipLimits scant = open;
    scant.totalBytes = 3000;
    // The limits are inclusive: 3 entries of 3 and 1000 bytes of 1000 pass, 4 and 1001 do not. The
    // total is checked apart from the single entry: 1600 + 1600 = 3200 is over 3000 though neither
    // entry is. Ten times 900 KiB is about 8.8 MiB, so small entries add up to a refusal under the
    // default limits as well.
    const Case cases[] = {
        {"one entry of 8 MiB of zeros (a ratio near 1000)", "[(\"big.bin\", bytes(8 << 20))]", open, true},
        {"ten entries of 900 KiB of zeros, each below the ratio floor",
         "[(\"z%d.bin\" % i, bytes(900 << 10)) for i in range(10)]", open, true},
        {"four entries, three allowed", "[(\"e%d.txt\" % i, b\"x\") for i in range(4)]", few, true},
        {"three entries, three allowed", "[(\"e%d.txt\" % i, b\"x\") for i in range(3)]", few, false},
        {"an entry of 1001 bytes, 1000 allowed", "[(\"a.txt\", b\"a\" * 1001)]", small, true},
        {"an entry of 1000 bytes, 1000 allowed", "[(\"a.txt\", b\"a\" * 1000)]", small, false},
        {"two entries of 1600 bytes, 3000 allowed together", "[(\"a\", b\"a\" * 1600), (\"b\", b\"b\" * 1600)]",
         scant, true},
        {"2 MiB of text and 3 MiB of random bytes, streamed in chunks",
         "[(\"text.txt\", b\"\".join(b\"line %d of the level\\n\" % i for i in range(100000))),"
         " (\"noise.bin\", random.randbytes(3 << 20))]",
         open, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "case" + std::to_string(n++);
        const std::string archive = (save / (name + ".zip")).string();
        // The list of entries is evaluated once and written twice, into the archive and as plain
        // files, so both hold the same random bytes. The seed keeps the bytes the same from run to
        // run. The expected files lie outside the save area, away from the extraction targets.
        ASSERT_EQ(Python("import zipfile, random\n"
                         "random.seed(7)\n"
                         "z = zipfile.ZipFile(\"" + archive + "\", \"w\", zipfile.ZIP_DEFLATED)\n"
                         "entries = " + c.entries + "\n"
                         "for entry, data in entries: z.writestr(entry, data)\n"
                         "z.close()\n"
                         "import os\n"
                         "os.makedirs(\"" + (root / "expected" / name).string() + "\")\n"
                         "for entry, data in entries: open(\"" + (root / "expected" / name).string() +
                         "/\" + entry, \"wb\").write(data)\n"),
                  0)
            << c.what;
        // A global that both forms read, so it has to stay in place until the background job has
        // posted its event.
        g_UnzipLimits = c.limits;
        g_Lines.clear();
        const double count = Num("zip_unzip", {S((name + ".zip").c_str()), S(name.c_str())});
        // The background form gets a folder of its own, so files written by the immediate form
        // cannot pass for its work.
        const double id = Num("zip_unzip_async", {S((name + ".zip").c_str()), S((name + "-later").c_str())});
        std::vector<Event> events = RunAsync(1);
        // Put back before the next ASSERT, which leaves the test when it fails and would hand the
        // tightened limits to the tests after it.
        g_UnzipLimits = UnzipLimits();
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0].id, id) << c.what;
        if (c.refused) {
            EXPECT_EQ(count, 0) << c.what;
            EXPECT_EQ(events[0].status, -1) << c.what;
            EXPECT_TRUE(Logged("UNZIP: Archive " + archive + " refused: ")) << c.what;
            // Refused before anything is written: not even the folder is made.
            EXPECT_FALSE(Exists(save / name)) << c.what;
            EXPECT_FALSE(Exists(save / (name + "-later"))) << c.what;
            continue;
        }
        EXPECT_EQ(events[0].status, 0) << c.what;
        const std::vector<std::string> expected = Names(root / "expected" / name);
        // The entries have no folders in their names, so the count equals the number of expected
        // files.
        EXPECT_EQ(count, static_cast<double>(expected.size())) << c.what;
        EXPECT_EQ(Names(save / name), expected) << c.what;
        EXPECT_EQ(Names(save / (name + "-later")), expected) << c.what;
        for (const std::string& entry : expected) {
            EXPECT_EQ(Get(save / name / entry), Get(root / "expected" / name / entry)) << c.what << " " << entry;
            EXPECT_EQ(Get(save / (name + "-later") / entry), Get(root / "expected" / name / entry)) << c.what;
        }
    }
}

// Goes through the life of a zip object: saving it empty, adding files, being locked while a save
// is pending, and use after a failed save. The archive is read back by the game's own unzip and by
// Python, so an error shared by writer and reader would still show.
TEST_F(ZipTest, SavedArchivesReadBackWithUnzipAndPython) {
    Put(save / "src" / "one.txt", "first file");
    // The length is given because the content starts with a zero byte, at which a plain C string
    // would end.
    Put(games / "two.bin", std::string("\0\1\2", 3));
    // Level 12 is out of range, which is logged; the object is made all the same and used below.
    Result zip = Call("zip_create", {N(12)});
    EXPECT_TRUE(Logged("compression level must be between 0 and 9"));
    EXPECT_EQ(Num("zip_save", {Copy(zip.v), S("empty.zip")}), -1);
    // The name inside the archive comes first, the source second. This source lies in the save
    // area, the next one in the bundle.
    EXPECT_EQ(Num("zip_add_file", {Copy(zip.v), S("docs/one.txt"), S("src/one.txt")}), 0);
    EXPECT_EQ(Num("zip_add_file", {Copy(zip.v), S("two.bin"), S("two.bin"), N(9)}), 0);
    double id = Num("zip_save", {Copy(zip.v), S("made.zip")});
    EXPECT_GE(id, 0);
    // The save has been requested but its record has not run yet, and during that time the object
    // takes no more files.
    EXPECT_EQ(ErrorOf("zip_add_file", {Copy(zip.v), S("x"), S("y")}),
              "zip_add_file() - can't add new file as specified zip file is currently being saved");
    // There is no posted event to wait for: the save is a pending record, and the pass itself runs
    // it and takes its event.
    std::vector<Event> events = RunAsync(0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, id);
    EXPECT_EQ(events[0].status, 0);
    EXPECT_FALSE(Exists(save / "empty.zip"));

    EXPECT_EQ(Num("zip_unzip", {S("made.zip"), S("back")}), 2);
    EXPECT_EQ(Get(save / "back" / "docs" / "one.txt"), "first file");
    EXPECT_EQ(Get(save / "back" / "two.bin"), std::string("\0\1\2", 3));
    std::string made = (save / "made.zip").string();
    // testzip reads every entry and returns None when all the checksums match.
    EXPECT_EQ(Python("import zipfile\n"
                     "z = zipfile.ZipFile(\"" + made + "\")\n"
                     "assert z.testzip() is None\n"
                     "assert z.read(\"docs/one.txt\") == b\"first file\"\n"
                     "assert sorted(z.namelist()) == [\"docs/one.txt\", \"two.bin\"]\n"),
              0);

    // A missing source: status -1 and no archive; the next add works again.
    Result broken = Call("zip_create");
    Num("zip_add_file", {Copy(broken.v), S("gone"), S("missing.txt")});
    Num("zip_save", {Copy(broken.v), S("broken.zip")});
    events = RunAsync(0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, -1);
    EXPECT_FALSE(Exists(save / "broken.zip"));
    // The finished save, though it failed, has unlocked the object. No file "y" exists either, so
    // a source is not looked for when it is added.
    EXPECT_EQ(Num("zip_add_file", {Copy(broken.v), S("x"), S("y")}), 0);

    // One destination name given twice: the second entry cannot be added,
    // and the archive is written with the first.
    Put(save / "src" / "two.txt", "second file");
    Result twice = Call("zip_create");
    Num("zip_add_file", {Copy(twice.v), S("a.txt"), S("src/one.txt")});
    Num("zip_add_file", {Copy(twice.v), S("a.txt"), S("src/two.txt")});
    id = Num("zip_save", {Copy(twice.v), S("twice.zip")});
    events = RunAsync(0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, id);
    EXPECT_EQ(events[0].status, 0);
    const std::string twiceZip = (save / "twice.zip").string();
    // The name list must hold "a.txt" once, with the content of the source added first; the
    // rejected duplicate does not turn the save into a failure.
    EXPECT_EQ(Python("import zipfile\n"
                     "z = zipfile.ZipFile(\"" + twiceZip + "\")\n"
                     "assert z.namelist() == [\"a.txt\"]\n"
                     "assert z.read(\"a.txt\") == b\"first file\"\n"),
              0);
    EXPECT_EQ(ErrorOf("zip_add_file", {N(1), S("x"), S("y")}), "zip_add_file() - first argument should be zip file object");
    EXPECT_EQ(ErrorOf("zip_save", {Copy(zip.v)}), "zip_save() - wrong number of arguments passed to function");
}

TEST_F(ZipTest, CsvTextsFillGridsOfStrings) {
    struct Case {
        const char* what;
        const char* text;
        int32_t width, height;
        std::vector<std::string> cells;  // row by row; "#0" a cell no field reached
    };
    // The first row sets the width. "a,b,c" makes 3 columns, so the short second row leaves one
    // cell at its default; "a" makes 1, so c and d of the longer row are dropped. Spaces around a
    // field are kept, and a comma at the end of a row opens one more, empty field.
    const Case cases[] = {
        {"short second row", "a,b,c\n1,2", 3, 2, {"a", "b", "c", "1", "2", "#0.000000"}},
        {"blank lines are no rows", "a\n\n\r\n\nb\n", 1, 2, {"a", "b"}},
        {"a quoted field alone is a row", "\"x,y\"\nz", 1, 2, {"x,y", "z"}},
        {"doubled quotes", "\"a\"\"b\"", 1, 1, {"a\"b"}},
        {"CR LF", "a,b\r\nc,d\r\n", 2, 2, {"a", "b", "c", "d"}},
        {"line ends inside quotes", "\"1\n2\", 3 ,\n", 3, 1, {"1\n2", " 3 ", ""}},
        {"extra fields dropped", "a\nb,c,d", 1, 2, {"a", "b"}},
        {"empty quoted field", "\"\"", 1, 1, {""}},
    };
    for (const Case& c : cases) {
        int32_t grid = CSV_TextToGrid(c.text, std::strlen(c.text));
        ASSERT_GE(grid, 0) << c.what;
        EXPECT_EQ(g_DSGrids.At(grid)->m_width, c.width) << c.what;
        EXPECT_EQ(g_DSGrids.At(grid)->m_height, c.height) << c.what;
        // Cells are listed row by row: with a width of 3, index 4 is x = 1, y = 1. The second
        // bound keeps the loop inside the expected list.
        for (int32_t i = 0; i < c.width * c.height && i < static_cast<int32_t>(c.cells.size()); ++i)
            EXPECT_EQ(CellText(grid, i % c.width, i / c.width), c.cells[static_cast<size_t>(i)]) << c.what << " " << i;
    }
    EXPECT_EQ(CSV_TextToGrid("", 0), -1);
    // Blank lines make no rows, and a grid without rows is not created.
    EXPECT_EQ(CSV_TextToGrid("\n\r\n", 3), -1);
    // A text that ends at a zero byte.
    EXPECT_EQ(g_DSGrids.At(CSV_TextToGrid("a\0b,c", 5))->m_width, 1);

    // From the bundle and the save area; missing and empty files give -1.
    Put(games / "table.csv", "k,v\r\none,1\r\n");
    double grid = Num("load_csv", {S("table.csv")});
    ASSERT_GE(grid, 0);
    EXPECT_EQ(CellText(static_cast<int32_t>(grid), 1, 1), "1");
    Put(save / "empty.csv", "");
    EXPECT_EQ(Num("load_csv", {S("empty.csv")}), -1);
    EXPECT_EQ(Num("load_csv", {S("missing.csv")}), -1);
    EXPECT_EQ(ErrorOf("load_csv", {N(1)}), "load_csv - parameter should be a filename");
}

TEST_F(ZipTest, SafePathsFollowTheFolderTest) {
    struct Case {
        const char* folder;
        const char* full;
        bool safe;
    };
    // Case is ignored, and the folder itself is not inside itself. "/s/outer" shares the prefix
    // but not the separator after it. A ".." between separators is refused even where the path
    // would come back inside, as in a/../b, while dots within a name, as in a..b, are fine.
    const Case cases[] = {
        {"/s/out", "/s/out/a", true},      {"/s/out", "/s/OUT/a", true},     {"/s/out", "/s/out", false},
        {"/s/out", "/s/outer/a", false},   {"/s/out", "/s/out/../a", false}, {"/s/out", "/s/out\\..\\a", false},
        {"/s/out", "/s/out/a/../b", false}, {"/s/out", "/s/out/a..b", true},
    };
    for (const Case& c : cases) EXPECT_EQ(Unzip_IsSafePath(c.folder, c.full), c.safe) << c.full;
}

// Compares what both forms write and log for the same archive, since they differ in their messages
// and in the length of path they accept.
TEST_F(ZipTest, EntriesAreWrittenUnderTheirWholeNamesOrReportedAsFailed) {
    struct Case {
        const char* what;
        const char* entries;  // python: a list of (name, bytes)
        // Both are Python bytes literals pasted into the script. They must have the same length,
        // here 6 bytes each, because the archive stores offsets and lengths that the replacement
        // does not adjust.
        const char* from;     // bytes of the names replaced in the archive, or null
        const char* to;
        const char* blocked;  // a folder made in both targets first, or null
        int count;            // what zip_unzip answers
        int status;           // of the asynchronous form
        std::vector<std::string> atOnce, later;  // the files written, relative to the folder
        // Log lines of each form: '!' first, a line that must not be written;
        // "%f" stands for the target folder.
        std::vector<std::string> atOnceLog, laterLog;
    };
    // Five folders of 200 letters and a slash, plus "x.txt", give 1010 bytes; with the target
    // folder in front the full path passes 1023. Each part stays below the 255 bytes Linux
    // commonly allows for a file name.
    std::string deep;
    for (int i = 0; i < 5; ++i) deep += std::string(200, 'd') + "/";
    deep += "x.txt";
    const Case cases[] = {
        {"a legacy-encoded name (no UTF-8 flag, byte 0x82) is read as UTF-8",
         "[(\"QQ.txt\", b\"legacy\")]", "b\"QQ.txt\"", "b\"\\x82t.txt\"", nullptr, 1, 0, {"\xc3\xa9t.txt"},
         {"\xc3\xa9t.txt"}, {}, {}},
        {"a target taken by a folder fails, with the path in the background form",
         "[(\"a.txt\", b\"x\"), (\"b.txt\", b\"y\")]", nullptr, nullptr, "a.txt", 2, -1, {"b.txt"}, {"b.txt"},
         {"UNZIP: Failed to write compressed file entry :o\n", "!Couldn't write file"},
         {"Couldn't write file: %f/a.txt\n", "!UNZIP: Failed to write compressed file entry"}},
        // The form at once keeps full paths to 1023 bytes: a longer one is
        // skipped rather than written under a cut name.
        {"a full path past 1023 bytes is written whole in the background only",
         "[((\"d\" * 200 + \"/\") * 5 + \"x.txt\", b\"deep\")]", nullptr, nullptr, nullptr, 1, 0, {},
         {deep},
         {"UNZIP: Suspicious zip entry file will be ignored: %f/ddd"}, {"!UNZIP: Suspicious"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "names" + std::to_string(n++);
        const std::string archive = (save / (name + ".zip")).string();
        // The whole archive is read before it is opened for writing, as that empties it. The
        // replacement reaches the name in both places a zip file keeps it, the entry's own header
        // and the central directory.
        ASSERT_EQ(Python("import zipfile\n"
                         "z = zipfile.ZipFile(\"" + archive + "\", \"w\", zipfile.ZIP_DEFLATED)\n"
                         "for entry, data in " + c.entries + ": z.writestr(entry, data)\n"
                         "z.close()\n" +
                         (c.from ? std::string("data = open(\"") + archive + "\", \"rb\").read()\n"
                                   "open(\"" + archive + "\", \"wb\").write(data.replace(" + c.from + ", " +
                                   c.to + "))\n"
                                 : std::string())),
                  0)
            << c.what;
        // A folder under the entry's own name keeps a file from taking that place, which makes the
        // write fail without any change to the archive.
        if (c.blocked) {
            std::filesystem::create_directories(save / name / c.blocked);
            std::filesystem::create_directories(save / (name + "-later") / c.blocked);
        }
        auto expectLog = [&](const std::vector<std::string>& expected, const std::string& folder, const char* form) {
            // Each line is copied because the '!' is cut off and "%f" replaced before the search.
            for (std::string line : expected) {
                const bool absent = line[0] == '!';
                if (absent) line.erase(0, 1);
                if (size_t at = line.find("%f"); at != std::string::npos) line.replace(at, 2, (save / folder).string());
                EXPECT_EQ(Logged(line), !absent) << c.what << " (" << form << "): " << line;
            }
        };
        g_Lines.clear();
        // As with damaged entries, the count includes the entry that failed; in the background
        // form the same failure shows as status -1.
        EXPECT_EQ(Num("zip_unzip", {S((name + ".zip").c_str()), S(name.c_str())}), c.count) << c.what;
        expectLog(c.atOnceLog, name, "at once");
        // Cleared between the forms, since a line the first one wrote would spoil the check that
        // the second one does not write it.
        g_Lines.clear();
        const double id = Num("zip_unzip_async", {S((name + ".zip").c_str()), S((name + "-later").c_str())});
        std::vector<Event> events = RunAsync(1);
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0].id, id) << c.what;
        EXPECT_EQ(events[0].status, c.status) << c.what;
        expectLog(c.laterLog, name + "-later", "later");
        // The blocking folder does not appear in this list, as Files gives regular files alone.
        EXPECT_EQ(Files(save / name), c.atOnce) << c.what;
        EXPECT_EQ(Files(save / (name + "-later")), c.later) << c.what;
    }
}
