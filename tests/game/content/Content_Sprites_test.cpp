// Every sprite of the content source as the runtime loaded it from the packed
// bundle: the name at its index, the frame count, the size, the origin, the
// playback speed and, for a box given by hand, the collision box, read
// through the engine's own queries.
#include "Game_Content.h"
#include "Pack_Content.h"
#include "support/GameBundle.h"

#include <string>

namespace {

class ContentSprites : public testsupport::GameBundleTest {};

TEST_F(ContentSprites, EverySpriteLoadsAsItsEntryDescribesIt) {
    const Pack::Content content = Game_Content();
    ASSERT_GT(content.sprites.size(), 565u);
    for (const auto& sprite : content.sprites) {
        const auto& p = sprite.props;
        const RValue index = Number(sprite.index);
        SCOPED_TRACE(sprite.name + " at " + std::to_string(sprite.index));
        EXPECT_EQ(Text("sprite_get_name", {index}), sprite.name);
        EXPECT_EQ(Num("sprite_get_number", {index}), p.frames);
        EXPECT_EQ(Num("sprite_get_width", {index}), p.width);
        EXPECT_EQ(Num("sprite_get_height", {index}), p.height);
        EXPECT_EQ(Num("sprite_get_xoffset", {index}), p.xorigin);
        EXPECT_EQ(Num("sprite_get_yoffset", {index}), p.yorigin);
        EXPECT_FLOAT_EQ(static_cast<float>(Num("sprite_get_speed", {index})), p.speed);
        if (p.box.right >= p.box.left) {
            EXPECT_EQ(Num("sprite_get_bbox_mode", {index}), 2);
            EXPECT_EQ(Num("sprite_get_bbox_left", {index}), p.box.left);
            EXPECT_EQ(Num("sprite_get_bbox_top", {index}), p.box.top);
            EXPECT_EQ(Num("sprite_get_bbox_right", {index}), p.box.right);
            EXPECT_EQ(Num("sprite_get_bbox_bottom", {index}), p.box.bottom);
        }
    }
}

}  // namespace
