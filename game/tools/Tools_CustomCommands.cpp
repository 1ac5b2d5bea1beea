// The game's own console commands, registered by `AddCustomCommands` on the
// console at its creation. Each closes the console, acts on the running
// game, and on a failure opens the console again with a red error line.
#include "content/Game_Assets.h"
#include "customisation/Customisation.h"
#include "effects/Effects.h"
#include "framework/Framework.h"
#include "modes/Modes.h"
#include "progression/Progression.h"
#include "tools/Tools.h"

#include <utility>

// Turns typed words into changes to the running game, mostly through the state stack and the save
// record, both reached as globals. The console's `OnEvent` splits a line into words and calls the
// handler named by the first; that handler is a thin method which hands one action from the
// unnamed namespace to `Run`. `Run` owns the closing, the reopening and the error line, so an
// action holds only its own work and reports failure by letting an exception escape.
// `AddCustomCommands` must run after a console has its `mCommands` map and its `AddCommand`
// method, because it uses both.
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(backgroundTile)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mBgIndex)
ZK_VARIABLE(mCollisionTargets)
ZK_VARIABLE(objType)
ZK_VARIABLE(mGameTimer)
ZK_VARIABLE(_maxTime)
ZK_VARIABLE(tickets)
ZK_VARIABLE(AddCommand)
ZK_VARIABLE(mCommands)
ZK_VARIABLE(PushState)
ZK_VARIABLE(PopState)
ZK_VARIABLE(ChangeState)
ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(SetTime)
ZK_FUNCTION(real)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(variable_instance_set)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(game_restart)

using zk::Value;

namespace {

using Action = void (*)(zk::Call& fn, const Value& words);

Value Manager() { return zk::global[var::gameStateManager]; }
// Word 0 is the command's own name, so arguments start at 1: in "setreal a b 5" the value is word
// 3.
Value Word(const Value& words, int32_t i) { return zk::At(words, i); }
// new <constructor named by its id>(): a missing constructor (-1) raises an error.
Value NewById(const zk::Call& fn, const Value& constructor) { return fn.call(fun::NewZKCObject, constructor); }
// Index 0 is the bottom of the stack and size - 1 the top.
Value StateAt(const zk::Call& fn, const Value& index) {
    return fn.call(fun::ds_list_find_value, zk::On(Manager())[var::mStates].Get(), index);
}

// try { close the console; action } catch (e) { open it again; error line }
void Run(zk::Call& fn, Action action) {
    try {
        // Closing pops the top state, which is the console's blocking state while it is open. It
        // has to come before the action, so that the action finds the game's own state on top and
        // a state it pushes or changes to is not the one popped.
        tools::CloseConsole(fn);
        action(fn, fn.arg(0));
    } catch (const zk::Exception& caught) {
        // Nothing is rolled back here: whatever the action did before it threw stays, and the
        // console's new state goes on top of the stack as the action left it.
        const Value error = zk::Caught(caught);
        tools::OpenConsole(fn);
        tools::ShowError(fn, error);
    }
}

void GenOutline(zk::Call& fn, const Value& words) {
    const Value state = zk::New(fn, zkc_Script_OutlineGenState_code, fn.call(fun::real, Word(words, 1)),
                                fn.call(fun::real, Word(words, 2)));
    // Pushed rather than changed to, so the state that was running stays beneath it.
    fn.callOn(Manager(), var::PushState, state);
}

void ChangeStateByName(zk::Call& fn, const Value& words) {
    fn.callOn(Manager(), var::ChangeState, NewById(fn, fn.call(fun::asset_get_index, Word(words, 1))));
}

void SetReal(zk::Call& fn, const Value& words) {
    const Value target = fn.call(fun::asset_get_index, Word(words, 1));
    // The value goes through `real`, so this command sets numbers only; text that is no number
    // raises an error before the variable is touched.
    fn.call(fun::variable_instance_set, target, Word(words, 2), fn.call(fun::real, Word(words, 3)));
}

void RestartGame(zk::Call& fn, const Value&) {
    const double n = fn.call(fun::ds_list_size, zk::On(Manager())[var::mStates].Get()).Real();
    // The size is read once, before the loop, because each pop shrinks the list. With 3 states it
    // pops twice and leaves one for `ChangeState`; testing the live size instead would stop too
    // early, leaving 2 of 4.
    for (double i = 0; i < n - 1; ++i) fn.callOn(Manager(), var::PopState);
    fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_GamePlayState_code));
}

