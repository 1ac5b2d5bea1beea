// Variants of the game's content for tests: the cheat object placed in the
// start-up room (the game's own content takes it), or the step stopped when
// the content lacks either.
#include "Game_Content.h"
#include "Pack_Content.h"

#include <gtest/gtest.h>

namespace {

// The smallest content that tells lookup by name from lookup by position: the start-up room is
// second in the list, its instance layer follows a background, and the other room has a layer of
// the same name.
Pack::Content WithInit(bool cheatsObject) {
    Pack::Content content;
    content.objects.push_back({"o_Wall", 0, {}});
    if (cheatsObject) content.objects.push_back({"o_ArcadeCheats", 1, {}});
    content.rooms.push_back({"rm_Other", 1, {.layers = {{.name = "Instances"}}}});
    content.rooms.push_back({"init", 0, {.layers = {{.name = "Background", .kind = Pack::LayerKind::Background},
                                                    {.name = "Instances", .instances = {{zk::ObjectId{0}, 5, 5}}}}}});
    return content;
}

TEST(GameContentSource, TheCheatsGoInTheStartUpRoomsInstanceLayer) {
    Pack::Content content = WithInit(true);
    std::string error;
    ASSERT_TRUE(Game_PlaceCheats(&content, &error)) << error;
    const std::vector<Pack::Placed>& placed = content.rooms[1].props.layers[1].instances;
    // The wall from the setup keeps its place and the cheat object is appended behind it.
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1].object.index, 1);
    EXPECT_EQ(placed[1].x, 0);
    EXPECT_EQ(placed[1].y, 0);
    // The other room's layer is also called Instances and must stay empty.
    EXPECT_TRUE(content.rooms[0].props.layers[0].instances.empty());
}

TEST(GameContentSource, TheGamesOwnContentTakesTheCheats) {
    Pack::Content content = Game_Content();
    std::string error;
    EXPECT_TRUE(Game_PlaceCheats(&content, &error)) << error;
}

TEST(GameContentSource, TheCheatsNeedTheirObject) {
    // The room is present and only the object is missing, yet the expected message names both.
    Pack::Content content = WithInit(false);
    std::string error;
    EXPECT_FALSE(Game_PlaceCheats(&content, &error));
    EXPECT_EQ(error, "the cheats need the object o_ArcadeCheats and the room init");
}

}  // namespace
