// `IOSCloudSave`, the cloud-save back end over Game Center saved games: the
// record lives in the saved game "savegame". A fetch reads it (event 85), or
// finds none (87); when several devices left versions of it, every version
// is merged into one copy, which is handed over at once and then written
// back in place of the versions. Every later save merges the local record
// into the copy and writes it. An answer that cannot be read (a cut list or
// record, a record that is no object) posts event 88 and changes nothing.
//   ---- Reading answers
//   ---- Answers
//   ---- Methods
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "services/Services.h"

ZK_VARIABLE(mDataLoadedStatus)
ZK_VARIABLE(mCloudData)
ZK_VARIABLE(mNumConflictSlotLoaded)
ZK_VARIABLE(mConflictSlots)
ZK_VARIABLE(mConflictSlotIndex)
ZK_VARIABLE(mMergedToWrite)
ZK_VARIABLE(msg)
ZK_VARIABLE(FetchSaveData)
ZK_VARIABLE(SaveGame)
ZK_VARIABLE(GetSaveGame)
ZK_VARIABLE(TriggerErrorMessage)
ZK_VARIABLE(OnAsyncEvent)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(json_parse)
ZK_FUNCTION(json_stringify)
ZK_FUNCTION(is_struct)
ZK_FUNCTION(is_array)
ZK_FUNCTION(array_length)
ZK_FUNCTION(array_push)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(variable_struct_get)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(GameCenter_SavedGames_Fetch)
ZK_FUNCTION(GameCenter_SavedGames_GetData)
ZK_FUNCTION(GameCenter_SavedGames_Save)
ZK_FUNCTION(GameCenter_SavedGames_Delete)

using zk::Value;