void ClearSave(zk::Call& fn, const Value&) {
    zk::global[var::saveData] = zk::New(fn, zkc_Script_GameSaveData_code);
    // The new record replaces the global one and is written out before the restart is requested.
    fn.callOn(zk::global[var::saveData].Get(), var::SaveToFile);
    fn.call(fun::game_restart);
}

void Tickets(zk::Call& fn, const Value& words) {
    // Converted first, so a word that is no number fails before the record is changed or saved.
    const Value amount = fn.call(fun::real, Word(words, 1));
    const Value save = zk::global[var::saveData];
    // Adds to the balance instead of setting it: with 50 tickets, "tickets 20" gives 70 and
    // "tickets -20" gives 30.
    zk::On(save)[var::tickets] = zk::On(save)[var::tickets].Get() + amount;
    fn.callOn(save, var::SaveToFile);
    fn.call(fun::game_restart);
}

void BgTile(zk::Call& fn, const Value& words) {
    // The word is joined on as text, without conversion: "bgtile 3" looks up the asset
    // `s_BackgroundTile3`.
    zk::global[var::backgroundTile] = fn.call(fun::asset_get_index, ZK_STR("s_BackgroundTile") + Word(words, 1));
    fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_GamePlayState_code));
}

void Unlock(zk::Call& fn, const Value& words) {
    fn.call(zkc_Script_unlock_character, fn.call(fun::real, Word(words, 1)));
}

void MergeCsv(zk::Call& fn, const Value&) {
    fn.callOn(Manager(), var::PushState, zk::New(fn, zkc_Script_MergeCSVState_code));
}

void LocalizeTest(zk::Call& fn, const Value&) {
    // The command returns at once. The created object does its work from alarms, the first one
    // step later, then clears the state stack itself and restarts the game when its walk ends.
    fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_LocalizationTest);
}

void BgIndex(zk::Call& fn, const Value& words) {
    // Writes to the bottom state, whatever is stacked above it.
    zk::On(StateAt(fn, Value(0.0)))[var::mBgIndex] = fn.call(fun::real, Word(words, 1));
}

// The player collides with walls only, and the round lasts 10 seconds.
void MusicTest(zk::Call& fn, const Value&) {
    for (zk::Self player : zk::With(fn, obj::o_Player)) {
        // A new array is made for each player instance and replaces its whole target list, so
        // targets it had before are dropped.
        Value targets = zk::NewArray();
        zk::Store(targets, 0, zk::Struct{{var::objType, Value(static_cast<double>(obj::o_Wall.index))}});
        player[var::mCollisionTargets] = targets;
    }
    // With the console's state already popped, the last entry is the state that was under it: of 2
    // states, index 1. That state must have an `mGameTimer`.
    const Value top =
        StateAt(fn, fn.call(fun::ds_list_size, zk::On(Manager())[var::mStates].Get()) - Value(1.0));
    const Value timer = zk::On(top)[var::mGameTimer];
    fn.callOn(timer, var::SetTime, 10000.0);
    // The timer's maximum gets the same 10000 (milliseconds) as its current time, so the two
    // agree.
    zk::On(timer)[var::_maxTime] = 10000.0;
}

void Hype(zk::Call& fn, const Value&) {
    // Only posts the event, with an empty struct as its data; the mode itself is left to whatever
    // handles that event.
    Post(fn, GameEvent::HYPE_MODE_STARTED, zk::NewStruct());
}

void PhantomUnlock(zk::Call& fn, const Value&) {
    fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_PhantomModeUnlockState_code));
}

