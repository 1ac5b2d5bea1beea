// What the modes' units offer the rest of the game: the cameras, the play
// state and the pieces a round is made of, the game-over state with its rank
// table, and the bounding-box helpers.
#pragma once
#include "Code/ZK_Kit.h"

ZK_DECLARE_SCRIPT(BaseCamera);
ZK_DECLARE_SCRIPT(FollowCamera);
// The round.
ZK_DECLARE_SCRIPT(GamePlayState);
ZK_DECLARE_SCRIPT(GameOverState);
ZK_DECLARE_SCRIPT(GameModeBuilder);
ZK_DECLARE_SCRIPT(ShaderUpdater);
ZK_DECLARE_SCRIPT(MonochromePanel);
ZK_DECLARE_SCRIPT(GamePanel);
// Spawners, their stages and the round timer.
ZK_DECLARE_SCRIPT(BaseSpawner);
ZK_DECLARE_SCRIPT(SpawnerState);
ZK_DECLARE_SCRIPT(SawSpawner);
ZK_DECLARE_SCRIPT(BarrageSawSpawner);
ZK_DECLARE_SCRIPT(GameTimer);
// The score texts.
ZK_DECLARE_SCRIPT(FlavorText);
ZK_DECLARE_SCRIPT(ScoreMultiplierText);
ZK_DECLARE_SCRIPT(ScoreDisplay);
// The rank table and the bounding-box helpers.
ZK_DECLARE_SCRIPT(get_rank);
ZK_DECLARE_SCRIPT(bbox_left_real);
ZK_DECLARE_SCRIPT(bbox_right_real);
ZK_DECLARE_SCRIPT(bbox_top_real);
ZK_DECLARE_SCRIPT(bbox_bottom_real);

namespace modes {
// While on, GamePanel's BeginDraw keeps its shadow for its EndDraw instead of
// drawing it (the play state's round, whose draws between the two only go
// into the panel's surface and read nothing of the target the panel is
// drawn on).
void HoldPanelShadow(bool on);
}  // namespace modes
