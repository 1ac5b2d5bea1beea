// Journeys: the game played as a player meets it, one readable input script
// per journey (tests/journeys/*.txt). Each run of a journey is one child
// `zentrik -headless` under the fixed clock, a fixed date, a connected
// network and the journey's own save area, from the splash unless the
// journey sets a start state. Lines starting "#>" hold what the runner does
// and checks; every other line is the input tool's script for the run.
//
//   #> env NAME=VALUE            an environment setting of the run
//   #> frames N                  the run lasts N frames
//   #> capture F,F,...           frames written as PNG
//   #> bus EVENT [FROM TO]       the bus told EVENT (in frames FROM..TO)
//   #> log TEXT                  the log holds TEXT
//   #> nolog TEXT                the log holds no TEXT
//   #> save MEMBER VALUE         save.dat's MEMBER is VALUE
//   #> file NAME                 the save area holds NAME
//   #> holds NAME TEXT           the save area's file NAME holds TEXT
//   #> record TEXT               save.dat is TEXT before the run (a set-up:
//                                a partial record, the rest initial values)
//   #> pixels F X0 Y0 X1 Y1 RRGGBB TOL MIN
//                                frame F has at least MIN pixels within TOL
//                                (per channel) of RRGGBB in [X0,X1)x[Y0,Y1)
//   #> nopixels F X0 Y0 X1 Y1 RRGGBB TOL
//                                frame F has none there (a gap that must
//                                stay clear between two texts)
//   #> damage cut|garbage        save.dat damaged after this run
//   #> run                       the game closed; a new run starts (same save)
//   #> again                     the game closed; a new run starts with this
//                                run's script, settings and checks (same save)
//   #> put NAME TEXT             the save area's file NAME holds the line TEXT
//                                before the run (each put adds a line; an env
//                                line reaches it as $ZENTRIK_SAVE_DIR/NAME)
//   #> quiet F0 F1               the WAV is silent from frame F0 to F1
//   #> loud F0 F1                the WAV is not quiet from frame F0 to F1
//   #> once TEXT                 the log holds TEXT exactly once
//   #> console F LINE            from frame F the debug console opened (a
//                                backquote) and LINE typed, a key every two
//                                frames, then Enter; the line the console
//                                offers (the run's last) is edited: its end
//                                past what the two share rubbed out first
//
// A run that opens the console (a console line, or the backquote pressed or
// typed in its script) starts with -debug, which the console needs to take
// keys.
//
// The audio goes to a WAV file, which paces the music (and all that keeps
// time with it) by the frame, so runs repeat exactly. Every run's log is
// scanned for what a player must not meet: a stand-in, a screen not there,
// an unhandled script error. With ZENTRIK_JOURNEY_OUT set
// the captures stay in OUT/<journey>/ (later runs in run2/, …), each run's
// beside its contact sheet (contact.png).
#include "BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct JourneyRun {
    std::string script;                  // the input tool's lines
    std::vector<std::string> env;        // NAME=VALUE
    int frames = 600;
    std::string capture;                 // "F,F,..."
    std::vector<std::string> checks;     // the "#>" check lines, in order
    std::string damage;                  // after the run
    std::string record;                  // save.dat before the run
    std::vector<std::pair<std::string, std::string>> puts;  // save-area files before the run
    std::string consoleLine;             // the console's last line, offered when it opens
    bool console = false;                // the run types into the console (started with -debug)
};

// A console line as the input tool's lines: one key every two frames from
// `frame` (a character's own key; a space is the space bar).
std::string ConsoleKeys(int frame, const std::string& offered, const std::string& line) {
    size_t shared = 0;
    while (shared < offered.size() && shared < line.size() && offered[shared] == line[shared]) ++shared;
    std::string keys = std::to_string(frame) + " type `\n";
    auto stroke = [&](const std::string& action) { keys += std::to_string(frame += 2) + " " + action + "\n"; };
    for (size_t i = shared; i < offered.size(); ++i) stroke("press backspace");
    for (size_t i = shared; i < line.size(); ++i)
        stroke(line[i] == ' ' ? "press space" : std::string("type ") + line[i]);
    stroke("press enter");
    return keys;
}

