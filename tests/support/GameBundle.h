// The game's own bundle (game.ios and the files beside it), packed by the
// packing tool's code with this test program's compiled game (once per build
// of the program; processes share it) and loaded into the runtime by the
// runner's loader, so that tests check the content through the engine's
// queries:
//
//   class Sprites : public testsupport::GameBundleTest {};
//   TEST_F(Sprites, ...) { EXPECT_EQ(Num("sprite_get_width", {Number(456)}), 20); }
//
// The data file is loaded when the test suite starts and released when it
// ends; meanwhile every built-in is registered, the compiled game of the test
// binary (the game's own) is bound, the bundle folder is the working
// directory, the save area is a folder of the suite's own, and the graphics
// device is open (540 x 960) so that shaders compile and textures exist.
#pragma once
#include "Base/Code_Value.h"
#include "support/BuiltinCall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace testsupport {

// The folder holding the packed game.ios and the files written beside it.
std::filesystem::path GameBundleFolder();
// Packs the bundle unless this program's pack is there; the path of its
// game.ios, or "" with the error.
std::string EnsureGameBundle(std::string* error);

class GameBundleTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    // Fails the test when the suite could not load the bundle.
    void SetUp() override;

    // The built-in named `name` called through its table row with the
    // arguments (released afterwards); a raised error fails the test.
    static testbuiltins::Result Call(const char* name, std::initializer_list<RValue> args = {});
    // Its number (or bool) result; NaN, and a failure, for another kind.
    static double Num(const char* name, std::initializer_list<RValue> args = {});
    // Its string result; "" and a failure for another kind.
    static std::string Text(const char* name, std::initializer_list<RValue> args = {});
    // The message the call raises, "" when it raises none.
    static std::string ErrorOf(const char* name, std::initializer_list<RValue> args = {});

    // Argument values: a number (an asset index is one) and a string.
    static RValue Number(double value);
    static RValue String(const std::string& text);
};

}  // namespace testsupport
