// Unlock records and mode rules, tickets, unlock costs and the dated bonus
// events: reads and small writes of the save record, never a save.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "widgets/Widgets.h"

#include <algorithm>
#include <cstdint>

// Answers what the player owns, what the next unlock costs and how many tickets a score earns,
// working on the save record held in a global. Characters, sawblades and backgrounds are kept as
// lists of ids, while modes are bits of one number. The three unlock scripts ask their matching
// is_..._unlocked script first and then share one helper that extends the list. Costs follow from
// the length of the same lists, so each unlock moves the next price. Ticket rewards look up the
// first bonus event that applies to the mode and multiply by its scale.
ZK_VARIABLE(saveData)
ZK_VARIABLE(unlockedCharacters)
ZK_VARIABLE(unlockedVudirivud)
ZK_VARIABLE(unlockedBackgrounds)
ZK_VARIABLE(unlockCount)
ZK_VARIABLE(unlockedModes)
ZK_VARIABLE(highscore)
ZK_VARIABLE(phantomHighscore)
ZK_VARIABLE(totalSaws)
ZK_VARIABLE(ticketBonusEvents)
ZK_VARIABLE(DoesBonusApply)
ZK_VARIABLE(GetBonusScale)
ZK_VARIABLE(GetDescription)
ZK_BUILTIN_VARIABLE(current_day)
ZK_BUILTIN_VARIABLE(current_month)
ZK_FUNCTION(array_length)

using zk::Value;

namespace {

Value Save() { return zk::global[var::saveData]; }

int32_t Length(zk::Call& fn, const Value& list) {
    // A value that is not an array counts as empty: nothing is held in it, and the first unlock is
    // stored at index 0.
    return list.Kind() == KIND_ARRAY ? fn.call(fun::array_length, list).Int() : 0;
}

bool Holds(zk::Call& fn, const Value& list, const Value& item) {
    const int32_t n = Length(fn, list);
    for (int32_t i = 0; i < n; ++i)
        if (zk::At(list, i) == item) return true;
    return false;
}

// Appends the item to the list member, counts a character, tells the bus.
void Unlock(zk::Call& fn, const zk::VariableName& member, bool counted, bool already, const char* error) {
    // The throw comes before any write, so a refused unlock leaves the list and the count as they
    // were.
    if (already) zk::Throw(Value::String(error));
    Value list = zk::On(Save())[member];
    zk::Store(list, Length(fn, list), fn.arg(0));
    zk::On(Save())[member] = list;
    if (counted) zk::On(Save())[var::unlockCount] += 1;
    // Posted last, so a handler that reads the record finds the new item and count in place.
    Post(fn, GameEvent::ITEM_UNLOCKED, zk::NewStruct());
}

// min(200, below threshold ? base + 5 (n - 1) : high + 5 (n - threshold))
double Cost(int32_t n, int32_t threshold, double base, double high) {
    // n is the number of items already held. For characters (19, 10, 100), 1 held gives 10, 18
    // give 95, 19 give 100, and from 39 on the cap of 200 holds.
    return std::min(200.0, n < threshold ? base + 5.0 * (n - 1) : high + 5.0 * (n - threshold));
}

}  // namespace

ZK_SCRIPT(is_character_unlocked) {
    // Ids from 43 up count as unlocked without a look at the save, so unlock_character throws for
    // them too.
    if (fn.arg(0) >= 43.0) return fn.ret(Value::Bool(true));
    fn.ret(Value::Bool(Holds(fn, zk::On(Save())[var::unlockedCharacters], fn.arg(0))));
}
ZK_SCRIPT(is_sawblade_unlocked) { fn.ret(Value::Bool(Holds(fn, zk::On(Save())[var::unlockedVudirivud], fn.arg(0)))); }
ZK_SCRIPT(is_background_unlocked) { fn.ret(Value::Bool(Holds(fn, zk::On(Save())[var::unlockedBackgrounds], fn.arg(0)))); }

// ((int64(unlockedModes) >> int64(mode)) & 1) != 0
ZK_SCRIPT(is_mode_unlocked) {
    const auto modes = static_cast<int64_t>(zk::On(Save())[var::unlockedModes].Get().Real());
    const auto mode = static_cast<int64_t>(fn.arg(0).Real());
    // The range test must come before the shift, since shifting by a negative or too large amount
    // is undefined in C++. With unlockedModes 6 (binary 110), modes 1 and 2 are unlocked and mode
    // 0 is not.
    fn.ret(Value::Bool(mode >= 0 && mode < 63 && ((modes >> mode) & 1) != 0));
}