std::vector<JourneyRun> ParseJourney(const std::string& path) {
    std::ifstream in(path);
    std::vector<JourneyRun> runs(1);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#>", 0) != 0) {
            runs.back().script += line + "\n";
            static const std::regex backquote(R"(^\d+\s+\w+\s+(backquote|`)\s*$)");
            if (std::regex_search(line, backquote)) runs.back().console = true;
            continue;
        }
        std::istringstream words(line.substr(2));
        std::string verb;
        words >> verb;
        std::string rest;
        std::getline(words >> std::ws, rest);
        JourneyRun& run = runs.back();
        if (verb == "run") runs.emplace_back();
        else if (verb == "again") {
            JourneyRun next = run;  // a copy: the push may move the runs
            next.record.clear();
            next.damage.clear();
            next.puts.clear();
            runs.push_back(std::move(next));
        } else if (verb == "env") run.env.push_back(rest);
        else if (verb == "frames") run.frames = std::stoi(rest);
        else if (verb == "capture") run.capture = rest;
        else if (verb == "damage") run.damage = rest;
        else if (verb == "record") run.record = rest;
        else if (verb == "console") {
            std::istringstream parts(rest);
            int frame = 0;
            std::string line;
            parts >> frame;
            std::getline(parts >> std::ws, line);
            run.script += ConsoleKeys(frame, run.consoleLine, line);
            run.consoleLine = line;
            run.console = true;
        } else if (verb == "put") {
            run.puts.emplace_back(rest.substr(0, rest.find(' ')), rest.substr(rest.find(' ') + 1));
        } else run.checks.push_back(verb + " " + rest);
    }
    return runs;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A member of the one-line JSON record, as its text ("" when missing).
std::string Member(const std::string& record, const std::string& name) {
    const std::regex member("\"" + name + R"(\":(\"[^\"]*\"|[^,}\]]+))");
    std::smatch m;
    return std::regex_search(record, m, member) ? m[1].str() : "";
}

struct Image {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
};
bool ReadPng(const std::string& file, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return false;
    png.format = PNG_FORMAT_RGBA;
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    return png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
}

std::string FramePath(const std::string& folder, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", frame);
    return folder + "/" + name;
}

// The contact sheet: the captures a quarter size, four to a row, each with
// its frame number in 3x5 digits under it.
void WriteContactSheet(const std::string& folder, const std::vector<int>& frames) {
    static const char* kDigits[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                      "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                      "111101111101111", "111101111001111"};
    constexpr int kScale = 4, kColumns = 4, kDot = 3, kLabel = 5 * kDot + 8;
    std::vector<std::pair<int, Image>> shots;
    for (int f : frames) {
        Image image;
        if (ReadPng(FramePath(folder, f), image)) shots.emplace_back(f, std::move(image));
    }
    if (shots.empty()) return;
    const int cw = shots[0].second.width / kScale, ch = shots[0].second.height / kScale + kLabel;
    const int columns = std::min<int>(kColumns, static_cast<int>(shots.size()));
    const int rows = (static_cast<int>(shots.size()) + kColumns - 1) / kColumns;
    Image sheet;
    sheet.width = columns * cw;
    sheet.height = rows * ch;
    sheet.rgba.resize(static_cast<size_t>(sheet.width) * sheet.height * 4);
    for (size_t i = 0; i < sheet.rgba.size(); ++i) sheet.rgba[i] = i % 4 == 3 ? 255 : 32;  // dark grey, opaque
    auto put = [&](int x, int y, const uint8_t* c) {
        if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height) return;
        uint8_t* p = &sheet.rgba[(static_cast<size_t>(y) * sheet.width + x) * 4];
        p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    };
    for (size_t i = 0; i < shots.size(); ++i) {
        const int ox = static_cast<int>(i % kColumns) * cw, oy = static_cast<int>(i / kColumns) * ch;
        const Image& shot = shots[i].second;
        for (int y = 0; y < ch - kLabel; ++y)
            for (int x = 0; x < cw; ++x) {
                const int sx = std::min(x * kScale, shot.width - 1), sy = std::min(y * kScale, shot.height - 1);
                put(ox + x, oy + y, &shot.rgba[(static_cast<size_t>(sy) * shot.width + sx) * 4]);
            }
        const std::string number = std::to_string(shots[i].first);
        static const uint8_t kWhite[3] = {255, 255, 255};
        for (size_t d = 0; d < number.size(); ++d)
            for (int cell = 0; cell < 15; ++cell)
                if (kDigits[number[d] - '0'][cell] == '1')
                    for (int dy = 0; dy < kDot; ++dy)
                        for (int dx = 0; dx < kDot; ++dx)
                            put(ox + 4 + static_cast<int>(d) * 4 * kDot + (cell % 3) * kDot + dx,
                                oy + ch - kLabel + 4 + (cell / 3) * kDot + dy, kWhite);
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(sheet.width);
    png.height = static_cast<png_uint_32>(sheet.height);
    png.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&png, (folder + "/contact.png").c_str(), 0, sheet.rgba.data(), 0, nullptr);
}

