// `TestCloudSave`, a cloud-save back end kept in the save area's file
// "cloudsavegame": made, it reports a successful sign-in; a fetch reads the
// file, a save writes it whole. A file that holds no record is reported
// (event 88) and left as it is.
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "services/Services.h"

ZK_VARIABLE(mDataLoadedStatus)
ZK_VARIABLE(mCloudData)
ZK_VARIABLE(success)
ZK_VARIABLE(msg)
ZK_VARIABLE(FetchSaveData)
ZK_VARIABLE(SaveGame)
ZK_VARIABLE(GetSaveGame)
ZK_VARIABLE(OnAsyncEvent)
ZK_FUNCTION(file_exists)
ZK_FUNCTION(file_text_open_read)
ZK_FUNCTION(file_text_open_write)
ZK_FUNCTION(file_text_read_string)
ZK_FUNCTION(file_text_write_string)
ZK_FUNCTION(file_text_close)
ZK_FUNCTION(json_parse)
ZK_FUNCTION(json_stringify)
ZK_FUNCTION(is_struct)
ZK_FUNCTION(GameCenter_SavedGames_Save)

using zk::Value;

ZK_METHOD(TestCloudSave, Nothing) {}

// FetchSaveData = function() {
//     if (file_exists("cloudsavegame")) {
//         var file = file_text_open_read("cloudsavegame"), text = file_text_read_string(file);
//         file_text_close(file);
//         mCloudData = json_parse(text); mDataLoadedStatus = 1; trigger_event(85, -4);
//     } else { mDataLoadedStatus = -1; trigger_event(87, -4); }
// };
ZK_METHOD(TestCloudSave, FetchSaveData) {
    if (!fn.call(fun::file_exists, ZK_STR("cloudsavegame"))) {
        fn.self[var::mDataLoadedStatus] = -1.0;
        Post(fn, GameEvent::CLOUD_DATA_UNAVAILABLE);
        return;
    }
    const Value file = fn.call(fun::file_text_open_read, ZK_STR("cloudsavegame"));
    const Value text = fn.call(fun::file_text_read_string, file);
    fn.call(fun::file_text_close, file);
    Value record = Value::Undefined();
    try {
        record = fn.call(fun::json_parse, text);
    } catch (const zk::Exception&) {
    }
    if (!fn.call(fun::is_struct, record)) {
        Post(fn, GameEvent::CLOUD_ERROR,
             zk::Struct{{var::msg, ZK_STR("Cloud save: the stored copy is damaged and was not loaded.")}});
        return;
    }
    fn.self[var::mCloudData] = record;
    fn.self[var::mDataLoadedStatus] = 1.0;
    Post(fn, GameEvent::CLOUD_DATA_LOADED);
}

// SaveGame = function(record) {
//     if (mDataLoadedStatus == 0) return;
//     var text = json_stringify(record), file = file_text_open_write("cloudsavegame");
//     file_text_write_string(file, text); GameCenter_SavedGames_Save("cloudsavegame", text); file_text_close(file);
// };
ZK_METHOD(TestCloudSave, SaveGame) {
    if (fn.self[var::mDataLoadedStatus].Get() == 0.0) return;
    const Value text = fn.call(fun::json_stringify, fn.arg(0));
    const Value file = fn.call(fun::file_text_open_write, ZK_STR("cloudsavegame"));
    fn.call(fun::file_text_write_string, file, text);
    fn.call(fun::GameCenter_SavedGames_Save, ZK_STR("cloudsavegame"), text);
    fn.call(fun::file_text_close, file);
}

ZK_METHOD(TestCloudSave, GetSaveGame) { fn.ret(fn.self[var::mCloudData].Get()); }

ZK_CONSTRUCTOR(TestCloudSave) {
    fn.constructor(zkc_Script_ICloudSaveHandler_code, {{var::FetchSaveData, zkc_Method_TestCloudSave_FetchSaveData},
                                                       {var::SaveGame, zkc_Method_TestCloudSave_SaveGame},
                                                       {var::GetSaveGame, zkc_Method_TestCloudSave_GetSaveGame},
                                                       {var::OnAsyncEvent, zkc_Method_TestCloudSave_Nothing}});
    fn.self[var::mDataLoadedStatus] = 0.0;
    fn.self[var::mCloudData] = Value::Undefined();
    Post(fn, GameEvent::AUTHENTICATION_RESULT, zk::Struct{{var::success, Value::Bool(true)}});
}
