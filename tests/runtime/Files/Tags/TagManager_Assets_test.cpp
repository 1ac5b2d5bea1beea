// Assets by name, by index and in lists, across the kinds whose tables exist:
// sprites and rooms made at run time answer like those read from the data file.
#include "Tags/TagManager.h"

#include "Room/Room_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(AssetLookups, SpritesAndRoomsAnswerByNameIndexAndList) {
    Sprite_Init();
    Room_Init();
    const int32_t sprite = Sprite_AddEmpty();
    const int32_t room = Room_Add();
    const std::string spriteName = Sprite_GetName(sprite), roomName = Room_GetName(room);

    int type = -1;
    EXPECT_EQ(Asset_FindByName(spriteName.c_str(), &type), sprite);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(Asset_FindByName(roomName.c_str(), &type), room);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(Asset_GetName(sprite, 1), spriteName);
    EXPECT_EQ(Asset_GetName(room, 3), roomName);
    EXPECT_EQ(Asset_GetName(sprite + 5, 1), nullptr);
    EXPECT_EQ(Asset_GetName(room + 5, 3), nullptr);

    std::vector<int32_t> sprites, rooms;
    Asset_CollectIds(1, &sprites);
    Asset_CollectIds(3, &rooms);
    EXPECT_EQ(sprites, std::vector<int32_t>{sprite});
    EXPECT_EQ(rooms, std::vector<int32_t>{room});
    Sprite_Init();
    Room_Init();
}

}  // namespace
