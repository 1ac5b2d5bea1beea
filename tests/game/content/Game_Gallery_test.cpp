// The gallery run headless (zentrik_probe_pack --gallery, then zentrik_probes):
// its captured frames show room 1's arena over background row 0's scenery,
// character 0 idling on the floor and the catalogue blades spinning, each
// texel three pixels wide as the game's view shows them; the scenery turns to
// its sudden-death look later; and the round music it plays reaches the file
// device with its kicks on the 130 BPM grid.
#include "BuildPaths.h"
#include "Game_Content.h"
#include "Pack_Content.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The gallery's layout (tests/probes/Probe_Gallery.cpp): the play area's
// origin at (20, 26) of the view, shown three times enlarged.
constexpr int32_t kPanelX = 20, kPanelY = 26, kScale = 3;
constexpr int32_t kCharacterX = 70, kFloorY = 190;
constexpr int32_t kBlades[] = {456, 201, 185, 518, 27, 410, 198, 383, 409, 195};
constexpr int32_t kScenery = 52, kSceneryOfSuddenDeath = 53, kIdle = 219;
constexpr int32_t kBladeRadius = 11;
// The captured frames: two neighbours early on, one after the scenery changed.
constexpr int32_t kEarly = 30, kNext = 31, kLate = 200;
// The run ends 4 s of music after the round music starts (however long its
// group took to load), or at the frame cap.
constexpr int32_t kMusicSteps = 240, kFrames = 3000;

struct Capture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // 0xAABBGGRR, as the engine stores pixels; 0 outside.
    uint32_t At(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= static_cast<int32_t>(width) || y >= static_cast<int32_t>(height)) return 0;
        uint32_t v;
        std::memcpy(&v, &rgba[(static_cast<size_t>(y) * width + x) * 4], 4);
        return v;
    }
    // The pixel at the middle of a room texel's square.
    uint32_t Texel(int32_t rx, int32_t ry) const { return At((rx + kPanelX) * kScale + 1, (ry + kPanelY) * kScale + 1); }
};

uint32_t Colour(const Pack::Image& image, int32_t x, int32_t y) {
    const uint8_t* p = image.At(x, y);
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

const Pack::Entry<Pack::SpriteProps>* SpriteOf(const Pack::Content& content, int32_t index) {
    for (const auto& sprite : content.sprites)
        if (sprite.index == index) return &sprite;
    return nullptr;
}

Pack::Image Paint(const Pack::Entry<Pack::SpriteProps>& sprite, int32_t frame) {
    Pack::Image image(sprite.props.width, sprite.props.height);
    if (sprite.props.paint) sprite.props.paint(image, frame);
    return image;
}

// Room texels the blades or the character cover.
bool Covered(int32_t x, int32_t y) {
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t cx = 20 + (i % 5) * 25, cy = 40 + (i / 5) * 30;
        if (std::abs(x - cx) <= kBladeRadius && std::abs(y - cy) <= kBladeRadius) return true;
    }
    return std::abs(x - kCharacterX) <= 10 && y >= kFloorY - 20 && y < kFloorY;
}

class GalleryRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new testsupport::TempDir("zentrik_gallery");
        const fs::path dir = s_dir->Path();
        fs::create_directories(dir / "games");
        fs::create_directories(dir / "frames");
        const std::string game = (dir / "games" / "game.ios").string();
        s_packed = std::system((std::string(ZENTRIK_PROBE_PACK_TOOL) + " --gallery -o " + game + " > " +
                                (dir / "pack.log").string() + " 2>&1")
                                   .c_str()) == 0;
        if (!s_packed) return;
        const std::string frames = std::to_string(kEarly) + "," + std::to_string(kNext) + "," + std::to_string(kLate);
        const std::string command = "ZENTRIK_FIXED_CLOCK=1 ZENTRIK_MAX_FRAMES=" + std::to_string(kFrames) +
                                    " GALLERY_MUSIC_STEPS=" + std::to_string(kMusicSteps) +
                                    " ZENTRIK_SAVE_DIR=" + (dir / "save").string() +
                                    " ZENTRIK_CAPTURE_DIR=" + (dir / "frames").string() +
                                    " ZENTRIK_CAPTURE_FRAMES=" + frames + " ZENTRIK_AUDIO_DEVICE=file:" +
                                    (dir / "out.wav").string() + " timeout -k 5 300 " + ZENTRIK_PROBE_EXECUTABLE +
                                    " -headless -game " + game + " > " + (dir / "log").string() + " 2>&1";
        s_ran = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_packed) << "the gallery did not pack; see " << (s_dir->Path() / "pack.log");
        ASSERT_TRUE(s_ran) << "the gallery run failed";
    }
    static bool Read(int32_t frame, Capture* capture) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", frame);
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&png, (s_dir->Path() / "frames" / name).c_str())) return false;
        png.format = PNG_FORMAT_RGBA;
        capture->width = png.width;
        capture->height = png.height;
        capture->rgba.resize(PNG_IMAGE_SIZE(png));
        return png_image_finish_read(&png, nullptr, capture->rgba.data(), 0, nullptr) != 0;
    }

    static testsupport::TempDir* s_dir;
    static bool s_packed, s_ran;
};
testsupport::TempDir* GalleryRun::s_dir = nullptr;
bool GalleryRun::s_packed = false;
bool GalleryRun::s_ran = false;

