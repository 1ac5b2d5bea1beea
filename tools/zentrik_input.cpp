// zentrik-input: turns a short text script of timed keys, device-0 touches
// and drags (by frame number) into a `-playback` file. The script's input is
// fed frame by frame through the runtime's own input state and recorded as
// the runner records a live session, so a playback of the file is what a
// player doing the same would have produced. The playback frame has no
// place for gamepad buttons, so a script has none either.
#include "IO/IO_Main.h"
#include "IO/IO_MainRecord.h"
#include "IO/IO_Touch.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Run/Run_PlatformReport.h"
#include "Run/Run_StartUp.h"
#include "Timing.h"

#include <atomic>
#include <cctype>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

void PrintHelp() {
    std::printf(
        "Usage: zentrik-input [options] SCRIPT\n"
        "Writes the -playback file of an input script.\n\n"
        "Options:\n"
        "  -o, --output FILE   the playback file to write (default: SCRIPT with .rec)\n"
        "  --help              show this text and exit\n\n"
        "Script: one action a line, FRAME ACTION [ARGUMENTS]; frames count from 0 at\n"
        "60 frames a second; '#' starts a comment.\n"
        "  end                      the file ends before this frame (default: two after the last action)\n"
        "  key NAME down|up         a key: A..Z, 0..9, space, enter, escape, backspace, tab,\n"
        "                           left, right, up, down, shift, control, alt, backquote (`),\n"
        "                           or a key code\n"
        "  press NAME               the key down in this frame, up in the next\n"
        "  type TEXT                each character a key stroke (punctuation on its US keyboard\n"
        "                           key; characters without a key, such as '~', are typed\n"
        "                           with no key going down)\n"
        "  touch X Y                device 0 touches the window pixel (X, Y)\n"
        "  move X Y                 the touch moves\n"
        "  release                  the touch ends\n"
        "  tap X Y                  a touch here, released in the next frame\n"
        "  drag X1 Y1 X2 Y2 N       a touch at (X1, Y1) moved evenly to (X2, Y2) over N frames,\n"
        "                           released in the frame after\n"
        "Gamepad buttons have no place in a playback frame.\n");
}

// A sixtieth of a second, rounded to whole microseconds.
constexpr int64_t kFrameMicros = 16667;
// Every touch uses this one id, so there can be only one at a time; Parse checks that.
constexpr int64_t kTouchId = 1;
constexpr int32_t kMaxFrames = 1000000;

// One input change at the start of a frame.
struct Change {
    // Key kinds use key and character, Touch and Move use x and y, and Release uses neither. The
    // line is kept so that the touch check at the end of Parse can still name it.
    enum Kind { KeyDown, KeyUp, Touch, Move, Release } kind;
    int32_t key = 0;
    uint32_t character = 0;
    int32_t x = 0, y = 0;
    int line = 0;
};

struct Script {
    // The map sorts by frame, so the script's lines may come in any frame order. Changes within
    // one frame keep the order in which they were added.
    std::map<int32_t, std::vector<Change>> frames;
    // -1 means that the script has no 'end' line.
    int32_t end = -1;
    // The highest frame with a change, or -1 when there is none.
    int32_t last = -1;
};

// Thrown by Parse and caught in main, which prints it with the script's name.
struct ScriptError {
    int line;
    std::string message;
};

