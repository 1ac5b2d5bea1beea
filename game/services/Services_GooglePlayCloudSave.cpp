// `GooglePlayCloudSave`, the cloud-save back end over Play services saved
// games: one snapshot "savegame" that is opened before it is read or
// overwritten and closed by committing it; a read or a write waits for the
// open answer. A snapshot text that holds no record, or any error while an
// opened snapshot is taken in, is reported (event 88).
// A save waiting for the open answer commits the local record merged into
// the opened copy.
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "services/Services.h"

ZK_VARIABLE(mDataLoadedStatus)
ZK_VARIABLE(mCloudData)
ZK_VARIABLE(mIsSlotOpened)
ZK_VARIABLE(mToLoad)
ZK_VARIABLE(mToSave)
ZK_VARIABLE(mToSaveRecord)
ZK_VARIABLE(mThumbnailPath)
ZK_VARIABLE(uniqueName)
ZK_VARIABLE(msg)
ZK_VARIABLE(message)
ZK_VARIABLE(FetchSaveData)
ZK_VARIABLE(SaveGame)
ZK_VARIABLE(GetSaveGame)
ZK_VARIABLE(OnAsyncEvent)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(json_parse)
ZK_FUNCTION(json_stringify)
ZK_FUNCTION(is_struct)
ZK_FUNCTION(is_array)
ZK_FUNCTION(array_length)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)

using zk::Value;

namespace {
Value Find(zk::Call& fn, const Value& map, const char* key) {
    return fn.call(fun::ds_map_find_value, map, Value::String(key));
}
void Log(zk::Call& fn, const Value& text) { fn.call(fun::show_debug_message, text); }
Value Parse(zk::Call& fn, const Value& text) {
    if (KindOf(text) != KIND_STRING) return Value::Undefined();
    try {
        return fn.call(fun::json_parse, text);
    } catch (const zk::Exception&) {
        return Value::Undefined();
    }
}
// A copy that shares nothing with the record.
Value DeepCopy(zk::Call& fn, const Value& record) {
    return fn.call(fun::json_parse, fn.call(fun::json_stringify, record));
}
// The local record merged into the cloud copy; with no copy the record
// itself becomes it, so that later saves merge it into itself, which changes
// nothing (the merge reads a copy of its source), and commit it as it is then.
void MergeIntoCopy(zk::Call& fn, const Value& record) {
    const Value cloud = fn.self[var::mCloudData];
    if (fn.call(fun::is_struct, cloud)) {
        if (fn.call(zkc_Script_should_overwritten_savedata, record, cloud)) fn.call(zkc_Script_overwrite_savedata, record, cloud);
    } else {
        fn.self[var::mCloudData] = record;
    }
}
// The copy committed to the snapshot "savegame" (new, or closing the open one).
void Commit(zk::Call& fn, const char* request) {
    services::PlatformStubCall(fn, request, ZK_STR("savegame"), ZK_STR("save game"),
                               fn.call(fun::json_stringify, fn.self[var::mCloudData].Get()), fn.self[var::mThumbnailPath].Get());
}

void OnLoad(zk::Call& fn, const Value& map) {
    Log(fn, ZK_STR("===GooglePlayServices_SavedGames_Load==="));
    if (!Find(fn, map, "success")) {
        Log(fn, ZK_STR("GooglePlayServices_SavedGames_Load: failed"));
        return Post(fn, GameEvent::CLOUD_DATA_UNAVAILABLE);
    }
    const Value snapshots = Parse(fn, Find(fn, map, "snapshots"));
    const int32_t n = fn.call(fun::is_array, snapshots) ? fn.call(fun::array_length, snapshots).Int() : 0;
    Log(fn, ZK_STR("GooglePlayServices_SavedGames_Load: snapshots count: ") + fn.call(fun::string, Value(n)));
    for (int32_t i = 0; i < n; ++i) {
        const Value entry = zk::At(snapshots, i);
        if (fn.call(fun::is_struct, entry) && fn.call(fun::variable_struct_exists, entry, ZK_STR("uniqueName")) &&
            services::IsText(zk::On(entry)[var::uniqueName].Get(), "savegame")) {
            services::PlatformStubCall(fn, "GooglePlayServices_SavedGames_Open", ZK_STR("savegame"));
            return;
        }
    }
    fn.self[var::mDataLoadedStatus] = -1.0;
    Post(fn, GameEvent::CLOUD_DATA_UNAVAILABLE);
}

// What the controller shows for an error caught in an open answer: the
// runtime error's message, or the thrown value as text.
Value ErrorText(zk::Call& fn, const Value& caught) {
    if (fn.call(fun::is_struct, caught) && fn.call(fun::variable_struct_exists, caught, ZK_STR("message")))
        return zk::On(caught)[var::message].Get();
    return fn.call(fun::string, caught);
}

void OnOpen(zk::Call& fn, const Value& map) {
    if (!Find(fn, map, "success")) {
        services::PlatformStubCall(fn, "GooglePlayServices_SavedGames_Load", Value::Bool(true));
        return;
    }
    // Every step of an opened snapshot, the listeners of event 85 among them
    // (they run inside the post), is trapped: an error is reported as 88.
    try {
        const Value record = fn.call(fun::json_parse, Find(fn, map, "data"));
        if (!fn.call(fun::is_struct, record)) {
            Post(fn, GameEvent::CLOUD_ERROR,
                 zk::Struct{{var::msg, ZK_STR("Cloud save: the saved game is damaged and was not loaded.")}});
            return;
        }
        fn.self[var::mCloudData] = record;
        fn.self[var::mDataLoadedStatus] = 1.0;
        fn.self[var::mIsSlotOpened] = Value::Bool(true);
        if (fn.self[var::mToLoad].Get()) {
            fn.self[var::mToLoad] = Value::Bool(false);
            Post(fn, GameEvent::CLOUD_DATA_LOADED);
        }
        if (fn.self[var::mToSave].Get()) {
            fn.self[var::mToSave] = Value::Bool(false);
            MergeIntoCopy(fn, fn.self[var::mToSaveRecord].Get());
            fn.self[var::mToSaveRecord] = Value::Undefined();
            Commit(fn, "GooglePlayServices_SavedGames_CommitAndClose");
        }
    } catch (const zk::Exception& caught) {
        Post(fn, GameEvent::CLOUD_ERROR, zk::Struct{{var::msg, ErrorText(fn, zk::Caught(caught))}});
    }
}
}  // namespace

