// The position-driven Other events end to end: a headless run of the
// Other-events probe logs every Outside Room, Intersect Boundary, Outside
// View and Intersect Boundary of View event with its frame, and each mover's
// frames are checked against where it stood. Every mover heads for its
// nearest room edge 2 pixels a step: outward steps 1-6, back 7-12 (at its
// start in step 12), outward again 13-18, then still until step 24.
#include "support/ProbeRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kLastFrame = 24;

// Instance ids in the probe's room order.
enum : int {
    kPointLeft = 100002,
    kPointRight,
    kPointTop,
    kPointBottom,
    kBoxLeft,
    kBoxRight,
    kBoxTop,
    kBoxBottom,
    kViewPointRight,  // starts at (105, 60), heads right
    kViewPointDown,   // starts at (100, 79), heads down
    kViewBoxUp,       // starts at (60, 35), heads up
    kViewBoxRight,    // starts at (104, 62), heads right
    kViewBoxCorner,   // starts at (2, 2), heads left
};

const char* const kRoomEvents[] = {"outside_room", "boundary"};
const char* const kViewEvents[] = {"outside_view0", "outside_view1", "outside_view2",
                                   "boundary_view0", "boundary_view1", "boundary_view2"};

// "4-8,16-24" as the set of frames; "" is none.
std::set<int> Frames(const std::string& text) {
    std::set<int> frames;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, ',');) {
        const size_t dash = part.find('-');
        const int first = std::stoi(part.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
        for (int f = first; f <= last; ++f) frames.insert(f);
    }
    return frames;
}

std::string Text(const std::set<int>& frames) {
    std::string text;
    for (int f : frames) text += (text.empty() ? "" : " ") + std::to_string(f);
    return text.empty() ? "none" : text;
}

struct Row {
    int id;
    const char* event;
    const char* frames;
};

class OtherProbe : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const testsupport::TempDir dir{"zentrik_other"};
        ASSERT_TRUE(testsupport::PackProbe(dir, "--other-probe"));
        const int status = testsupport::RunProbe(dir);
        const fs::path out = dir / "log";
        s_all = new std::string();
        s_seen = new std::map<std::pair<int, std::string>, std::set<int>>();
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);) {
            *s_all += line + "\n";
            const size_t at = line.find("othprobe: ");
            if (at == std::string::npos) continue;
            // Ids are written as instance references ("ref instance 100002").
            std::string rest = line.substr(at + 10);
            for (size_t ref; (ref = rest.find("ref instance ")) != std::string::npos;) rest.erase(ref, 13);
            std::istringstream words(rest);
            int frame = 0, id = 0;
            std::string event;
            words >> frame >> id >> event;
            (*s_seen)[{id, event}].insert(frame);
        }
        ASSERT_EQ(status, 0) << *s_all;
    }
    static void TearDownTestSuite() {
        delete s_all;
        delete s_seen;
        s_all = nullptr;
        s_seen = nullptr;
    }
    void SetUp() override { ASSERT_NE(s_seen, nullptr); }

    // Each listed event of each of the movers ran in exactly the frames of
    // its row, and in none without a row.
    template <size_t N>
    static void Check(const std::vector<int>& ids, const char* const (&events)[N], const std::vector<Row>& rows) {
        for (int id : ids) {
            for (const char* event : events) {
                std::string expected;
                for (const Row& row : rows)
                    if (row.id == id && event == std::string(row.event)) expected = row.frames;
                const auto found = s_seen->find({id, event});
                const std::set<int> seen = found == s_seen->end() ? std::set<int>() : found->second;
                EXPECT_EQ(Text(seen), Text(Frames(expected))) << "instance " << id << ", " << event;
            }
        }
    }

    static std::string* s_all;
    static std::map<std::pair<int, std::string>, std::set<int>>* s_seen;  // (id, event) -> frames
};
std::string* OtherProbe::s_all = nullptr;
std::map<std::pair<int, std::string>, std::set<int>>* OtherProbe::s_seen = nullptr;

