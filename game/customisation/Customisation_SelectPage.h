// The select pages, the screens on which the player steps through the
// backgrounds or the characters and confirms one that can be played: one
// screen, whose methods each page's compiled methods run with what the page
// names its own (its members, save fields, queries and layout).
#pragma once
#include "framework/Framework.h"

#include <cstdint>

namespace custom {

struct SelectPage {
    // The screen's members: the entry list and the shown entry's place in
    // it, the hub's preview and name (taken from the hub), their y offsets
    // now and on entry (the first two also as text, for their tweens), the
    // position counter and whether the choice was confirmed.
    const zk::VariableName &list, &index, &preview, &name;
    const zk::VariableName &previewY, &nameY, &initialPreviewY, &initialNameY;
    const char *previewYText, *nameYText;
    const zk::VariableName &counter, &selected;
    // The screen's own methods by name (the counter's text, whether the
    // choice is left out of the random pick, the change to an entry), and
    // its compiled methods, which the constructor installs and hands out.
    const zk::VariableName &numberString, &isExcluded, &change;
    CompiledScriptFunction numberStringCode, isExcludedCode, changeCode, onEnter, onUpdate, onExit, onEvent, onDraw,
        onResize, slideOut, leave, toggleRandom;
    // The save record's choice, the entries it leaves out of the random
    // pick and the unlocked ones; whether an entry is unlocked, and its name.
    const zk::VariableName &saved, &excluded, &unlocked;
    CompiledScriptFunction isUnlocked, displayName;
    // The list: these entries first, then the others from 1 to lastListed
    // (the unlocked ones before the locked), then the random entry.
    double first[3];
    int32_t firstCount;
    double lastListed;
    // The preview's method that shows an entry (-1: random), and how it
    // shows it as playable or hides it.
    const zk::VariableName& showEntry;
    void (*reveal)(const zk::Value& preview, bool playable);
    // Whether the preview is the hub's background panel: its y offset is the
    // panel's own member, it eases to previewRest scale at previewRate while
    // the screen is on top and hears the bus. Otherwise its y offset is
    // offset[1], put back when the screen exits.
    bool panel;
    double previewRest, previewRate;
    // Layout keys: the preview's and the name's rise on entry (no name key:
    // the preview's serves both) and the spikes' top.
    const char *previewRiseKey, *nameRiseKey, *spikeTopKey;
    // The borders' distances from the edges, before the view's offset; the
    // confirm option's rise as the screen comes in.
    double topBorder, bottomBorder, confirmFrom, confirmTo;
    // Whether the checkbox's action alone makes leaving save (otherwise a
    // playable entry shown does).
    bool toggleSaves;
    // Whether the checkbox shown on entry also asks that the entry be
    // unlocked, as every step does (otherwise only that it is not the
    // random entry and that more than one entry is unlocked).
    bool entryChecksUnlock;
    // Whether the screen keeps the menu music's beats coming while on top
    // (the background preview bounces on them).
    bool followsBeats;
};

// The screen's methods; each is the body of the page's compiled method of
// that name.
void SelectNumberString(zk::Call& fn, const SelectPage& page);
void SelectIsExcluded(zk::Call& fn, const SelectPage& page);
void SelectChange(zk::Call& fn, const SelectPage& page);
void SelectOnEnter(zk::Call& fn, const SelectPage& page);
void SelectToggleRandom(zk::Call& fn, const SelectPage& page);
void SelectOnUpdate(zk::Call& fn, const SelectPage& page);
void SelectSlideOut(zk::Call& fn, const SelectPage& page);
void SelectLeave(zk::Call& fn, const SelectPage& page);
void SelectOnExit(zk::Call& fn, const SelectPage& page);
void SelectOnEvent(zk::Call& fn, const SelectPage& page);
void SelectOnDraw(zk::Call& fn, const SelectPage& page);
// The end of a select screen's drawing: the confirm option, the on-screen
// buttons (unless a controller is in use), the counter's container and the
// key repeater, under the script lines line to line + 3. The saw blade
// screen draws the same.
void SelectDrawControls(zk::Call& fn, int32_t line);
void SelectOnResize(zk::Call& fn, const SelectPage& page);
// The constructor's body: function SelectState(left, right, jump, zone,
// preview, name) : GameState() constructor { (members) }.
void SelectConstruct(zk::Call& fn, const SelectPage& page);

}  // namespace custom