// A key name: its code and the character it types.
bool KeyOf(const std::string& name, int32_t* key, uint32_t* character) {
    *character = 0;
    // The forms are tried from single characters to numbers, and the order decides what a digit
    // means: "8" is the 8 key (code 56), not code 8. Upper and lower case letters give the same
    // key and the lower case character; 'type' puts the capital back itself. On false the key is
    // left alone and the character is 0.
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
        *key = std::toupper(static_cast<unsigned char>(name[0]));
        *character = static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(name[0])));
        return true;
    }
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) {
        *key = name[0];
        *character = static_cast<uint32_t>(name[0]);
        return true;
    }
    // The punctuation keys of a US keyboard, each typing its character (the
    // shifted ones with the same key).
    static const std::string kPunctuation[] = {"-_", "=+", ",<", ".>", "/?", ";:", "'\"", "[{", "]}", "\\|"};
    // Runs parallel to kPunctuation: '_' is found in entry 0 and gets key 189 with '_' as its
    // character. Both arrays must keep the same length and order.
    static const int32_t kPunctuationKeys[] = {189, 187, 188, 190, 191, 186, 222, 219, 221, 220};
    if (name.size() == 1)
        for (size_t i = 0; i < std::size(kPunctuation); ++i)
            if (kPunctuation[i].find(name[0]) != std::string::npos) {
                *key = kPunctuationKeys[i];
                *character = static_cast<unsigned char>(name[0]);
                return true;
            }
    // A character of 0 marks a key that types nothing here, such as enter or the arrows.
    static const std::map<std::string, std::pair<int32_t, uint32_t>> kNamed = {
        {"space", {32, ' '}}, {"enter", {13, 0}},  {"escape", {27, 0}}, {"backspace", {8, 0}},
        {"tab", {9, 9}},      {"left", {37, 0}},   {"up", {38, 0}},     {"right", {39, 0}},
        {"down", {40, 0}},    {"shift", {160, 0}}, {"control", {162, 0}}, {"alt", {164, 0}},
        {"backquote", {192, '`'}}, {"`", {192, '`'}},
    };
    if (auto it = kNamed.find(name); it != kNamed.end()) {
        *key = it->second.first;
        *character = it->second.second;
        return true;
    }
    char* end = nullptr;
    const long code = std::strtol(name.c_str(), &end, 10);
    // The whole name has to be a number, so "12x" is refused. A key given by code keeps the
    // character 0: "65" presses the A key without typing an 'a'.
    if (!name.empty() && *end == '\0' && code >= 1 && code <= 255) {
        *key = static_cast<int32_t>(code);
        return true;
    }
    return false;
}

