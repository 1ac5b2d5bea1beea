// The extension probe's game: one room holding the probe, and the
// extensions it calls declared as the game's own would be (the four
// platform classes, an option of each type, initialisation and finalisation
// scripts, and an extension of the engine's maker whose functions stay
// unbound).
#include "Probe_Content.h"

#include "Pack_Game.h"

namespace {

// Type codes for the argument and return types of function records. Every function declared below
// leaves out the result and so returns kNumber.
constexpr int32_t kText = 1;
constexpr int32_t kNumber = 2;

// Builds one function record whose external name equals its name. The caller picks the id; ids run
// from 1 to 12 across all five extensions and do not restart for each one.
Pack::ExtensionFunction Function(const char* name, int32_t id, std::vector<int32_t> arguments, int32_t result = kNumber) {
    Pack::ExtensionFunction f;
    f.name = name;
    f.externalName = name;
    f.id = id;
    f.argumentTypes = std::move(arguments);
    f.returnType = result;
    return f;
}

// Puts all the functions in a single file record named after the extension, so "TapticEngine" gets
// "TapticEngine.ext". Callers can therefore rely on files[0] being there.
Pack::Extension Extension(const char* name, const char* origin, std::vector<Pack::ExtensionFunction> functions) {
    Pack::Extension e;
    e.name = name;
    e.className = name;
    e.origin = origin;
    e.version = "1.0.0";
    Pack::ExtensionFile file;
    file.fileName = std::string(name) + ".ext";
    file.functions = std::move(functions);
    e.files = {file};
    return e;
}

// The value is passed as text whatever the type code says: "True" goes with 0, "0.5" with 1 and
// "probe" with 2.
Pack::ExtensionOption Option(const char* name, const char* value, int32_t type) {
    Pack::ExtensionOption o;
    o.name = name;
    o.value = value;
    o.type = type;
    return o;
}

}  // namespace

void Probe_AddExtension(Pack::Game* game) {
    game->header.displayName = "Zentrik extension probe";
    game->header.gameSpeed = 60.0f;
    game->objects = {ProbeObject("o_extension_probe")};
    Pack::Room room;
    room.name = "rm_extension_probe";
    room.speed = 60;
    // Object 0 is the only entry in game->objects. The instance id must be the same in the room,
    // in its layer and in lastInstanceId.
    const Pack::RoomInstance instance = ProbePlace(100001, 0, 0, 0);
    room.instances = {instance};
    Pack::RoomLayer layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.type = 2;
    layer.instances = {instance.id};
    room.layers = {layer};
    game->rooms = {room};
    game->header.roomOrder = {0};
    game->header.lastInstanceId = 100001;

    Pack::Extension gameCenter = Extension(
        "GameCenter", "gamecenter.yy",
        {Function("GameCenter_LocalPlayer_Authenticate", 1, {}),
         Function("GameCenter_Leaderboard_Submit", 2, {kText, kNumber, kNumber}),
         Function("GameCenter_Leaderboard_LoadGlobal", 3, {kText, kNumber, kNumber, kNumber}),
         Function("GameCenter_Achievement_Report", 4, {kText, kNumber, kNumber}),
         Function("GameCenter_Achievement_Load", 5, {}),
         Function("GameCenter_SavedGames_Save", 6, {kText, kText}),
         Function("GameCenter_SavedGames_Fetch", 7, {}),
         Function("GameCenter_SavedGames_GetData", 8, {kText})});
    // The scripts and options must be set before gameCenter goes into game->extensions, because
    // the list holds a copy and later changes to the local would not reach it.
    gameCenter.files[0].initName = "ext_probe_init";
    gameCenter.files[0].finalName = "ext_probe_final";
    gameCenter.options = {Option("signin", "True", 0), Option("ratio", "0.5", 1), Option("label", "probe", 2)};
    game->extensions = {
        gameCenter,
        Extension("TapticEngine", "taptic.yy", {Function("TapticEngine_isSupported", 9, {})}),
        Extension("MobileReview", "review.yy", {Function("MobileReview_Show", 10, {})}),
        Extension("DeviceOrientation", "orientation.yy", {Function("DeviceOrientationPortrait", 11, {})}),
        Extension("GoogleMobileAds", "QuiboGames", {Function("GoogleMobileAds_Init", 12, {})}),
    };
}
