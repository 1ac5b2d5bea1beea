// `ICloudSaveHandler`, the cloud-save back end as the controller sees it
// (fetch, save, the copy read, the service's answers), every method empty
// until a back end binds its own; and `should_overwritten_savedata`, the one
// decision whether a local and a cloud record are merged: always.
#include "services/Services.h"

ZK_VARIABLE(FetchSaveData)
ZK_VARIABLE(SaveGame)
ZK_VARIABLE(GetSaveGame)
ZK_VARIABLE(OnAsyncEvent)
ZK_VARIABLE(should_overwritten_savedata)
ZK_FUNCTION(method)

ZK_METHOD(ICloudSaveHandler, Nothing) {}

ZK_CONSTRUCTOR(ICloudSaveHandler) {
    fn.constructor({{var::FetchSaveData, zkc_Method_ICloudSaveHandler_Nothing},
                    {var::SaveGame, zkc_Method_ICloudSaveHandler_Nothing},
                    {var::GetSaveGame, zkc_Method_ICloudSaveHandler_Nothing},
                    {var::OnAsyncEvent, zkc_Method_ICloudSaveHandler_Nothing}});
}

// function should_overwritten_savedata(local, cloud) { return true; }
ZK_SCRIPT(should_overwritten_savedata) { fn.ret(zk::Value::Bool(true)); }

ZK_GLOBAL_SCRIPT(should_overwritten_savedata) {
    zk::global[var::should_overwritten_savedata] =
        fn.call(fun::method, zk::Value::Undefined(), zk::FunctionRef(zkc_Script_should_overwritten_savedata_code));
}
