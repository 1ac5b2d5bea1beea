// The packed game as the runtime loads it: its sprite indexes run to the
// last one the game names, blanks included.
#include "support/GameBundle.h"

namespace {

class GameBundle : public testsupport::GameBundleTest {};

TEST_F(GameBundle, EverySpriteIndexUpToTheLastTheGameNamesExists) {
    EXPECT_EQ(Num("sprite_exists", {Number(0)}), 1.0);
    EXPECT_EQ(Num("sprite_exists", {Number(565)}), 1.0);
    EXPECT_EQ(Num("sprite_exists", {Number(566)}), 0.0);
}

}  // namespace
