// `BackgroundSelectState`, the screen on which the player browses the 22
// play backgrounds (0, the other unlocked ones, the locked ones, then the
// random entry) and confirms one that can be played. It scales and moves the
// hub's background preview and name while on top, draws the spiked frame, a
// position counter between two arrows, the confirm option and the
// include-in-random checkbox, and saves on leaving when a playable entry was
// shown. The screen is the select pages' one (Customisation_SelectPage.cpp).
#include "customisation/Customisation_SelectPage.h"

#include "progression/Progression.h"

ZK_VARIABLE(gameBackgroundIndex)
ZK_VARIABLE(excludedBackgrounds)
ZK_VARIABLE(unlockedBackgrounds)
ZK_VARIABLE(mBackgroundSelectArray)
ZK_VARIABLE(mBackgroundSelectIndex)
ZK_VARIABLE(mBackgroundDisplay)
ZK_VARIABLE(mBackgroundName)
ZK_VARIABLE(mBackgroundDisplayOffsetY)
ZK_VARIABLE(mBackgroundNameOffsetY)
ZK_VARIABLE(mInitialBackgroundDisplayOffsetY)
ZK_VARIABLE(mInitialBackgroundNameOffsetY)
ZK_VARIABLE(mBackgroundNumber)
ZK_VARIABLE(mBackgroundSelected)
ZK_VARIABLE(GetBgNumberString)
ZK_VARIABLE(IsBackgroundExcluded)
ZK_VARIABLE(ChangeBackground)
ZK_VARIABLE(SetBackground)
ZK_VARIABLE(mHideBg)
ZK_DECLARE_METHOD(BackgroundSelectState, GetBgNumberString);
ZK_DECLARE_METHOD(BackgroundSelectState, IsBackgroundExcluded);
ZK_DECLARE_METHOD(BackgroundSelectState, ChangeBackground);
ZK_DECLARE_METHOD(BackgroundSelectState, OnEnter);
ZK_DECLARE_METHOD(BackgroundSelectState, OnUpdate);
ZK_DECLARE_METHOD(BackgroundSelectState, OnExit);
ZK_DECLARE_METHOD(BackgroundSelectState, OnEvent);
ZK_DECLARE_METHOD(BackgroundSelectState, OnDraw);
ZK_DECLARE_METHOD(BackgroundSelectState, OnResize);
ZK_DECLARE_METHOD(BackgroundSelectState, SlideOut);
ZK_DECLARE_METHOD(BackgroundSelectState, Leave);
ZK_DECLARE_METHOD(BackgroundSelectState, ToggleRandom);

namespace {
// A locked background's preview is hidden.
void Reveal(const zk::Value& preview, bool playable) { zk::On(preview)[var::mHideBg] = zk::Value::Bool(!playable); }

const custom::SelectPage kBackgrounds{
    .list = var::mBackgroundSelectArray,
    .index = var::mBackgroundSelectIndex,
    .preview = var::mBackgroundDisplay,
    .name = var::mBackgroundName,
    .previewY = var::mBackgroundDisplayOffsetY,
    .nameY = var::mBackgroundNameOffsetY,
    .initialPreviewY = var::mInitialBackgroundDisplayOffsetY,
    .initialNameY = var::mInitialBackgroundNameOffsetY,
    .previewYText = "mBackgroundDisplayOffsetY",
    .nameYText = "mBackgroundNameOffsetY",
    .counter = var::mBackgroundNumber,
    .selected = var::mBackgroundSelected,
    .numberString = var::GetBgNumberString,
    .isExcluded = var::IsBackgroundExcluded,
    .change = var::ChangeBackground,
    .numberStringCode = zkc_Method_BackgroundSelectState_GetBgNumberString,
    .isExcludedCode = zkc_Method_BackgroundSelectState_IsBackgroundExcluded,
    .changeCode = zkc_Method_BackgroundSelectState_ChangeBackground,
    .onEnter = zkc_Method_BackgroundSelectState_OnEnter,
    .onUpdate = zkc_Method_BackgroundSelectState_OnUpdate,
    .onExit = zkc_Method_BackgroundSelectState_OnExit,
    .onEvent = zkc_Method_BackgroundSelectState_OnEvent,
    .onDraw = zkc_Method_BackgroundSelectState_OnDraw,
    .onResize = zkc_Method_BackgroundSelectState_OnResize,
    .slideOut = zkc_Method_BackgroundSelectState_SlideOut,
    .leave = zkc_Method_BackgroundSelectState_Leave,
    .toggleRandom = zkc_Method_BackgroundSelectState_ToggleRandom,
    .saved = var::gameBackgroundIndex,
    .excluded = var::excludedBackgrounds,
    .unlocked = var::unlockedBackgrounds,
    .isUnlocked = zkc_Script_is_background_unlocked,
    .displayName = zkc_Script_get_background_display_name,
    // Background 0 first, then 1 to 21.
    .first = {0},
    .firstCount = 1,
    .lastListed = 21,
    .showEntry = var::SetBackground,
    .reveal = Reveal,
    // The panel eases to 0.7 of its size here.
    .panel = true,
    .previewRest = 0.7,
    .previewRate = 20,
    .previewRiseKey = "BackgroundSelectStateDisplayAnimOffset",
    .nameRiseKey = "BackgroundSelectStateNameAnimOffset",
    .spikeTopKey = "BackgroundSelectStateSpikeTopOffset",
    .topBorder = 30,
    .bottomBorder = -124,
    .confirmFrom = 75,
    .confirmTo = 65,
    .toggleSaves = false,
    .entryChecksUnlock = true,
    .followsBeats = true,
};
}  // namespace

ZK_METHOD(BackgroundSelectState, GetBgNumberString) { custom::SelectNumberString(fn, kBackgrounds); }
ZK_METHOD(BackgroundSelectState, IsBackgroundExcluded) { custom::SelectIsExcluded(fn, kBackgrounds); }
ZK_METHOD(BackgroundSelectState, ChangeBackground) { custom::SelectChange(fn, kBackgrounds); }
ZK_METHOD(BackgroundSelectState, OnEnter) { custom::SelectOnEnter(fn, kBackgrounds); }
ZK_METHOD(BackgroundSelectState, ToggleRandom) { custom::SelectToggleRandom(fn, kBackgrounds); }
ZK_METHOD(BackgroundSelectState, OnUpdate) { custom::SelectOnUpdate(fn, kBackgrounds); }
ZK_METHOD(BackgroundSelectState, SlideOut) { custom::SelectSlideOut(fn, kBackgrounds); }
ZK_METHOD(BackgroundSelectState, Leave) { custom::SelectLeave(fn, kBackgrounds); }
ZK_METHOD(BackgroundSelectState, OnExit) { custom::SelectOnExit(fn, kBackgrounds); }
ZK_METHOD(BackgroundSelectState, OnEvent) { custom::SelectOnEvent(fn, kBackgrounds); }
ZK_METHOD(BackgroundSelectState, OnDraw) { custom::SelectOnDraw(fn, kBackgrounds); }
ZK_METHOD(BackgroundSelectState, OnResize) { custom::SelectOnResize(fn, kBackgrounds); }

// function BackgroundSelectState(left, right, jump, zone, display, name) : GameState() constructor { (members) }
ZK_CONSTRUCTOR(BackgroundSelectState) { custom::SelectConstruct(fn, kBackgrounds); }
