// `AchievementTracker` and `AchievementProfile`: every bus message is shown
// to each open achievement's rule; progress is queued by identifier and
// reported (event 66, one per queued achievement) when event 69 arrives.
#include "framework/Framework.h"
#include "services/Services.h"

ZK_VARIABLE(mAchievements)
ZK_VARIABLE(mAchievementsToReport)
ZK_VARIABLE(idString)
ZK_VARIABLE(fulfilled)
ZK_VARIABLE(percent)
ZK_VARIABLE(achievementID)
ZK_VARIABLE(evt)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(AddAchievement)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_size)
ZK_FUNCTION(ds_map_clear)
ZK_FUNCTION(ds_map_find_first)
ZK_FUNCTION(ds_map_find_next)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(array_length)
ZK_FUNCTION(array_push)

using zk::Value;

// function AchievementProfile(id, rule) constructor {
//     idString = id; fulfilled = false; percent = 0; OnEvent = rule;
// }
ZK_CONSTRUCTOR(AchievementProfile) {
    fn.constructor();
    fn.self[var::idString] = fn.arg(0);
    fn.self[var::fulfilled] = Value::Bool(false);
    fn.self[var::percent] = 0.0;
    fn.self[var::OnEvent] = fn.arg(1);
}

// AddAchievement = function(id, rule) { array_push(mAchievements, new AchievementProfile(id, rule)); };
ZK_METHOD(AchievementTracker, AddAchievement) {
    fn.call(fun::array_push, fn.self[var::mAchievements].Get(),
            zk::New(fn, zkc_Script_AchievementProfile_code, fn.arg(0), fn.arg(1)));
}

// OnEvent = function(message) {
//     if (message.evt == 69) {
//         var n = ds_map_size(mAchievementsToReport), key = ds_map_find_first(mAchievementsToReport);
//         repeat (n) {
//             var p = mAchievementsToReport[? key];
//             trigger_event(66, { achievementID: p.idString, percent: p.percent });
//             if (p.percent >= 100) p.fulfilled = true;
//             key = ds_map_find_next(mAchievementsToReport, key);
//         }
//         ds_map_clear(mAchievementsToReport);
//         return;
//     }
//     var n = array_length(mAchievements);
//     for (var i = 0; i < n; i++) {
//         var p = mAchievements[i];
//         if (p.fulfilled) continue;
//         var answer = p.OnEvent(message);
//         if (answer > 0) { p.percent = max(p.percent, answer); mAchievementsToReport[? p.idString] = p; }
//     }
// };
ZK_METHOD(AchievementTracker, OnEvent) {
    const Value& message = fn.arg(0);
    const Value queue = fn.self[var::mAchievementsToReport];
    if (zk::On(message)[var::evt].Get() == static_cast<double>(GameEvent::REPORT_ACHIEVEMENTS)) {
        const int32_t n = fn.call(fun::ds_map_size, queue).Int();
        Value key = fn.call(fun::ds_map_find_first, queue);
        for (int32_t i = 0; i < n; ++i) {
            const Value profile = fn.call(fun::ds_map_find_value, queue, key);
            Post(fn, GameEvent::ACHIEVEMENT_PROGRESS,
                 zk::Struct{{var::achievementID, zk::On(profile)[var::idString]},
                            {var::percent, zk::On(profile)[var::percent]}});
            if (zk::On(profile)[var::percent].Get() >= 100.0) zk::On(profile)[var::fulfilled] = Value::Bool(true);
            key = fn.call(fun::ds_map_find_next, queue, key);
        }
        fn.call(fun::ds_map_clear, queue);
        return;
    }
    const Value list = fn.self[var::mAchievements];
    const int32_t n = fn.call(fun::array_length, list).Int();
    for (int32_t i = 0; i < n; ++i) {
        const Value profile = zk::At(list, i);
        if (zk::On(profile)[var::fulfilled].Get()) continue;
        const Value answer = fn.callValue(zk::On(profile)[var::OnEvent].Get(), message);
        if (answer > 0.0) {
            const Value best = zk::On(profile)[var::percent];
            if (answer > best) zk::On(profile)[var::percent] = answer;
            fn.call(fun::ds_map_set, queue, zk::On(profile)[var::idString].Get(), profile);
        }
    }
}

// function AchievementTracker() constructor { mAchievements = []; mAchievementsToReport = ds_map_create(); }
ZK_CONSTRUCTOR(AchievementTracker) {
    fn.constructor({{var::AddAchievement, zkc_Method_AchievementTracker_AddAchievement},
                    {var::OnEvent, zkc_Method_AchievementTracker_OnEvent}});
    fn.self[var::mAchievements] = zk::NewArray();
    fn.self[var::mAchievementsToReport] = fn.call(fun::ds_map_create);
}
