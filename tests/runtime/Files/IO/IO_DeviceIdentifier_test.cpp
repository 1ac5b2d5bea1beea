// The device identifier: stable for one machine and game, unrelated between
// two games on one machine, and made again when the game changes.
#include "IO/IO_DeviceIdentifier.h"

#include "Runner/Runner_Form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct GameAndDevice {
    uint32_t id;
    uint8_t guidFirst;
    const char* device;
};

std::string IdentifierOf(const GameAndDevice& game) {
    g_GameId = game.id;
    std::memset(g_GameGuid, 0, sizeof g_GameGuid);
    g_GameGuid[0] = game.guidFirst;
    setenv("ZENTRIK_DEVICE_ID", game.device, 1);
    DeviceIdentifier_Reset();
    return GetDeviceIdentifier();
}

TEST(DeviceIdentifier, EachGameSeesItsOwnIdentifierOfTheMachine) {
    const uint32_t savedId = g_GameId;
    uint8_t savedGuid[sizeof g_GameGuid];
    std::memcpy(savedGuid, g_GameGuid, sizeof savedGuid);

    const std::string first = IdentifierOf({7, 1, "machine-one"});
    ASSERT_EQ(first.size(), 40u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_EQ(IdentifierOf({7, 1, "machine-one"}), first);
    struct Case {
        const char* what;
        GameAndDevice game;
    };
    const Case others[] = {
        {"another game id", {8, 1, "machine-one"}},
        {"another game GUID", {7, 2, "machine-one"}},
        {"another machine", {7, 1, "machine-two"}},
    };
    for (const Case& c : others) EXPECT_NE(IdentifierOf(c.game), first) << c.what;

    // Without a reset: a change of game makes the identifier again.
    IdentifierOf({7, 1, "machine-one"});
    g_GameId = 8;
    const std::string changed = GetDeviceIdentifier();
    EXPECT_EQ(changed, IdentifierOf({8, 1, "machine-one"}));

    unsetenv("ZENTRIK_DEVICE_ID");
    g_GameId = savedId;
    std::memcpy(g_GameGuid, savedGuid, sizeof savedGuid);
    DeviceIdentifier_Reset();
}

}  // namespace
