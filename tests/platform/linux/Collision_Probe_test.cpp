// Collisions end to end: a headless run of the collision probe logs every
// Collision event and every position frame by frame, and each scene is
// checked against what the collision event phase must do: a pair meets once
// per step, resting pairs every step, a two-frame precise mask only on the
// frame that reaches its target, a turned box by its turned outline, and
// solid partners put back before the events and moved on after them; and
// fallers come to rest on a tilemap's precise tiles, plain and flipped.
#include "support/ProbeRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Instance ids in the probe's room order.
enum : int {
    kBallLeft = 100002,
    kBallRight,
    kRestLeft,
    kRestRight,
    kBlinker,
    kTarget,
    kTurned,
    kProbe,
    kRunner,
    kRunnerWall,
    kPusher,
    kPusherWall,
    kFallerPlain,
    kFallerFlipped,
};
constexpr int kLastFrame = 60;

struct Pos {
    double x = 0, y = 0, image = 0;
};
struct Hit {
    int frame, self, other;
    double x, y, image;
};

struct Log {
    std::map<std::pair<int, int>, Pos> pos;  // (frame, id)
    std::vector<Hit> hits;
    std::string all;

    std::vector<Hit> Of(int self, int frame) const {
        std::vector<Hit> found;
        for (const Hit& h : hits)
            if (h.self == self && h.frame == frame) found.push_back(h);
        return found;
    }
    const Pos& At(int frame, int id) const {
        static const Pos kNone{NAN, NAN, NAN};
        auto it = pos.find({frame, id});
        return it == pos.end() ? kNone : it->second;
    }
};

class CollisionProbe : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const testsupport::TempDir dir{"zentrik_collision"};
        ASSERT_TRUE(testsupport::PackProbe(dir, "--collision-probe"));
        const int status = testsupport::RunProbe(dir);
        const fs::path out = dir / "log";
        s_log = new Log();
        std::ifstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            s_log->all += line + "\n";
            const size_t at = line.find("collprobe: ");
            if (at == std::string::npos) continue;
            // Ids are written as instance references ("ref instance 100002").
            std::string rest = line.substr(at + 11);
            for (size_t ref; (ref = rest.find("ref instance ")) != std::string::npos;) rest.erase(ref, 13);
            std::istringstream words(rest);
            std::string kind;
            words >> kind;
            if (kind == "hit") {
                Hit h{};
                words >> h.frame >> h.self >> h.other >> h.x >> h.y >> h.image;
                s_log->hits.push_back(h);
            } else if (kind == "pos") {
                int frame = 0, id = 0;
                Pos p;
                words >> frame >> id >> p.x >> p.y >> p.image;
                s_log->pos[{frame, id}] = p;
            }
        }
        ASSERT_EQ(status, 0) << s_log->all;
    }
    static void TearDownTestSuite() {
        delete s_log;
        s_log = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(s_log, nullptr);
        // Every frame was logged.
        ASSERT_EQ(s_log->pos.count({kLastFrame, kPusher}), 1u) << s_log->all;
    }
    static Log* s_log;
};
Log* CollisionProbe::s_log = nullptr;

TEST_F(CollisionProbe, EachPairMeetsOncePerStepFromBothSides) {
    const Log& log = *s_log;
    std::set<std::tuple<int, int, int>> seen;
    for (const Hit& h : log.hits)
        EXPECT_TRUE(seen.insert({h.frame, h.self, h.other}).second)
            << "frame " << h.frame << ": " << h.self << " met " << h.other << " twice";
    // The balls pass through each other: both meet exactly while their
    // 16-pixel squares overlap.
    int overlapping = 0;
    for (int f = 1; f <= kLastFrame; ++f) {
        SCOPED_TRACE(f);
        const double dx = log.At(f, kBallLeft).x - log.At(f, kBallRight).x;
        const size_t expected = std::abs(dx) < 16 ? 1 : 0;
        overlapping += static_cast<int>(expected);
        const std::vector<Hit> left = log.Of(kBallLeft, f), right = log.Of(kBallRight, f);
        ASSERT_EQ(left.size(), expected);
        ASSERT_EQ(right.size(), expected);
        if (expected) {
            EXPECT_EQ(left[0].other, kBallRight);
            EXPECT_EQ(right[0].other, kBallLeft);
        }
    }
    EXPECT_EQ(overlapping, 15);
}

TEST_F(CollisionProbe, RestingPairsMeetEveryStep) {
    for (int f = 1; f <= kLastFrame; ++f) {
        SCOPED_TRACE(f);
        ASSERT_EQ(s_log->Of(kRestLeft, f).size(), 1u);
        ASSERT_EQ(s_log->Of(kRestRight, f).size(), 1u);
        EXPECT_EQ(s_log->Of(kRestLeft, f)[0].other, kRestRight);
    }
}