// Every texel of the scenery (near over far) that nothing else covers shows
// in its colour at its place.
void ExpectScenery(const Pack::Content& content, int32_t index, const Capture& capture) {
    const auto* sprite = SpriteOf(content, index);
    ASSERT_NE(sprite, nullptr) << "sprite " << index;
    const Pack::Image near = Paint(*sprite, 0), far = Paint(*sprite, std::min(1, sprite->props.frames - 1));
    int32_t wrong = 0, checked = 0;
    for (int32_t ty = 0; ty < near.height; ++ty) {
        for (int32_t tx = 0; tx < near.width; ++tx) {
            const uint32_t top = Colour(near, tx, ty), under = Colour(far, tx, ty);
            const uint32_t expected = top >> 24 == 255 ? top : (top >> 24 == 0 && under >> 24 == 255 ? under : 0);
            const int32_t rx = tx - sprite->props.xorigin, ry = kFloorY - sprite->props.yorigin + ty;
            if (expected == 0 || rx < 0 || rx >= 140 || ry >= kFloorY || Covered(rx, ry)) continue;
            ++checked;
            if (capture.Texel(rx, ry) != expected) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << checked << " texels of sprite " << index;
}

TEST_F(GalleryRun, TheSceneryOfBackgroundRowZeroAndItsSuddenDeathLookShow) {
    const Pack::Content content = Game_Content();
    Capture early, late;
    ASSERT_TRUE(Read(kEarly, &early));
    ASSERT_TRUE(Read(kLate, &late));
    EXPECT_EQ(early.width, 540u);
    EXPECT_EQ(early.height, 960u);
    ExpectScenery(content, kScenery, early);
    ExpectScenery(content, kSceneryOfSuddenDeath, late);
}

TEST_F(GalleryRun, RoomOnesWallsAndCharacterZeroIdlingShow) {
    const Pack::Content content = Game_Content();
    Capture capture;
    ASSERT_TRUE(Read(kEarly, &capture));
    // The walls room 1 places, each cell's middle texel at its place.
    for (const auto& room : content.rooms) {
        if (room.index != 1) continue;
        for (const Pack::LayerProps& layer : room.props.layers) {
            for (const Pack::Placed& placed : layer.instances) {
                const auto object = std::find_if(content.objects.begin(), content.objects.end(),
                                                 [&](const auto& o) { return o.index == placed.object.index; });
                if (object == content.objects.end() || object->name != "o_Wall") continue;
                const auto* sprite = SpriteOf(content, object->props.sprite.index);
                ASSERT_NE(sprite, nullptr);
                const Pack::Image cell = Paint(*sprite, 0);
                const uint32_t middle = Colour(cell, cell.width / 2, cell.height / 2);
                const int32_t rx = placed.x + static_cast<int32_t>((cell.width / 2 - sprite->props.xorigin) * placed.xscale);
                const int32_t ry = placed.y + static_cast<int32_t>((cell.height / 2 - sprite->props.yorigin) * placed.yscale);
                if (middle >> 24 != 255 || ry + kPanelY < 0 || Covered(rx, ry)) continue;
                EXPECT_EQ(capture.Texel(rx, ry), middle) << "the wall at " << placed.x << ", " << placed.y;
            }
        }
    }
    // Some idle frame of character 0 shows whole on the floor's middle.
    const auto* idle = SpriteOf(content, kIdle);
    ASSERT_NE(idle, nullptr);
    int32_t best = -1;
    for (int32_t frame = 0; frame < idle->props.frames && best < 0; ++frame) {
        const Pack::Image image = Paint(*idle, frame);
        bool all = true;
        for (int32_t ty = 0; ty < image.height && all; ++ty)
            for (int32_t tx = 0; tx < image.width && all; ++tx)
                if (Colour(image, tx, ty) >> 24 == 255)
                    all = capture.Texel(kCharacterX - idle->props.xorigin + tx, kFloorY - idle->props.yorigin + ty) ==
                          Colour(image, tx, ty);
        if (all) best = frame;
    }
    EXPECT_GE(best, 0) << "no idle frame of sprite " << kIdle << " shows at the floor's middle";
}

TEST_F(GalleryRun, TheBladesShowInTheirColoursAndSpin) {
    const Pack::Content content = Game_Content();
    Capture first, next;
    ASSERT_TRUE(Read(kEarly, &first));
    ASSERT_TRUE(Read(kNext, &next));
    bool spun = false, any = false;
    for (int32_t i = 0; i < 10; ++i) {
        const auto* sprite = SpriteOf(content, kBlades[i]);
        ASSERT_NE(sprite, nullptr) << kBlades[i];
        const Pack::Image blade = Paint(*sprite, 0);
        std::set<uint32_t> colours;
        int32_t opaque = 0;
        for (int32_t y = 0; y < blade.height; ++y)
            for (int32_t x = 0; x < blade.width; ++x)
                if (Colour(blade, x, y) >> 24 == 255) {
                    colours.insert(Colour(blade, x, y));
                    ++opaque;
                }
        if (opaque == 0) continue;
        any = true;
        const int32_t cx = (20 + (i % 5) * 25 + kPanelX) * kScale, cy = (40 + (i / 5) * 30 + kPanelY) * kScale;
        int32_t shown = 0;
        for (int32_t y = cy - kBladeRadius * kScale; y <= cy + kBladeRadius * kScale; ++y) {
            for (int32_t x = cx - kBladeRadius * kScale; x <= cx + kBladeRadius * kScale; ++x) {
                shown += colours.count(first.At(x, y)) ? 1 : 0;
                spun = spun || first.At(x, y) != next.At(x, y);
            }
        }
        // Turned, a texel's square keeps its area; its edges may lose a little.
        EXPECT_GE(shown, opaque * kScale * kScale * 8 / 10) << "blade " << kBlades[i];
    }
    if (any) { EXPECT_TRUE(spun) << "no blade turned from one frame to the next"; }
}

// The left channel of the file device's WAV (32-bit float).
std::vector<float> ReadLeft(const fs::path& path, uint32_t* rate) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text(bytes.begin(), bytes.end());
    const size_t fmt = text.find("fmt "), data = text.find("data");
    std::vector<float> left;
    if (fmt == std::string::npos || data == std::string::npos) return left;
    uint16_t channels;
    std::memcpy(&channels, &bytes[fmt + 10], 2);
    std::memcpy(rate, &bytes[fmt + 12], 4);
    for (size_t at = data + 8; at + 4 * channels <= bytes.size(); at += 4 * channels) {
        float sample;
        std::memcpy(&sample, &bytes[at], 4);
        left.push_back(sample);
    }
    return left;
}

TEST_F(GalleryRun, TheRoundMusicKicksOnThe130BpmGrid) {
    const Pack::Content content = Game_Content();
    if (std::none_of(content.sounds.begin(), content.sounds.end(), [](const auto& s) { return s.index == 0; }))
        GTEST_SKIP() << "the content has no round music yet";
    uint32_t rate = 0;
    const std::vector<float> left = ReadLeft(s_dir->Path() / "out.wav", &rate);
    ASSERT_GT(rate, 0u);
    // The level in 1 ms hops.
    const size_t hop = rate / 1000;
    std::vector<double> level;
    for (size_t start = 0; start + hop <= left.size(); start += hop) {
        double sum = 0.0;
        for (size_t i = start; i < start + hop; ++i) sum += static_cast<double>(left[i]) * left[i];
        level.push_back(std::sqrt(sum / static_cast<double>(hop)));
    }
    size_t first = 0;
    while (first < level.size() && level[first] < 1e-3) ++first;
    ASSERT_LT(first, level.size()) << "the output is silent";
    // A kick: the first hop within 30 ms of t that reaches half the loudest
    // level there and is twice the level 3 ms before it.
    auto onset = [&](double t) {
        const size_t from = static_cast<size_t>(std::max(0.0, t - 30.0)), to = std::min(level.size(), static_cast<size_t>(t + 30.0));
        const double peak = *std::max_element(level.begin() + from, level.begin() + to);
        for (size_t h = from; h < to; ++h)
            if (level[h] >= 0.5 * peak && (h < 3 || level[h - 3] < 0.5 * level[h])) return static_cast<double>(h);
        return -1000.0;
    };
    // Every kick lands a whole number of beats after the first, within 5 ms.
    const double beat = 60000.0 / 130.0;  // ms
    const double kick = onset(static_cast<double>(first) + 10.0);
    const size_t beats = static_cast<size_t>((static_cast<double>(level.size()) - kick - 30.0) / beat);
    ASSERT_GE(beats, 6u);
    for (size_t k = 1; k <= beats; ++k) EXPECT_NEAR(onset(kick + k * beat), kick + k * beat, 5.0) << "beat " << k;
}

}  // namespace