ZK_SCRIPT(unlock_character) {
    Unlock(fn, var::unlockedCharacters, true, static_cast<bool>(fn.call(zkc_Script_is_character_unlocked, fn.arg(0))),
           "Character already unlocked");
}
ZK_SCRIPT(unlock_sawblade) {
    Unlock(fn, var::unlockedVudirivud, false, static_cast<bool>(fn.call(zkc_Script_is_sawblade_unlocked, fn.arg(0))),
           "Sawblade already unlocked");
}
ZK_SCRIPT(unlock_background) {
    Unlock(fn, var::unlockedBackgrounds, false, static_cast<bool>(fn.call(zkc_Script_is_background_unlocked, fn.arg(0))),
           "Background already unlocked");
}

// Phantom: a classic high score of 40 and 1000 saws. Barrage: 55 in classic
// or phantom, and the classic saws plus the phantom high score reach 2000.
ZK_SCRIPT(should_unlock_mode) {
    const Value save = Save();
    const double high = zk::On(save)[var::highscore].Get().Real();
    const double phantomHigh = zk::On(save)[var::phantomHighscore].Get().Real();
    const double saws = zk::On(save)[var::totalSaws].Get().Real();
    // A mode that is already unlocked falls through to the final false, so true means newly
    // earned. The mode bit is not set here.
    if (fn.arg(0) == 1.0 && !fn.call(zkc_Script_is_mode_unlocked, 1.0))
        return fn.ret(Value::Bool(high >= 40 && saws >= 1000));
    if (fn.arg(0) == 2.0 && !fn.call(zkc_Script_is_mode_unlocked, 2.0))
        return fn.ret(Value::Bool((high >= 55 || phantomHigh >= 55) && saws + phantomHigh >= 2000));
    fn.ret(Value::Bool(false));
}

ZK_SCRIPT(has_unlocked_all_modes) {
    fn.ret(Value::Bool(fn.call(zkc_Script_is_mode_unlocked, 1.0) && fn.call(zkc_Script_is_mode_unlocked, 2.0)));
}

// The Halloween event: phantom rounds from 27 to 31 October earn double.
ZK_SCRIPT(halloween_does_bonus_apply) {
    if (fn.arg(0) != 1.0) return fn.ret(Value::Bool(false));
    const Value day = fn.builtin(var::current_day);
    if (day < 27.0 || day > 31.0) return fn.ret(Value::Bool(false));
    fn.ret(Value::Bool(Value(fn.builtin(var::current_month)) == 10.0));
}
ZK_SCRIPT(halloween_get_bonus_scale) { fn.ret(2.0); }
ZK_SCRIPT(halloween_get_description) { fn.ret(fn.call(zkc_Script_get_text, ZK_STR("event_halloween"))); }

ZK_GLOBAL_SCRIPT(ticketBonusEvents) {
    Value events = zk::NewArray();
    zk::Store(events, 0,
              zk::Struct{{var::DoesBonusApply, zk::MakeMethod(zkc_Script_halloween_does_bonus_apply)},
                         {var::GetBonusScale, zk::MakeMethod(zkc_Script_halloween_get_bonus_scale)},
                         {var::GetDescription, zk::MakeMethod(zkc_Script_halloween_get_description)}});
    zk::global[var::ticketBonusEvents] = events;
}

ZK_SCRIPT(get_ticket_bonus_event) {
    const Value events = zk::global[var::ticketBonusEvents];
    const int32_t n = Length(fn, events);
    for (int32_t i = 0; i < n; ++i) {
        const Value event = zk::At(events, i);
        // The first match wins, so bonuses do not stack and array order decides between
        // overlapping events.
        if (fn.callOn(event, var::DoesBonusApply, fn.arg(0))) return fn.ret(event);
    }
    fn.ret(Value::Undefined());
}

// score / 10, times the bonus in force.
ZK_SCRIPT(get_rewarded_tickets) {
    double scale = 1;
    const Value event = fn.call(zkc_Script_get_ticket_bonus_event, fn.arg(1));
    if (event.Kind() != KIND_UNDEFINED) scale = fn.callOn(event, var::GetBonusScale).Real();
    // The result is not rounded: 37 gives 3.7 without a bonus, and 250 in mode 1 on 30 October
    // gives 50.
    fn.ret(fn.arg(0).Real() / 10 * scale);
}

ZK_SCRIPT(get_unlock_cost) { fn.ret(Cost(Length(fn, zk::On(Save())[var::unlockedCharacters]), 19, 10, 100)); }
ZK_SCRIPT(get_sawblade_unlock_cost) { fn.ret(Cost(Length(fn, zk::On(Save())[var::unlockedVudirivud]), 8, 15, 50)); }
ZK_SCRIPT(get_background_unlock_cost) {
    // The threshold of 1 << 30 is out of reach in practice, so the price climbs by 5 from 15 and
    // meets the cap at 38 held.
    fn.ret(Cost(Length(fn, zk::On(Save())[var::unlockedBackgrounds]), 1 << 30, 15, 0));
}