std::vector<int> ParseFrames(const std::string& list) {
    std::vector<int> frames;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) frames.push_back(std::stoi(item));
    return frames;
}

// save.dat damaged between runs: cut short or garbage.
void Damage(const std::string& save, const std::string& how) {
    const std::string path = save + "/save.dat";
    std::string text = ReadFile(path);
    if (how == "cut") text = text.substr(0, text.size() / 2);
    else if (how == "garbage") text = std::string("\x89\x01garbage\xff\x00 not a record", 24);
    else ADD_FAILURE() << "unknown damage " << how;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The sound written from frame `from` to `to`: the peak and the root mean
// square of the file device's float WAV, which holds 1/60 s of samples a
// frame. False when the file or the span is missing.
bool Loudness(const std::string& wav, int from, int to, double& peak, double& rms) {
    const std::string bytes = ReadFile(wav);
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0) return false;
    const size_t channels = static_cast<uint8_t>(bytes[22]), rate = u32(24), perFrame = rate / 60 * channels;
    const size_t count = std::min<size_t>(u32(40), bytes.size() - 44) / 4;
    const size_t first = static_cast<size_t>(from) * perFrame, last = static_cast<size_t>(to) * perFrame;
    if (from < 0 || first >= last || last > count) return false;
    double sum = 0;
    peak = 0;
    for (size_t i = first; i < last; ++i) {
        float sample;
        std::memcpy(&sample, bytes.data() + 44 + i * 4, 4);
        peak = std::max(peak, static_cast<double>(std::fabs(sample)));
        sum += static_cast<double>(sample) * sample;
    }
    rms = std::sqrt(sum / static_cast<double>(last - first));
    return true;
}

// What a player must not meet, in any run's log.
const char* const kMustNotMeet[] = {"stands in", "no screen named", "unhandled exception", "########"};

// Seconds a run may take before it is taken for hung (the journeys' CTest shards allow 2400).
constexpr int kRunGuardSeconds = 1200;

class Journeys : public ::testing::TestWithParam<std::string> {};

