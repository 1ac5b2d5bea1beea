// The progression tests' calls of the record's methods (found through its
// shared part, which a member read does not reach).
#include "game/progression/ProgressionTestSupport.h"

ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(LoadFromFile)

ZK_SCRIPT(progression_test_save) {
    if (fn.argCount() > 1) fn.callOn(fn.arg(0), var::SaveToFile, fn.arg(1));
    else fn.callOn(fn.arg(0), var::SaveToFile);
}
ZK_SCRIPT(progression_test_load) { fn.callOn(fn.arg(0), var::LoadFromFile); }

namespace progressiontest {
void SaveRecord(const Value& record) { Script(zkc_Script_progression_test_save, {record}); }
void SaveRecord(const Value& record, bool notify) { Script(zkc_Script_progression_test_save, {record, Value::Bool(notify)}); }
void LoadRecord(const Value& record) { Script(zkc_Script_progression_test_load, {record}); }
}  // namespace progressiontest
