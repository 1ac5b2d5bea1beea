// What the game-over state's two files share: the state's members and its
// drawing method (Modes_GameOverDraw.cpp), the save record's highscore
// member of a mode and the ticket counts' text.
#pragma once
#include "Code/ZK_Kit.h"

ZK_VARIABLE(mMode)
ZK_VARIABLE(mScore)
ZK_VARIABLE(mJumpOverCount)
ZK_VARIABLE(mIsSuddenDeath)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mScoreLabelScale)
ZK_VARIABLE(mScoreScale)
ZK_VARIABLE(mScoreScaleAdditional)
ZK_VARIABLE(mRankLabelScale)
ZK_VARIABLE(mRankScale)
ZK_VARIABLE(mTicketScale)
ZK_VARIABLE(PAGE_STANDARD)
ZK_VARIABLE(PAGE_LEADERBOARDS)
ZK_VARIABLE(mPageIndex)
ZK_VARIABLE(mUIContainer)
ZK_VARIABLE(mUIContainerY)
ZK_VARIABLE(mLeaderboardContainer)
ZK_VARIABLE(mUIContainerTouchBehavior)
ZK_VARIABLE(mUIFlickerBehavior)
ZK_VARIABLE(mIsElementsTweenedIn)
ZK_VARIABLE(mConfettiRenderer)

ZK_DECLARE_METHOD(GameOverState, OnDraw);

namespace gameover {
// The save record's highscore member of the mode (0 classic, 1 phantom,
// 2 barrage); null for any other value.
const zk::VariableName* HighscoreOf(const zk::Value& mode);
// A ticket count as the corners write it: its whole part, then "." and the
// tenths only when it has a fraction (3.7, 4, 12).
zk::Value TicketText(zk::Call& fn, const zk::Value& count);
}  // namespace gameover