namespace {

constexpr const char* kSlot = "savegame";

// ---- Reading answers

void Log(zk::Call& fn, const Value& text) { fn.call(fun::show_debug_message, text); }
void Log(zk::Call& fn, const char* text) { Log(fn, Value::String(text)); }
Value Text(zk::Call& fn, const Value& v) { return fn.call(fun::string, v); }
Value Find(zk::Call& fn, const Value& map, const char* key) {
    return fn.call(fun::ds_map_find_value, map, Value::String(key));
}
void PostError(zk::Call& fn, const char* message) {
    Post(fn, GameEvent::CLOUD_ERROR, zk::Struct{{var::msg, Value::String(message)}});
}

// json_parse of a text, trapped: undefined when it is no JSON.
Value Parse(zk::Call& fn, const Value& text) {
    try {
        return fn.call(fun::json_parse, text);
    } catch (const zk::Exception&) {
        return Value::Undefined();
    }
}
// A saved list of slots: an array, or undefined when the text is no list.
Value ParseSlots(zk::Call& fn, const Value& text) {
    if (KindOf(text) != KIND_STRING) return Value::Undefined();
    Value slots = Parse(fn, text);
    return fn.call(fun::is_array, slots) ? slots : Value::Undefined();
}
// A saved record brought to the current version and sanitised; undefined
// when the text holds no record.
Value ParseRecord(zk::Call& fn, const Value& text) {
    if (KindOf(text) != KIND_STRING) return Value::Undefined();
    Value record = Parse(fn, text);
    if (!fn.call(fun::is_struct, record)) return Value::Undefined();
    try {
        fn.call(zkc_Script_HandleSaveDataVersionUpgrade, record);
        fn.call(zkc_Script_sanitise_savedata, record);
    } catch (const zk::Exception&) {
        return Value::Undefined();
    }
    return record;
}
// A slot's name; undefined when the element names none. The fetch answer
// lists objects; the conflict answer lists each saved game as its JSON text.
Value SlotName(zk::Call& fn, const Value& element) {
    const Value slot = KindOf(element) == KIND_STRING ? Parse(fn, element) : element;
    if (!fn.call(fun::is_struct, slot) || !fn.call(fun::variable_struct_exists, slot, ZK_STR("name")))
        return Value::Undefined();
    return fn.call(fun::variable_struct_get, slot, ZK_STR("name"));
}
void ClearPass(zk::Call& fn) {
    fn.self[var::mNumConflictSlotLoaded] = 0.0;
    fn.self[var::mConflictSlotIndex] = 0.0;
    fn.self[var::mConflictSlots] = zk::NewArray();
}
bool InPass(zk::Call& fn) {
    const Value slots = fn.self[var::mConflictSlots];
    return fn.call(fun::is_array, slots) && fn.call(fun::array_length, slots) > 0.0;
}

// ---- Answers

void OnFetch(zk::Call& fn, const Value& map) {
    if (!Find(fn, map, "success")) {
        fn.callOn(fn.self.AsValue(), var::TriggerErrorMessage, map, ZK_STR("ICLOUD DRIVE NOT ENABLED"));
        return;
    }
    const Value slots = ParseSlots(fn, Find(fn, map, "slots"));
    if (slots.Kind() == KIND_UNDEFINED) return PostError(fn, "Cloud save: the list of saved games could not be read.");
    const int32_t n = fn.call(fun::array_length, slots).Int();
    Log(fn, ZK_STR(">>>Save Slots: ") + Text(fn, Value(n)));
    bool found = false;
    for (int32_t i = 0; i < n; ++i) {
        const Value name = SlotName(fn, zk::At(slots, i));
        Log(fn, ZK_STR("Slot ") + Text(fn, Value(i)) + ZK_STR(": ") + Text(fn, name));
        found = found || services::IsText(name, kSlot);
    }
    if (found) {
        fn.call(fun::GameCenter_SavedGames_GetData, ZK_STR("savegame"));
        return;
    }
    fn.self[var::mDataLoadedStatus] = -1.0;
    Post(fn, GameEvent::CLOUD_DATA_UNAVAILABLE);
}

// Only the versions of "savegame" make a conflict, and only two or more.
void OnConflict(zk::Call& fn, const Value& map) {
    Log(fn, ">>>GameCenter_SavedGames_HasConflict");
    const Value slots = ParseSlots(fn, Find(fn, map, "slots"));
    Value versions = zk::NewArray();
    if (slots.Kind() == KIND_UNDEFINED) {
        PostError(fn, "Cloud save: the list of conflicting saved games could not be read.");
    } else {
        const int32_t n = fn.call(fun::array_length, slots).Int();
        for (int32_t i = 0; i < n; ++i)
            if (services::IsText(SlotName(fn, zk::At(slots, i)), kSlot)) fn.call(fun::array_push, versions, zk::At(slots, i));
    }
    const int32_t count = fn.call(fun::array_length, versions).Int();
    Log(fn, ZK_STR("Conflicts: ") + Text(fn, Value(count)));
    ClearPass(fn);
    if (count >= 2) fn.self[var::mConflictSlots] = versions;
}

void OnData(zk::Call& fn, const Value& map) {
    if (!Find(fn, map, "success")) {
        fn.callOn(fn.self.AsValue(), var::TriggerErrorMessage, map);
        return;
    }
    const Value data = Find(fn, map, "data");
    Log(fn, ZK_STR("Slot Data: ") + Text(fn, data));
    const Value record = ParseRecord(fn, data);
    if (!InPass(fn)) {
        if (record.Kind() == KIND_UNDEFINED) return PostError(fn, "Cloud save: the saved game is damaged and was not loaded.");
        fn.self[var::mCloudData] = record;
        fn.self[var::mDataLoadedStatus] = 1.0;
        Post(fn, GameEvent::CLOUD_DATA_LOADED);
        return;
    }
    if (record.Kind() == KIND_UNDEFINED) {
        // A damaged version ends the pass: nothing is deleted or written.
        ClearPass(fn);
        fn.self[var::mCloudData] = Value::Undefined();
        return PostError(fn, "Cloud save: a saved version is damaged; the versions were kept as they are.");
    }
    fn.self[var::mNumConflictSlotLoaded] += 1.0;
    const Value loaded = fn.self[var::mNumConflictSlotLoaded];
    if (fn.call(fun::is_struct, fn.self[var::mCloudData].Get())) {
        Log(fn, ">>>Merging conflicted save files");
        fn.self[var::mConflictSlotIndex] = loaded - 1.0;
        fn.call(zkc_Script_overwrite_savedata, record, fn.self[var::mCloudData].Get());
    } else {
        fn.self[var::mCloudData] = record;
        Log(fn, ">>>Grab first conflicted save");
    }
    const Value total = fn.call(fun::array_length, fn.self[var::mConflictSlots].Get());
    Log(fn, ZK_STR(">>>>") + Text(fn, loaded) + ZK_STR("/") + Text(fn, total));
    if (loaded == total) {
        // The merged copy is handed over before anything is deleted, so a
        // failure or a kill from here on loses no device's progress.
        fn.self[var::mDataLoadedStatus] = 1.0;
        Post(fn, GameEvent::CLOUD_DATA_LOADED);
        fn.self[var::mMergedToWrite] = Value::Bool(true);
        fn.call(fun::GameCenter_SavedGames_Delete, ZK_STR("savegame"));
    }
}

// A failed delete or save after a pass is only logged: the merged copy has
// been handed over already, and the next save writes it.
void OnDelete(zk::Call& fn, const Value& map) {
    if (!fn.self[var::mMergedToWrite].Get()) return;
    fn.self[var::mMergedToWrite] = Value::Bool(false);
    ClearPass(fn);
    if (!Find(fn, map, "success")) return Log(fn, ">>>GameCenter_SavedGames_Delete: failed");
    Log(fn, ">>>Deleted conflicted slots.");
    Log(fn, ">>>Saving new data");
    const Value text = fn.call(fun::json_stringify, fn.self[var::mCloudData].Get());
    Log(fn, text);
    fn.call(fun::GameCenter_SavedGames_Save, ZK_STR("savegame"), text);
}

void OnSave(zk::Call& fn, const Value& map) {
    if (Find(fn, map, "success")) {
        Log(fn, ">>>GameCenter_SavedGames_Save: success");
        if (fn.self[var::mDataLoadedStatus].Get() == 0.0) fn.call(fun::GameCenter_SavedGames_Fetch);
        return;
    }
    Log(fn, ">>>GameCenter_SavedGames_Save: failed");
}

void OnResolve(zk::Call& fn, const Value& map) {
    ClearPass(fn);
    if (Find(fn, map, "success")) fn.call(fun::GameCenter_SavedGames_Fetch);
}

}  // namespace