TEST_F(OtherProbe, OutsideRoomRunsOncePerDepartureAndIntersectBoundaryEveryStepAcross) {
    // A point starts 6 pixels inside its edge: it stands exactly on the edge
    // (inside) in steps 3, 9 and 15 and beyond it in 4-8 and 16-24. A box
    // (4 pixels on each side of its position) starts touching its edge from
    // inside: it crosses the edge in every step but 12, where it touches it
    // again, and lies wholly beyond it in 5-7 and 17-24 (in 4, 8 and 16 its
    // inner side lies on the edge).
    std::vector<Row> rows;
    for (int id : {kPointLeft, kPointRight, kPointTop, kPointBottom}) {
        rows.push_back({id, "outside_room", "4,16"});
        rows.push_back({id, "boundary", "4-8,16-24"});
    }
    for (int id : {kBoxLeft, kBoxRight, kBoxTop, kBoxBottom}) {
        rows.push_back({id, "outside_room", "5,17"});
        rows.push_back({id, "boundary", "1-11,13-24"});
    }
    Check({kPointLeft, kPointRight, kPointTop, kPointBottom, kBoxLeft, kBoxRight, kBoxTop, kBoxBottom}, kRoomEvents,
          rows);
}

TEST_F(OtherProbe, ViewEventsFollowThePlainViewsRectangleAndTheTurnedViewsEdges) {
    // Views 0 and 1 show the square (48, 28)-(112, 92); view 1's camera is
    // turned by 45 degrees, so it shows the square of corners 45.25 pixels
    // from (80, 60) along the axes, inside the rectangle (34, 14)-(125, 105).
    // Points never intersect a view's boundary; boxes do while their box
    // straddles an edge, and an edge they merely touch is not crossed.
    Check({kViewPointRight, kViewPointDown, kViewBoxUp, kViewBoxRight}, kViewEvents,
          {
              // x = 105 + 2n passes view 0's right edge; it stays inside the
              // turned square.
              {kViewPointRight, "outside_view0", "4-8,16-24"},
              {kViewPointRight, "outside_view2", "1-24"},
              // x = 100, y = 79 + 2n stays in view 0 and in view 1's
              // rectangle, and is beyond the turned square's lower right
              // edge from y = 87.
              {kViewPointDown, "outside_view1", "4-8,16-24"},
              {kViewPointDown, "outside_view2", "1-24"},
              // Box (56..64, 31 - 2n..39 - 2n): strictly inside view 0 for
              // n < 2, across its top edge up to n = 5, above it at n = 6;
              // across the turned square's upper left edge up to n = 4,
              // wholly beyond it from n = 5.
              {kViewBoxUp, "outside_view0", "6,18-24"},
              {kViewBoxUp, "boundary_view0", "2-5,7-10,14-17"},
              {kViewBoxUp, "outside_view1", "5-7,17-24"},
              {kViewBoxUp, "boundary_view1", "1-4,8-16"},
              {kViewBoxUp, "outside_view2", "1-24"},
              // Box (100 + 2n..108 + 2n, 58..66): its right side on view 0's
              // right edge at n = 2 (not crossing), its left side on it at
              // n = 6 (outside); its lower right corner passes the turned
              // square's edge at n = 6.
              {kViewBoxRight, "outside_view0", "6,18-24"},
              {kViewBoxRight, "boundary_view0", "3-5,7-9,15-17"},
              {kViewBoxRight, "boundary_view1", "6,18-24"},
              {kViewBoxRight, "outside_view2", "1-24"},
          });
}

TEST_F(OtherProbe, AViewWithoutACameraIsThePointAtTheOrigin) {
    // Box (-2 - 2n..6 - 2n, -2..6) holds the point (0, 0) up to n = 3 (its
    // right side on it at n = 3) and has passed it from n = 4.
    Check({kViewBoxCorner}, kViewEvents,
          {
              {kViewBoxCorner, "outside_view0", "1-24"},
              {kViewBoxCorner, "outside_view1", "1-24"},
              {kViewBoxCorner, "outside_view2", "4-8,16-24"},
              {kViewBoxCorner, "boundary_view2", "1-3,9-15"},
          });
}

TEST_F(OtherProbe, NoEventRunsAfterTheLastStep) {
    for (const auto& [key, frames] : *s_seen) {
        ASSERT_FALSE(frames.empty());
        EXPECT_GE(*frames.begin(), 1) << key.first << " " << key.second;
        EXPECT_LE(*frames.rbegin(), kLastFrame) << key.first << " " << key.second;
    }
}

}  // namespace
