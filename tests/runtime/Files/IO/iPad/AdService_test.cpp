// The local ad service's answers file: a good file is answered from, and a
// damaged or missing one is reported in one log line naming the fault, the
// service then answering as the stubs of an absent service.
#include "Base/Debug_Console.h"
#include "Base/Run_Async.h"
#include "IO/iPad/ExtensionClass.h"
#include "Support/Support_Data_StructuresMap.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> g_log;
// A plain function taking just the line has no place to keep state, so the lines go to a global,
// each as its own copy.
void CaptureLog(const char* line) { g_log.emplace_back(line); }

// Looks a method up by its selector and calls it with null arguments, so it suits methods that
// take none. An unknown selector fails the test and gives -1, which no row expects as a status.
double Ask(ExtensionObject* service, const char* selector) {
    for (int32_t m = 0; m < kAdServiceClass.methodCount; ++m)
        if (std::strcmp(kAdServiceClass.methods[m].selector, selector) == 0)
            return kAdServiceClass.methods[m].invoke(service, nullptr).d;
    ADD_FAILURE() << "no method " << selector;
    return -1;
}

TEST(AdService, DamagedAnswersFilesAreReportedOnceAndAnsweredAsTheStubs) {
    using namespace std::string_view_literals;
    // Several damaged rows start with a valid tracking_status = 1 and still expect 0: one bad line
    // discards the whole file, including what was read before it. The last row needs the sv
    // suffix, because its text holds a zero byte at which a plain C string would end.
    const struct {
        bool file;
        std::string_view text;
        const char* fault;  // empty: none, the file is answered from
        double status;      // what the tracking status answers
    } cases[] = {
        {true, "tracking_status = 2   # denied\n\n  consent_type=1\n", "", 2},
        {true, "interstitial_shows = ok fail ok\ndismiss_frames = 0\n", "", 0},
        {false, "", "cannot be read", 0},
        {true, "tracking_status = 1\nconsent_status\n", "line 2: no '='", 0},
        {true, "tracking_status = 1\ntracking_status = 1\n", "line 2: \"tracking_status\" given twice", 0},
        {true, "tracking_status = one\n", "line 1: \"one\" does not fit \"tracking_status\"", 0},
        {true, "tracking_status = 99999999999\n", "does not fit", 0},
        {true, "tracking_status = 1\ninterstitial_loads = ok maybe\n", "line 2: \"ok maybe\" does not fit", 0},
        {true, "rewards =\n", "line 1: \"\" does not fit \"rewards\"", 0},
        {true, "dismiss_frames = -1\n", "does not fit \"dismiss_frames\"", 0},
        {true, "colour = 1\n", "line 1: unknown key \"colour\"", 0},
        {true, "tracking_status = 1\n\x01\x00\x02\n"sv, "line 2: not text", 0},
    };
    // Installed before a service is created, since the answers file is read and reported on at
    // creation.
    Console_SetSystemLog(&CaptureLog);
    const testsupport::TempDir dir{"zentrik_adservice"};
    for (const auto& c : cases) {
        const std::string path = (dir / "answers.txt").string();
        // Without this, the row for a missing file would find the one left by the row before.
        std::remove(path.c_str());
        // Written by pointer and size in binary mode, so the zero byte arrives too.
        if (c.file) std::ofstream(path, std::ios::binary).write(c.text.data(), static_cast<std::streamsize>(c.text.size()));
        setenv("ZENTRIK_ADS_ANSWERS", path.c_str(), 1);
        // Leaves just the lines of this row's service to be counted.
        g_log.clear();
        const std::unique_ptr<ExtensionObject> service(kAdServiceClass.create());
        std::string reports;
        int32_t lines = 0;
        for (const std::string& line : g_log)
            if (line.find("answers file") != std::string::npos) {
                reports += line;
                ++lines;
            }
        if (c.fault[0] == '\0') {
            EXPECT_EQ(reports, "") << c.text;
        } else {
            EXPECT_NE(reports.find(c.fault), std::string::npos) << reports;
            EXPECT_NE(reports.find("answering as the stubs"), std::string::npos) << reports;
            EXPECT_EQ(lines, 1) << reports;
        }
        EXPECT_EQ(Ask(service.get(), "AdService_TrackingStatus"), c.status) << c.text;
        // Holds for good files as well, since no interstitial has been loaded yet.
        EXPECT_EQ(Ask(service.get(), "AdService_InterstitialReady"), 0) << c.text;
    }
    unsetenv("ZENTRIK_ADS_ANSWERS");
    Console_SetSystemLog(nullptr);
}

TEST(AdService, ADismissalWaitsItsFramesWhenTheWalkVisitsItAgainInAPhase) {
    // The phase polls a waiting answer again after each delivery behind it;
    // the wait still counts phases, not visits.
    const testsupport::TempDir dir{"zentrik_adservice"};
    const std::string path = (dir / "answers.txt").string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // service reads it.
    std::ofstream(path) << "interstitial_loads = ok\ninterstitial_shows = ok\ndismiss_frames = 2\n";
    setenv("ZENTRIK_ADS_ANSWERS", path.c_str(), 1);
    const std::unique_ptr<ExtensionObject> service(kAdServiceClass.create());
    // The service has read its answers by now, so the variable can go before anything is asked.
    unsetenv("ZENTRIK_ADS_ANSWERS");
    Ask(service.get(), "AdService_LoadInterstitial");
    Ask(service.get(), "AdService_ShowInterstitial");
    // Delivering this event makes the first phase visit the dismissal a second time. Counting
    // visits would reach dismiss_frames = 2 within that phase, and nothing would be pending at the
    // check that follows.
    PostAsyncEvent(DS_NewMap(), 70);  // behind the waiting dismissal
    HandleAsync();
    EXPECT_NE(Async_FirstPending(), nullptr);  // one phase waited of two
    HandleAsync();
    EXPECT_EQ(Async_FirstPending(), nullptr);
    // Clears what a failed expectation would leave pending for later tests.
    Async_FreeAll();
}

}  // namespace