// FetchSaveData = function() {
//     GooglePlayServices_SavedGames_Load(true); mToLoad = true; sprite_save_w(s_SaveThumbnail, 0, mThumbnailPath);
// };
ZK_METHOD(GooglePlayCloudSave, FetchSaveData) {
    services::PlatformStubCall(fn, "GooglePlayServices_SavedGames_Load", Value::Bool(true));
    fn.self[var::mToLoad] = Value::Bool(true);
    fn.call(zkc_Script_sprite_save_w, 137.0, 0.0, fn.self[var::mThumbnailPath].Get());
}

ZK_METHOD(GooglePlayCloudSave, SaveGame) {
    if (fn.self[var::mDataLoadedStatus].Get() == 0.0) return;
    const Value& record = fn.arg(0);
    if (fn.self[var::mIsSlotOpened].Get()) {
        MergeIntoCopy(fn, record);
        Commit(fn, "GooglePlayServices_SavedGames_CommitAndClose");
    } else if (fn.self[var::mDataLoadedStatus].Get() == -1.0) {
        MergeIntoCopy(fn, record);
        Commit(fn, "GooglePlayServices_SavedGames_CommitNew");
    } else {
        // The snapshot opens first; its answer merges the record into the
        // copy it reads and commits that.
        fn.self[var::mToSave] = Value::Bool(true);
        fn.self[var::mToSaveRecord] = DeepCopy(fn, record);
        services::PlatformStubCall(fn, "GooglePlayServices_SavedGames_Open", ZK_STR("savegame"));
    }
}

ZK_METHOD(GooglePlayCloudSave, GetSaveGame) { fn.ret(fn.self[var::mCloudData].Get()); }

ZK_METHOD(GooglePlayCloudSave, OnAsyncEvent) {
    const Value& map = fn.arg(0);
    const Value type = Find(fn, map, "type");
    if (services::IsText(type, "GooglePlayServices_SavedGames_Load")) OnLoad(fn, map);
    else if (services::IsText(type, "GooglePlayServices_SavedGames_Open")) OnOpen(fn, map);
    else if (services::IsText(type, "GooglePlayServices_SavedGames_CommitNew") ||
             services::IsText(type, "GooglePlayServices_SavedGames_CommitAndClose")) {
        if (Find(fn, map, "success")) fn.self[var::mIsSlotOpened] = Value::Bool(false);
    }
}

ZK_CONSTRUCTOR(GooglePlayCloudSave) {
    fn.constructor(zkc_Script_ICloudSaveHandler_code,
                   {{var::FetchSaveData, zkc_Method_GooglePlayCloudSave_FetchSaveData},
                    {var::SaveGame, zkc_Method_GooglePlayCloudSave_SaveGame},
                    {var::GetSaveGame, zkc_Method_GooglePlayCloudSave_GetSaveGame},
                    {var::OnAsyncEvent, zkc_Method_GooglePlayCloudSave_OnAsyncEvent}});
    fn.self[var::mDataLoadedStatus] = 0.0;
    fn.self[var::mCloudData] = Value::Undefined();
    fn.self[var::mIsSlotOpened] = Value::Bool(false);
    fn.self[var::mToLoad] = Value::Bool(false);
    fn.self[var::mToSave] = Value::Bool(false);
    fn.self[var::mThumbnailPath] = ZK_STR("save_thumbnail.png");
}