bool ReadInt(std::istringstream& in, int32_t* value) {
    long v = 0;
    // The limit keeps the difference of two coordinates well within 32 bits, which the drag
    // arithmetic relies on. On failure the value is not changed.
    if (!(in >> v) || v < -1000000 || v > 1000000) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

void Add(Script* s, int32_t frame, Change change) {
    s->frames[frame].push_back(change);
    if (frame > s->last) s->last = frame;
}

// Reads the script; throws ScriptError for a line it cannot use.
Script Parse(std::istream& text) {
    Script s;
    std::string raw;
    int line = 0;
    while (std::getline(text, raw)) {
        ++line;
        // Without a '#' the whole line is kept. The cut comes before the action is known, so the
        // text of 'type' ends at a '#' as well.
        const size_t hash = raw.find('#');
        std::string body = raw.substr(0, hash);
        std::istringstream in(body);
        int32_t frame = 0;
        std::string action;
        // Skips lines that are empty or hold only blanks or a comment. They have been counted
        // already, so the line numbers in messages stay right.
        if (!(in >> std::ws) || in.eof()) continue;
        if (!ReadInt(in, &frame) || frame < 0 || frame >= kMaxFrames)
            throw ScriptError{line, "a line starts with its frame number (0 to 999999)"};
        if (!(in >> action)) throw ScriptError{line, "the frame number has no action after it"};
        // Only builds the error; the caller throws it.
        auto fail = [line](const std::string& message) { return ScriptError{line, message}; };
        Change c{};
        c.line = line;
        if (action == "end") {
            // Isn't added as a change, so it doesn't move the last frame. A later 'end' line
            // replaces an earlier one.
            s.end = frame;
        } else if (action == "key" || action == "press") {
            std::string name, direction;
            if (!(in >> name) || !KeyOf(name, &c.key, &c.character)) throw fail("unknown key '" + name + "'");
            if (action == "key") {
                if (!(in >> direction) || (direction != "down" && direction != "up"))
                    throw fail("a key goes 'down' or 'up'");
                c.kind = direction == "down" ? Change::KeyDown : Change::KeyUp;
                Add(&s, frame, c);
            } else {
                // One Change serves for both halves: Add takes a copy, then the kind is switched.
                // "10 press a" goes down in frame 10 and up in frame 11.
                c.kind = Change::KeyDown;
                Add(&s, frame, c);
                c.kind = Change::KeyUp;
                Add(&s, frame + 1, c);
            }
        } else if (action == "type") {
            std::string rest;
            // Takes the rest of the line with its inner and trailing blanks; only the blanks
            // before the text are skipped.
            std::getline(in >> std::ws, rest);
            if (rest.empty()) throw fail("'type' needs text");
            for (char ch : rest) {
                Change k{};
                k.line = line;
                const std::string one(1, ch);
                // A blank can't be looked up as a one-character name, so it goes by "space".
                if (!(ch == ' ' ? KeyOf("space", &k.key, &k.character) : KeyOf(one, &k.key, &k.character))) {
                    k.key = 0;  // a character without a key: a codeless stroke
                    k.character = static_cast<unsigned char>(ch);
                }
                // KeyOf gives letters in lower case. For 'A' the key stays 65 and the character
                // becomes 'A' again; no shift key is pressed for it.
                if (std::isupper(static_cast<unsigned char>(ch))) k.character = static_cast<unsigned char>(ch);
                k.kind = Change::KeyDown;
                // Down and up are both put in the line's own frame, so the whole text arrives in
                // one frame: "hi" is h down, h up, i down, i up. The up between two strokes keeps
                // a doubled letter as two strokes.
                Add(&s, frame, k);
                k.kind = Change::KeyUp;
                Add(&s, frame, k);
            }
        } else if (action == "touch" || action == "move" || action == "tap") {
            if (!ReadInt(in, &c.x) || !ReadInt(in, &c.y)) throw fail("'" + action + "' needs X and Y");
            c.kind = action == "move" ? Change::Move : Change::Touch;
            Add(&s, frame, c);
            if (action == "tap") {
                c.kind = Change::Release;
                Add(&s, frame + 1, c);
            }
        } else if (action == "release") {
            c.kind = Change::Release;
            Add(&s, frame, c);
        } else if (action == "drag") {
            int32_t x1, y1, x2, y2, n;
            if (!ReadInt(in, &x1) || !ReadInt(in, &y1) || !ReadInt(in, &x2) || !ReadInt(in, &y2) || !ReadInt(in, &n) ||
                n < 1)
                throw fail("'drag' needs X1 Y1 X2 Y2 and a number of frames of at least 1");
            c.kind = Change::Touch;
            c.x = x1;
            c.y = y1;
            Add(&s, frame, c);
            for (int32_t i = 1; i <= n; ++i) {
                c.kind = Change::Move;
                // Each position is worked out from the start point, so rounding doesn't add up,
                // and the last step lands exactly on the target. From 0 to 10 over 4 frames, x
                // goes 2, 5, 7, 10 in the four frames after the touch, and the release comes in
                // the fifth. The product can pass 32 bits, hence the 64-bit type.
                c.x = x1 + static_cast<int32_t>(static_cast<int64_t>(x2 - x1) * i / n);
                c.y = y1 + static_cast<int32_t>(static_cast<int64_t>(y2 - y1) * i / n);
                Add(&s, frame + i, c);
            }
            c.kind = Change::Release;
            Add(&s, frame + n + 1, c);
        } else {
            throw fail("unknown action '" + action + "'");
        }
        std::string extra;
        // 'type' has already taken all of its line, so it is left out of this check.
        if (action != "type" && (in >> extra)) throw fail("unexpected '" + extra + "' at the end of the line");
    }
    // The touches must follow each other: touch, moves, release.
    bool touching = false;
    // Can only run once all lines are read, as they may be out of frame order. It walks the
    // changes in the order Write plays them. A touch that is still down at the end is accepted.
    for (const auto& [frame, changes] : s.frames) {
        for (const Change& c : changes) {
            if (c.kind == Change::Touch && touching) throw ScriptError{c.line, "a touch while the last one is down"};
            if ((c.kind == Change::Move || c.kind == Change::Release) && !touching)
                throw ScriptError{c.line, "a move or release without a touch down"};
            if (c.kind == Change::Touch) touching = true;
            if (c.kind == Change::Release) touching = false;
        }
    }
    return s;
}

// The time handed to the runtime, in microseconds. Write moves it on by one frame at a time, so
// recorded times follow from frame numbers and not from how fast the tool runs.
std::atomic<int64_t> s_now{0};
int64_t ScriptClock() { return s_now.load(); }

// Feeds the script through the input state, one input update a frame,
// recording each into the file.
bool Write(const Script& s, const std::string& path) {
    const std::string temporary = path + ".tmp";
    // The quotes keep a path with blanks together as one argument.
    const std::string line = "-record \"" + temporary + "\"";
    Runner_ParseCommandLine(line.c_str());
    Timing_SetClock(&ScriptClock);
    IO_Init();
    Touch_Reset();
    IO_State.doubleClickEnabled = true;
    // An 'end' frame is itself left out: "10 end" gives frames 0 to 9, and changes from frame 10
    // on are not played. Without it, a last action in frame 10 gives 12 frames, so one more frame
    // runs after it. An empty script gives one frame.
    const int32_t frames = s.end >= 0 ? s.end : s.last + 2;
    for (int32_t f = 0; f < frames; ++f) {
        // Set before the frame's changes are fed in, so that they carry this frame's time. The
        // clock starts at one second; frame 3 is at 1050001.
        s_now = 1000000 + static_cast<int64_t>(f) * kFrameMicros;
        if (auto it = s.frames.find(f); it != s.frames.end()) {
            for (const Change& c : it->second) {
                switch (c.kind) {
                    case Change::KeyDown: IO_QueueKeyEvent(KEY_EVENT_DOWN, c.key, c.character); break;
                    case Change::KeyUp: IO_QueueKeyEvent(KEY_EVENT_UP, c.key, c.character); break;
                    case Change::Touch: Touch_Began(kTouchId, c.x, c.y, 1); break;
                    case Change::Move: Touch_Moved(kTouchId, c.x, c.y); break;
                    case Change::Release: Touch_Ended(kTouchId); break;
                }
            }
        }
        // Runs for frames without changes too, since the size check below expects one record for
        // every frame. The changes come first so that this frame's update can take them in.
        Touch_Poll();
        IO_Update();
    }
    IO_End();
    Runner_FreeOptions();
    Timing_SetClock(nullptr);
    // Opened at its end, so that tellg gives the size. This has to wait until IO_End has finished
    // the recording.
    std::ifstream check(temporary, std::ios::binary | std::ios::ate);
    // A recording that is too short or too long counts as failed. The frame count is widened
    // before multiplying, as the size in bytes could pass 32 bits.
    const bool whole = check && check.tellg() == static_cast<std::streamoff>(frames) * IO_RECORD_FRAME_SIZE;
    // Closed before the rename, because Windows refuses to rename a file that is open this way.
    check.close();
    if (!whole || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "zentrik-input: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s: %d frames\n", path.c_str(), frames);
    return true;
}

}  // namespace

