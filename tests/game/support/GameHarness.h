// The real game run inside the test process as the zentrik executable runs
// it: the packed bundle (see GameBundle.h) started by the runner headless,
// under a clock that advances one frame per frame, with a save folder of its
// own (or the one a ZENTRIK_SAVE_DIR setting names, so that a second run
// finds what a first wrote) and the test settings given; then driven frame
// by frame.
//
//   testsupport::GameHarness game({{"ZENTRIK_START_STATE", "MenuState"}}, "-noaudio");
//   ASSERT_TRUE(game.Started()) << game.Error();
//   game.Frames(10);
//   EXPECT_EQ(game.Count(obj::o_GameManager.index), 1);
//
// One harness runs at a time; it ends the game and puts back what it changed
// (environment, clock, built-in table, compiled game) when destroyed. The
// runner leaves other process-wide state behind, so the tests that use a
// harness name their suites Harness*: those run in a process of their own.
#pragma once
#include "Code/ZK_KitValue.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class GameHarness {
public:
    struct Setting {
        const char* name;
        const char* value;
    };
    // Starts the game with the settings (environment variables) and further
    // command-line options (e.g. "-noaudio", "-playback FILE").
    explicit GameHarness(std::initializer_list<Setting> settings = {}, const std::string& options = "");
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // Whether the runner entered its main loop; why not otherwise.
    bool Started() const;
    const std::string& Error() const;
    // Runs frames (fewer when the game ends); false when it has ended. A
    // frame lasts one timer period unless its length is given.
    bool Frames(int32_t count = 1, int64_t frameMicros = 0);
    bool Running() const;
    // Engine frames run so far.
    int64_t FrameCount() const;
    // Every log line so far, joined.
    std::string Log() const;

    // Makes a screen state by its constructor's name with numeric arguments
    // and pushes it on the game's state stack; false when no such constructor.
    bool PushState(const char* constructor, std::initializer_list<double> args = {});

    // Instances of an object (or its children): the number, the nth one's
    // id (noone, -4, when there is none).
    int32_t Count(int32_t object);
    zk::Value Find(int32_t object, int32_t nth = 0);
    // A member of an instance (by id) or a struct; a global variable.
    zk::Value Member(const zk::Value& holder, const char* name);
    zk::Value Global(const char* name);
    void SetGlobal(const char* name, const zk::Value& value);
    // A built-in called with the arguments; a raised error fails the test.
    zk::Value Call(const char* builtin, std::initializer_list<zk::Value> args = {});

    // The last presented frame: RGBA, top row first.
    struct Frame {
        int32_t width = 0, height = 0;
        std::vector<uint8_t> rgba;
        const uint8_t* At(int32_t x, int32_t y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    };
    Frame Capture() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace testsupport
