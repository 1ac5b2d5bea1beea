// `CharacterSelectState`, the screen on which the player steps through every
// character (0, 43, 44, the other unlocked ones, the locked ones, then the
// random entry) and confirms one that can be played. It moves and retints
// the hub's character preview and name while on top, draws the spiked frame,
// a position counter between two arrows, the confirm option and the
// include-in-random checkbox, and saves on leaving when something changed.
// The screen is the select pages' one (Customisation_SelectPage.cpp).
#include "customisation/Customisation_SelectPage.h"

#include "progression/Progression.h"

ZK_VARIABLE(characterIndex)
ZK_VARIABLE(excludedCharacters)
ZK_VARIABLE(unlockedCharacters)
ZK_VARIABLE(mCharSelectArray)
ZK_VARIABLE(mCharSelectIndex)
ZK_VARIABLE(mCharDisplay)
ZK_VARIABLE(mCharName)
ZK_VARIABLE(mCharDisplayOffsetY)
ZK_VARIABLE(mCharNameOffsetY)
ZK_VARIABLE(mInitialCharDisplayOffsetY)
ZK_VARIABLE(mInitialCharNameOffsetY)
ZK_VARIABLE(mCharNumber)
ZK_VARIABLE(mCharacterSelected)
ZK_VARIABLE(GetCharNumberString)
ZK_VARIABLE(IsCharacterExcluded)
ZK_VARIABLE(ChangeCharacter)
ZK_VARIABLE(SetSprite)
ZK_VARIABLE(mColor)
ZK_DECLARE_METHOD(CharacterSelectState, GetCharNumberString);
ZK_DECLARE_METHOD(CharacterSelectState, IsCharacterExcluded);
ZK_DECLARE_METHOD(CharacterSelectState, ChangeCharacter);
ZK_DECLARE_METHOD(CharacterSelectState, OnEnter);
ZK_DECLARE_METHOD(CharacterSelectState, OnUpdate);
ZK_DECLARE_METHOD(CharacterSelectState, OnExit);
ZK_DECLARE_METHOD(CharacterSelectState, OnEvent);
ZK_DECLARE_METHOD(CharacterSelectState, OnDraw);
ZK_DECLARE_METHOD(CharacterSelectState, OnResize);
ZK_DECLARE_METHOD(CharacterSelectState, SlideOut);
ZK_DECLARE_METHOD(CharacterSelectState, Leave);
ZK_DECLARE_METHOD(CharacterSelectState, ToggleRandom);

namespace {
// A locked character shows as a black figure.
void Reveal(const zk::Value& preview, bool playable) { zk::On(preview)[var::mColor] = playable ? c_white : c_black; }

const custom::SelectPage kCharacters{
    .list = var::mCharSelectArray,
    .index = var::mCharSelectIndex,
    .preview = var::mCharDisplay,
    .name = var::mCharName,
    .previewY = var::mCharDisplayOffsetY,
    .nameY = var::mCharNameOffsetY,
    .initialPreviewY = var::mInitialCharDisplayOffsetY,
    .initialNameY = var::mInitialCharNameOffsetY,
    .previewYText = "mCharDisplayOffsetY",
    .nameYText = "mCharNameOffsetY",
    .counter = var::mCharNumber,
    .selected = var::mCharacterSelected,
    .numberString = var::GetCharNumberString,
    .isExcluded = var::IsCharacterExcluded,
    .change = var::ChangeCharacter,
    .numberStringCode = zkc_Method_CharacterSelectState_GetCharNumberString,
    .isExcludedCode = zkc_Method_CharacterSelectState_IsCharacterExcluded,
    .changeCode = zkc_Method_CharacterSelectState_ChangeCharacter,
    .onEnter = zkc_Method_CharacterSelectState_OnEnter,
    .onUpdate = zkc_Method_CharacterSelectState_OnUpdate,
    .onExit = zkc_Method_CharacterSelectState_OnExit,
    .onEvent = zkc_Method_CharacterSelectState_OnEvent,
    .onDraw = zkc_Method_CharacterSelectState_OnDraw,
    .onResize = zkc_Method_CharacterSelectState_OnResize,
    .slideOut = zkc_Method_CharacterSelectState_SlideOut,
    .leave = zkc_Method_CharacterSelectState_Leave,
    .toggleRandom = zkc_Method_CharacterSelectState_ToggleRandom,
    .saved = var::characterIndex,
    .excluded = var::excludedCharacters,
    .unlocked = var::unlockedCharacters,
    .isUnlocked = zkc_Script_is_character_unlocked,
    .displayName = zkc_Script_get_character_display_name,
    // Characters 0, 43 and 44 first (43 and 44 count as unlocked for
    // everyone), then 1 to 42.
    .first = {0, 43, 44},
    .firstCount = 3,
    .lastListed = 42,
    .showEntry = var::SetSprite,
    .reveal = Reveal,
    .panel = false,
    .previewRest = 0,
    .previewRate = 0,
    // The preview and the name rise alike.
    .previewRiseKey = "CharacterSelectStateAnimOffset",
    .nameRiseKey = nullptr,
    .spikeTopKey = "CharacterSelectStateSpikeTopOffset",
    .topBorder = 50,
    .bottomBorder = -130,
    .confirmFrom = 70,
    .confirmTo = 60,
    // Ticking the checkbox saves on leaving even with a locked character shown.
    .toggleSaves = true,
    // On entry the checkbox shows for a locked character too (until the first step).
    .entryChecksUnlock = false,
    .followsBeats = false,
};
}  // namespace

ZK_METHOD(CharacterSelectState, GetCharNumberString) { custom::SelectNumberString(fn, kCharacters); }
ZK_METHOD(CharacterSelectState, IsCharacterExcluded) { custom::SelectIsExcluded(fn, kCharacters); }
ZK_METHOD(CharacterSelectState, ChangeCharacter) { custom::SelectChange(fn, kCharacters); }
ZK_METHOD(CharacterSelectState, OnEnter) { custom::SelectOnEnter(fn, kCharacters); }
ZK_METHOD(CharacterSelectState, ToggleRandom) { custom::SelectToggleRandom(fn, kCharacters); }
ZK_METHOD(CharacterSelectState, OnUpdate) { custom::SelectOnUpdate(fn, kCharacters); }
ZK_METHOD(CharacterSelectState, SlideOut) { custom::SelectSlideOut(fn, kCharacters); }
ZK_METHOD(CharacterSelectState, Leave) { custom::SelectLeave(fn, kCharacters); }
ZK_METHOD(CharacterSelectState, OnExit) { custom::SelectOnExit(fn, kCharacters); }
ZK_METHOD(CharacterSelectState, OnEvent) { custom::SelectOnEvent(fn, kCharacters); }
ZK_METHOD(CharacterSelectState, OnDraw) { custom::SelectOnDraw(fn, kCharacters); }
ZK_METHOD(CharacterSelectState, OnResize) { custom::SelectOnResize(fn, kCharacters); }

// function CharacterSelectState(left, right, jump, zone, display, name) : GameState() constructor { (members) }
ZK_CONSTRUCTOR(CharacterSelectState) { custom::SelectConstruct(fn, kCharacters); }