// ---- Methods

ZK_METHOD(IOSCloudSave, FetchSaveData) { fn.call(fun::GameCenter_SavedGames_Fetch); }

// SaveGame = function(record) {
//     if (mDataLoadedStatus == 0) return;
//     if (is_struct(mCloudData)) { if (should_overwritten_savedata(record, mCloudData)) overwrite_savedata(record, mCloudData); }
//     else mCloudData = record;
//     GameCenter_SavedGames_Save("savegame", json_stringify(mCloudData));
// };
ZK_METHOD(IOSCloudSave, SaveGame) {
    if (fn.self[var::mDataLoadedStatus].Get() == 0.0) return;
    const Value& record = fn.arg(0);
    const Value cloud = fn.self[var::mCloudData];
    if (fn.call(fun::is_struct, cloud)) {
        if (fn.call(zkc_Script_should_overwritten_savedata, record, cloud))
            fn.call(zkc_Script_overwrite_savedata, record, cloud);
    } else {
        // The record itself: later saves merge it into itself, which changes
        // nothing (the merge reads a copy of its source), and write it whole.
        fn.self[var::mCloudData] = record;
    }
    fn.call(fun::GameCenter_SavedGames_Save, ZK_STR("savegame"), fn.call(fun::json_stringify, fn.self[var::mCloudData].Get()));
}

ZK_METHOD(IOSCloudSave, GetSaveGame) { fn.ret(fn.self[var::mCloudData].Get()); }

// TriggerErrorMessage = function(map, text = "") {
//     var message = text;
//     if (ds_map_exists(map, "error_code") && ds_map_exists(map, "error_message"))
//         message = "Error: " + string(map[? "error_code"]) + " - " + map[? "error_message"];
//     trigger_event(88, { msg: message });
// };
ZK_METHOD(IOSCloudSave, TriggerErrorMessage) {
    const Value& map = fn.arg(0);
    Value message = fn.arg(1).Kind() == KIND_UNDEFINED ? Value(ZK_STR("")) : fn.arg(1);
    if (fn.call(fun::ds_map_exists, map, ZK_STR("error_code")) && fn.call(fun::ds_map_exists, map, ZK_STR("error_message")))
        message = ZK_STR("Error: ") + Text(fn, Find(fn, map, "error_code")) + ZK_STR(" - ") +
                  Text(fn, Find(fn, map, "error_message"));
    Post(fn, GameEvent::CLOUD_ERROR, zk::Struct{{var::msg, message}});
}

ZK_METHOD(IOSCloudSave, OnAsyncEvent) {
    const Value& map = fn.arg(0);
    const Value type = Find(fn, map, "type");
    if (services::IsText(type, "GameCenter_SavedGames_Save")) OnSave(fn, map);
    else if (services::IsText(type, "GameCenter_SavedGames_Fetch")) OnFetch(fn, map);
    else if (services::IsText(type, "GameCenter_SavedGames_GetData")) OnData(fn, map);
    else if (services::IsText(type, "GameCenter_SavedGames_Delete")) OnDelete(fn, map);
    else if (services::IsText(type, "GameCenter_SavedGames_ResolveConflict")) OnResolve(fn, map);
    else if (services::IsText(type, "GameCenter_SavedGames_HasConflict")) OnConflict(fn, map);
}

ZK_CONSTRUCTOR(IOSCloudSave) {
    fn.constructor(zkc_Script_ICloudSaveHandler_code, {{var::FetchSaveData, zkc_Method_IOSCloudSave_FetchSaveData},
                                                       {var::SaveGame, zkc_Method_IOSCloudSave_SaveGame},
                                                       {var::GetSaveGame, zkc_Method_IOSCloudSave_GetSaveGame},
                                                       {var::TriggerErrorMessage, zkc_Method_IOSCloudSave_TriggerErrorMessage},
                                                       {var::OnAsyncEvent, zkc_Method_IOSCloudSave_OnAsyncEvent}});
    fn.self[var::mDataLoadedStatus] = 0.0;
    fn.self[var::mCloudData] = Value::Undefined();
    fn.self[var::mNumConflictSlotLoaded] = 0.0;
    fn.self[var::mConflictSlots] = zk::NewArray();
    fn.self[var::mConflictSlotIndex] = 0.0;
    fn.self[var::mMergedToWrite] = Value::Bool(false);
}