// Returns 0 on success, 2 for a bad command line or script, and 1 when a file can't be read or
// written.
int main(int argc, char** argv) {
    std::string output, script;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        }
        if ((arg == "-o" || arg == "--output") && i + 1 < argc) {
            output = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && script.empty()) {
            script = arg;
        } else {
            // An -o without a value and a second script name end up here as well.
            std::fprintf(stderr, "zentrik-input: unknown option %s (see --help)\n", arg.c_str());
            return 2;
        }
    }
    if (script.empty()) {
        std::fprintf(stderr, "zentrik-input: no script given (see --help)\n");
        return 2;
    }
    if (output.empty()) output = script.substr(0, script.rfind('.')) + ".rec";
    std::ifstream in(script);
    if (!in) {
        std::fprintf(stderr, "zentrik-input: cannot read %s\n", script.c_str());
        return 1;
    }
    Script parsed;
    try {
        // The script is checked completely before the runtime is set up or any output is opened,
        // so a mistake in it leaves an earlier playback file untouched.
        parsed = Parse(in);
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "zentrik-input: %s:%d: %s\n", script.c_str(), e.line, e.message.c_str());
        return 2;
    }
    // Write calls into the runtime's input code, so this set-up has to come before it.
    Runner_InstallPlatformReporting();
    MemoryManager::Init();
    Thread_MarkMainThread();
    return Write(parsed, output) ? 0 : 1;
}