void SunRay(zk::Call& fn, const Value&) {
    fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_SunRayState_code));
}

}  // namespace

// These methods run with the console as `self`, which `Run` relies on: closing, reopening and
// showing an error all use the console's own fields.
ZK_METHOD(o_DebugConsole, GenOutlineCommand) { Run(fn, GenOutline); }
ZK_METHOD(o_DebugConsole, ChangeStateCommand) { Run(fn, ChangeStateByName); }
ZK_METHOD(o_DebugConsole, SetRealCommand) { Run(fn, SetReal); }
ZK_METHOD(o_DebugConsole, RestartGameCommand) { Run(fn, RestartGame); }
ZK_METHOD(o_DebugConsole, ClearSaveCommand) { Run(fn, ClearSave); }
ZK_METHOD(o_DebugConsole, TicketsCommand) { Run(fn, Tickets); }
ZK_METHOD(o_DebugConsole, BgTileCommand) { Run(fn, BgTile); }
ZK_METHOD(o_DebugConsole, UnlockCommand) { Run(fn, Unlock); }
ZK_METHOD(o_DebugConsole, MergeCsvCommand) { Run(fn, MergeCsv); }
ZK_METHOD(o_DebugConsole, LocalizeTestCommand) { Run(fn, LocalizeTest); }
ZK_METHOD(o_DebugConsole, BgIndexCommand) { Run(fn, BgIndex); }
ZK_METHOD(o_DebugConsole, MusicTestCommand) { Run(fn, MusicTest); }
ZK_METHOD(o_DebugConsole, HypeCommand) { Run(fn, Hype); }
ZK_METHOD(o_DebugConsole, PhantomUnlockCommand) { Run(fn, PhantomUnlock); }
ZK_METHOD(o_DebugConsole, SunRayCommand) { Run(fn, SunRay); }

// function AddCustomCommands(): with (o_DebugConsole) AddCommand(name, handler) for each, in order.
ZK_SCRIPT(AddCustomCommands) {
    // Names must differ from each other and from the five built-in commands, which `Create` adds
    // first, since `AddCommand` throws on a name already present.
    const std::pair<const char*, CompiledScriptFunction> commands[] = {
        {"genoutline", zkc_Method_o_DebugConsole_GenOutlineCommand},
        {"changestate", zkc_Method_o_DebugConsole_ChangeStateCommand},
        {"setreal", zkc_Method_o_DebugConsole_SetRealCommand},
        {"restartgame", zkc_Method_o_DebugConsole_RestartGameCommand},
        {"clearsave", zkc_Method_o_DebugConsole_ClearSaveCommand},
        {"tickets", zkc_Method_o_DebugConsole_TicketsCommand},
        {"bgtile", zkc_Method_o_DebugConsole_BgTileCommand},
        {"unlock", zkc_Method_o_DebugConsole_UnlockCommand},
        {"mergecsv", zkc_Method_o_DebugConsole_MergeCsvCommand},
        {"localizetest", zkc_Method_o_DebugConsole_LocalizeTestCommand},
        {"bgindex", zkc_Method_o_DebugConsole_BgIndexCommand},
        {"musictest", zkc_Method_o_DebugConsole_MusicTestCommand},
        {"hype", zkc_Method_o_DebugConsole_HypeCommand},
        {"t", zkc_Method_o_DebugConsole_PhantomUnlockCommand},
        {"sunray", zkc_Method_o_DebugConsole_SunRayCommand}};
    // A console that already holds the set (a second console made while the
    // first lives) is left as it is: registering twice would throw.
    for (zk::Self console : zk::With(fn, obj::o_DebugConsole)) {
        // The first name in the table stands for the whole set. If it is renamed there, it must be
        // renamed here too, or a second pass over the same console would throw.
        if (fn.call(fun::ds_map_exists, console[var::mCommands].Get(), ZK_STR("genoutline"))) continue;
        for (const auto& [name, handler] : commands)
            fn.callOn(console.AsValue(), var::AddCommand, Value::String(name), fn.method(handler));
    }
}