TEST_F(CollisionProbe, ATwoFramePreciseMaskMeetsOnlyOnTheFrameThatReaches) {
    // Frame 0 covers the whole square and reaches the target; frame 1 keeps
    // only the left four columns, short of it. Nothing moves: the blinker is
    // checked every step for its animated mask.
    int met = 0;
    for (int f = 1; f <= kLastFrame; ++f) {
        SCOPED_TRACE(f);
        const Pos& p = s_log->At(f, kBlinker);
        const std::vector<Hit> hits = s_log->Of(kBlinker, f);
        EXPECT_EQ(p.x, 100);
        ASSERT_EQ(hits.size(), p.image == 0 ? 1u : 0u) << "image " << p.image;
        if (!hits.empty()) { EXPECT_EQ(hits[0].other, kTarget); }
        met += static_cast<int>(hits.size());
    }
    EXPECT_EQ(met, kLastFrame / 2);
}

TEST_F(CollisionProbe, ATurnedBoxMeetsByItsTurnedOutline) {
    // The 32 x 32 square turned by 45 degrees about its centre (300, 100) is
    // the diamond |x - 300| + |y - 100| <= 16 * sqrt(2); the probe's box is
    // 4 x 4 about its position. Frames within 1.5 pixels of touching are
    // left to the rounding.
    const double r = 16.0 * std::sqrt(2.0);
    int outlineOnly = 0, inside = 0;
    for (int f = 1; f <= kLastFrame; ++f) {
        SCOPED_TRACE(f);
        const Pos& p = s_log->At(f, kProbe);
        const auto gap = [](double centre, double low, double high) {
            return centre < low ? low - centre : centre > high ? centre - high : 0.0;
        };
        const double dx = gap(300, p.x - 2, p.x + 2), dy = gap(100, p.y - 2, p.y + 2);
        const double s = dx + dy - r;
        const std::vector<Hit> met = s_log->Of(kProbe, f);
        const size_t hits = met.size();
        if (hits) { EXPECT_EQ(met[0].other, kTurned); }
        if (s > 1.5) { EXPECT_EQ(hits, 0u) << "outside by " << s; }
        if (s < -1.5) { EXPECT_EQ(hits, 1u) << "inside by " << -s; }
        inside += s < -1.5;
        // Inside the turned square's upright bounding box, outside the square.
        outlineOnly += s > 1.5 && dx < r && dy < r;
    }
    EXPECT_GE(inside, 10);
    EXPECT_GE(outlineOnly, 5);
}

TEST_F(CollisionProbe, SolidPartnersArePutBackAndMovedOn) {
    const Log& log = *s_log;
    // The runner (2 pixels a step) meets its wall once: its event sees it
    // back where it stood, it turns round and moves on from there.
    int first = 0;
    for (int f = 1; f <= kLastFrame && !first; ++f)
        if (!log.Of(kRunner, f).empty()) first = f;
    ASSERT_GT(first, 1) << log.all;
    const double before = log.At(first - 1, kRunner).x;
    // The wall's square starts at 140: the step before reached it, this one
    // would have entered it.
    EXPECT_LE(before + 16, 140);
    EXPECT_GT(before + 2 + 16, 140);
    const Hit hit = log.Of(kRunner, first)[0];
    EXPECT_EQ(hit.other, kRunnerWall);
    EXPECT_EQ(hit.x, before);
    EXPECT_EQ(log.At(first, kRunner).x, before - 2);
    for (int f = first + 1; f <= kLastFrame; ++f) EXPECT_TRUE(log.Of(kRunner, f).empty()) << f;
    EXPECT_EQ(log.At(kLastFrame, kRunner).x, before - 2 * (kLastFrame - first + 1));

    // The pusher keeps its speed: moving on meets the wall again, so it is put
    // back each step and meets the wall every step from then on.
    first = 0;
    for (int f = 1; f <= kLastFrame && !first; ++f)
        if (!log.Of(kPusher, f).empty()) first = f;
    ASSERT_GT(first, 1) << log.all;
    const double stop = log.At(first - 1, kPusher).x;
    for (int f = first; f <= kLastFrame; ++f) {
        SCOPED_TRACE(f);
        const std::vector<Hit> hits = log.Of(kPusher, f);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].other, kPusherWall);
        EXPECT_EQ(hits[0].x, stop);
        EXPECT_EQ(log.At(f, kPusher).x, stop);
    }
}

}  // namespace

// The fallers start at y 280 over a tile row at y 320: the plain tile is
// solid from y 328 (its lower half), the flipped one from y 320. Each stops
// with its 16-pixel box right on the solid pixels and stays there.
TEST_F(CollisionProbe, FallersRestOnATilemapsPreciseTiles) {
    for (const auto& [id, rest] : {std::pair{kFallerPlain, 312.0}, std::pair{kFallerFlipped, 304.0}}) {
        SCOPED_TRACE(id);
        const int reached = static_cast<int>(rest - 280.0);
        EXPECT_DOUBLE_EQ(s_log->At(reached - 1, id).y, rest - 1.0);
        for (int frame = reached; frame <= kLastFrame; ++frame) EXPECT_DOUBLE_EQ(s_log->At(frame, id).y, rest) << frame;
    }
}