TEST_P(Journeys, PlayThrough) {
    const std::string name = GetParam();
    const std::vector<JourneyRun> runs = ParseJourney(std::string(ZENTRIK_JOURNEY_DIR) + "/" + name + ".txt");
    testsupport::TempDir dir("zentrik_journey");
    const char* keep = std::getenv("ZENTRIK_JOURNEY_OUT");
    const std::string out = keep ? std::string(keep) + "/" + name : dir.String();
    if (keep) fs::remove_all(out);
    const std::string save = out + "/save";
    fs::create_directories(save);
    for (size_t r = 0; r < runs.size(); ++r) {
        const JourneyRun& run = runs[r];
        SCOPED_TRACE(name + " run " + std::to_string(r + 1));
        const std::string tag = out + "/run" + std::to_string(r + 1);
        std::ofstream(tag + ".txt") << run.script << run.frames << " end\n";
        ASSERT_EQ(std::system((std::string(ZENTRIK_INPUT_TOOL) + " " + tag + ".txt -o " + tag + ".rec > " + tag +
                               ".input.log 2>&1")
                                  .c_str()),
                  0)
            << ReadFile(tag + ".input.log");
        if (!run.record.empty()) std::ofstream(save + "/save.dat", std::ios::binary | std::ios::trunc) << run.record;
        for (size_t p = 0; p < run.puts.size(); ++p) {
            const auto& [file, text] = run.puts[p];
            const bool first =
                std::none_of(run.puts.begin(), run.puts.begin() + p, [&](auto& q) { return q.first == file; });
            fs::create_directories(fs::path(save + "/" + file).parent_path());
            std::ofstream(save + "/" + file, first ? std::ios::trunc : std::ios::app) << text << "\n";
        }
        const std::string frames = r == 0 ? out : tag;  // later runs' captures in folders of their own
        fs::create_directories(frames);
        std::string command = "ZENTRIK_FIXED_CLOCK=1 ZENTRIK_BUS_LOG=1 ZENTRIK_DATE=2026-03-14T10:00:00 "
                              "ZENTRIK_NETWORK=connected ZENTRIK_AUDIO_DEVICE=file:" + tag + ".wav ZENTRIK_SAVE_DIR=" +
                              save + " ZENTRIK_CAPTURE_DIR=" + frames + " ZENTRIK_MAX_FRAMES=" + std::to_string(run.frames);
        if (!run.capture.empty()) command += " ZENTRIK_CAPTURE_FRAMES=" + run.capture;
        for (const std::string& e : run.env) command += " " + e;
        // The guard only stops a hung run: the run is paced by its fixed clock, not by the wall
        // clock, so a machine under load makes it slower but no different. Its bound is wide
        // because a sanitized run on a share of a busy core takes minutes.
        command += std::string(" timeout -k 5 ") + std::to_string(kRunGuardSeconds) + " " + ZENTRIK_EXECUTABLE +
                   " -headless" + (run.console ? " -debug" : "") + " -playback " + tag + ".rec > " + tag + ".log 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 124)
            << "the run was stopped by its " << kRunGuardSeconds << " s guard before its last frame";
        {
            // The start of the log names the run; its end shows where a failed run stopped.
            const std::string text = ReadFile(tag + ".log");
            const std::string shown =
                text.size() <= 4000 ? text : text.substr(0, 2000) + "\n[...]\n" + text.substr(text.size() - 2000);
            EXPECT_EQ(status, 0) << shown;
        }
        const std::string log = ReadFile(tag + ".log");
        for (const char* bad : kMustNotMeet)
            EXPECT_EQ(log.find(bad), std::string::npos) << "the log shows \"" << bad << "\"";
        std::vector<std::pair<int, int>> bus;
        const std::regex busLine(R"(bus: frame (\d+) event (-?\d+))");
        for (std::sregex_iterator it(log.begin(), log.end(), busLine), end; it != end; ++it)
            bus.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
        const std::string record = ReadFile(save + "/save.dat");
        for (const std::string& check : run.checks) {
            SCOPED_TRACE(check);
            std::istringstream words(check);
            std::string verb;
            words >> verb;
            std::string rest;
            std::getline(words >> std::ws, rest);
            if (verb == "bus") {
                int event = 0, from = 0, to = run.frames;
                std::istringstream(rest) >> event >> from >> to;
                if (!std::any_of(bus.begin(), bus.end(),
                                 [&](auto b) { return b.second == event && b.first >= from && b.first <= to; })) {
                    // The run's events around the span, and every frame that had this event, to see
                    // whether the run went another way or only late.
                    std::ostringstream seen;
                    for (const auto& [frame, e] : bus)
                        if (e == event || (frame >= from - 120 && frame <= to + 120)) seen << " " << frame << ":" << e;
                    ADD_FAILURE() << "no bus event " << event << " in frames " << from << ".." << to
                                  << "; frame:event seen near it and of it:" << seen.str();
                }
            } else if (verb == "log") {
                EXPECT_NE(log.find(rest), std::string::npos) << "the log lacks \"" << rest << "\"";
            } else if (verb == "nolog") {
                EXPECT_EQ(log.find(rest), std::string::npos) << "the log shows \"" << rest << "\"";
            } else if (verb == "save") {
                std::string member, value;
                std::istringstream(rest) >> member >> value;
                EXPECT_EQ(Member(record, member), value) << record.substr(0, 2000);
            } else if (verb == "file") {
                EXPECT_TRUE(fs::exists(save + "/" + rest)) << rest;
            } else if (verb == "holds") {
                const size_t space = rest.find(' ');
                const std::string file = rest.substr(0, space), text = rest.substr(space + 1);
                const std::string held = ReadFile(save + "/" + file);
                EXPECT_NE(held.find(text), std::string::npos) << file << " lacks \"" << text << "\": " << held.substr(0, 2000);
            } else if (verb == "pixels" || verb == "nopixels") {
                int frame, x0, y0, x1, y1, tol, min = 0;
                std::string hex;
                std::istringstream(rest) >> frame >> x0 >> y0 >> x1 >> y1 >> hex >> tol >> min;
                const long rgb = std::stol(hex, nullptr, 16);
                const int want[3] = {static_cast<int>(rgb >> 16 & 255), static_cast<int>(rgb >> 8 & 255),
                                     static_cast<int>(rgb & 255)};
                Image image;
                ASSERT_TRUE(ReadPng(FramePath(frames, frame), image)) << "frame " << frame << " not captured";
                int n = 0;
                for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
                    for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
                        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
                        n += std::abs(p[0] - want[0]) <= tol && std::abs(p[1] - want[1]) <= tol &&
                             std::abs(p[2] - want[2]) <= tol;
                    }
                if (verb == "pixels") EXPECT_GE(n, min) << "pixels of " << hex << " in frame " << frame;
                else EXPECT_EQ(n, 0) << "pixels of " << hex << " in frame " << frame << " in the clear band " << rest;
            } else if (verb == "quiet" || verb == "loud") {
                int from = 0, to = 0;
                std::istringstream(rest) >> from >> to;
                double peak = 0, rms = 0;
                ASSERT_TRUE(Loudness(tag + ".wav", from, to, peak, rms)) << "no sound written for frames " << rest;
                if (verb == "quiet") EXPECT_LT(peak, 1e-4) << "sound in frames " << rest;
                else EXPECT_GT(rms, 0.02) << "silence in frames " << rest;
            } else if (verb == "once") {
                const size_t at = log.find(rest);
                EXPECT_NE(at, std::string::npos) << "the log lacks \"" << rest << "\"";
                EXPECT_EQ(log.find(rest, at + 1), std::string::npos) << "the log holds \"" << rest << "\" twice";
            } else {
                ADD_FAILURE() << "unknown check";
            }
        }
        if (keep) WriteContactSheet(frames, ParseFrames(run.capture));
        if (!run.damage.empty()) Damage(save, run.damage);
    }
}

std::vector<std::string> JourneyNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ZENTRIK_JOURNEY_DIR))
        if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Journeys, Journeys, ::testing::ValuesIn(JourneyNames()),
                         [](const auto& info) {
                             std::string id = info.param;
                             std::replace(id.begin(), id.end(), '-', '_');
                             return id;
                         });

}  // namespace
