// A probe game packed into a folder and run headless there: the packing
// tool's probe option writes FOLDER/games/game.ios, and the probe program
// runs it under the fixed clock with a save area of its own, its output in
// FOLDER/log. Likewise the game with its test-only screens, which only the
// probe programs carry. Only tests built with the generated BuildPaths.h
// include it.
#pragma once
#include "BuildPaths.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// Writes the probe the option names; false when the packing tool failed.
inline bool PackProbe(const std::filesystem::path& folder, const char* option) {
    std::filesystem::create_directories(folder / "games");
    const std::string game = (folder / "games" / "game.ios").string();
    const std::string pack = std::string(ZENTRIK_PROBE_PACK_TOOL) + " " + option + " -o " + game + " > /dev/null 2>&1";
    return std::system(pack.c_str()) == 0;
}

// The game with its test-only screens (ZENTRIK_START_STATE
// WidgetsFixtureState or LayoutFixtureState): the game's bundle folder
// (beside ZENTRIK_EXECUTABLE) copied to FOLDER/games, its game.ios written
// again by the probe packing tool, for another window when one is given
// ("WxH"); ZENTRIK_PROBE_EXECUTABLE runs it. False when either step failed.
inline bool PackFixtureGame(const std::filesystem::path& folder, const std::string& window = "") {
    std::error_code error;
    std::filesystem::copy(std::filesystem::path(ZENTRIK_EXECUTABLE).parent_path() / "games", folder / "games",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
    return !error && PackProbe(folder, window.empty() ? "--game" : ("--game --window " + window).c_str());
}

// Runs the packed probe, the environment settings given (e.g. "A=1 B=2")
// beside the fixed clock and the save area; std::system's status.
inline int RunProbe(const std::filesystem::path& folder, const std::string& environment = "") {
    const std::string command = "ZENTRIK_FIXED_CLOCK=1 ZENTRIK_SAVE_DIR=" + (folder / "save").string() + " " +
                                environment + " timeout -k 5 120 " + ZENTRIK_PROBE_EXECUTABLE + " -headless -game " +
                                (folder / "games" / "game.ios").string() + " > " + (folder / "log").string() + " 2>&1";
    return std::system(command.c_str());
}

}  // namespace testsupport
