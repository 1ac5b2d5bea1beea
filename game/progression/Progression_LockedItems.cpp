// The next prize of an unlock: a dated special unlock when one applies
// today (tried in list order), else a locked item drawn at random; -1 when
// nothing of the kind is locked.
#include "framework/Framework.h"
#include "progression/Progression.h"

#include <cstdint>
#include <vector>

ZK_VARIABLE(specialBackgroundUnlocks)
ZK_VARIABLE(specialCharacterUnlocks)
ZK_VARIABLE(specialVudirivudUnlocks)
ZK_VARIABLE(backgrounds)
ZK_VARIABLE(characters)
ZK_VARIABLE(vudirivud)
ZK_VARIABLE(ShouldUnlock)
ZK_VARIABLE(GetIndex)
ZK_VARIABLE(mIndex)
ZK_VARIABLE(mDayFrom)
ZK_VARIABLE(mDayTo)
ZK_VARIABLE(mMonth)
ZK_VARIABLE(mYear)
ZK_VARIABLE(mKind)
ZK_BUILTIN_VARIABLE(current_day)
ZK_BUILTIN_VARIABLE(current_month)
ZK_BUILTIN_VARIABLE(current_year)
ZK_FUNCTION(irandom)
ZK_FUNCTION(array_length)

using zk::Value;

namespace {

// One dated rule: the item, and the date it applies on (0 = any day or year).
struct Rule {
    int32_t index, dayFrom, dayTo, month, year;
};
constexpr Rule kBackgroundRules[] = {{6, 9, 9, 8, 0},  {12, 0, 0, 6, 0},  {13, 26, 31, 8, 0},
                                     {14, 31, 31, 10, 0}, {17, 0, 0, 12, 0}, {21, 0, 0, 4, 2025}};
constexpr Rule kCharacterRules[] = {{30, 9, 9, 8, 0},  {33, 31, 31, 10, 0}, {34, 25, 25, 12, 0},
                                    {37, 26, 31, 8, 0}, {39, 0, 0, 12, 0},   {42, 0, 0, 4, 2025}};
constexpr Rule kSawbladeRules[] = {{24, 0, 0, 6, 0},        {37, 17, 24, 10, 2024}, {38, 17, 24, 10, 2024},
                                   {39, 17, 24, 10, 2024}, {40, 17, 24, 10, 2024}, {42, 0, 0, 3, 2025}};

CompiledScriptFunction UnlockTest(int32_t kind) {
    return kind == 0 ? zkc_Script_is_background_unlocked
                     : kind == 1 ? zkc_Script_is_character_unlocked : zkc_Script_is_sawblade_unlocked;
}

Value MakeRules(const Rule (&rules)[6], int32_t kind);

int32_t Length(zk::Call& fn, const Value& list) {
    return list.Kind() == KIND_ARRAY ? fn.call(fun::array_length, list).Int() : 0;
}

// Tries the rules in order, then draws among the locked candidates 0..last.
void Pick(zk::Call& fn, const zk::GlobalMember& rulesMember, int32_t kind, int32_t last) {
    const Value rules = rulesMember;
    const int32_t n = Length(fn, rules);
    for (int32_t i = 0; i < n; ++i) {
        const Value rule = zk::At(rules, i);
        if (fn.callOn(rule, var::ShouldUnlock)) return fn.ret(fn.callOn(rule, var::GetIndex));
    }
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i <= last; ++i)
        if (!fn.call(UnlockTest(kind), static_cast<double>(i))) candidates.push_back(i);
    if (candidates.empty()) return fn.ret(-1.0);
    const int32_t r = fn.call(fun::irandom, static_cast<double>(candidates.size() - 1)).Int();
    fn.ret(zk::Int64(candidates[r]));
}

}  // namespace

// A rule fires while its item is locked and today matches: day, then month,
// then year, each tested only when the one before held.
ZK_SCRIPT(special_unlock_should_unlock) {
    const Value self = fn.self.AsValue();
    const int32_t kind = zk::On(self)[var::mKind].Get().Int();
    if (fn.call(UnlockTest(kind), zk::On(self)[var::mIndex].Get())) return fn.ret(Value::Bool(false));
    const double from = zk::On(self)[var::mDayFrom].Get().Real(), to = zk::On(self)[var::mDayTo].Get().Real();
    if (from > 0) {
        const double day = Value(fn.builtin(var::current_day)).Real();
        if (day < from || day > to) return fn.ret(Value::Bool(false));
    }
    if (Value(fn.builtin(var::current_month)).Real() != zk::On(self)[var::mMonth].Get().Real())
        return fn.ret(Value::Bool(false));
    const double year = zk::On(self)[var::mYear].Get().Real();
    fn.ret(Value::Bool(year == 0 || Value(fn.builtin(var::current_year)).Real() == year));
}
ZK_SCRIPT(special_unlock_get_index) { fn.ret(zk::On(fn.self.AsValue())[var::mIndex]); }

namespace {
Value MakeRules(const Rule (&rules)[6], int32_t kind) {
    Value list = zk::NewArray();
    for (int32_t i = 0; i < 6; ++i) {
        const Rule& r = rules[i];
        zk::Struct rule{{var::mIndex, zk::Int64(r.index)}, {var::mKind, Value(static_cast<double>(kind))},
                        {var::mDayFrom, Value(static_cast<double>(r.dayFrom))},
                        {var::mDayTo, Value(static_cast<double>(r.dayTo))},
                        {var::mMonth, Value(static_cast<double>(r.month))},
                        {var::mYear, Value(static_cast<double>(r.year))}};
        CObjectBase* self = rule.pObj;
        zk::On(rule)[var::ShouldUnlock] = zk::MakeMethod(zkc_Script_special_unlock_should_unlock, self);
        zk::On(rule)[var::GetIndex] = zk::MakeMethod(zkc_Script_special_unlock_get_index, self);
        zk::Store(list, i, rule);
    }
    return list;
}
}  // namespace

ZK_GLOBAL_SCRIPT(specialBackgroundUnlocks) { zk::global[var::specialBackgroundUnlocks] = MakeRules(kBackgroundRules, 0); }
ZK_GLOBAL_SCRIPT(specialCharacterUnlocks) { zk::global[var::specialCharacterUnlocks] = MakeRules(kCharacterRules, 1); }
ZK_GLOBAL_SCRIPT(specialVudirivudUnlocks) { zk::global[var::specialVudirivudUnlocks] = MakeRules(kSawbladeRules, 2); }

// The candidates run to the catalogue's length less one (less three for
// the characters: 43 and 44 are never locked).
ZK_SCRIPT(get_random_locked_background) {
    Pick(fn, zk::global[var::specialBackgroundUnlocks], 0, Length(fn, zk::global[var::backgrounds]) - 1);
}
ZK_SCRIPT(get_random_locked_character) {
    Pick(fn, zk::global[var::specialCharacterUnlocks], 1, Length(fn, zk::global[var::characters]) - 3);
}
ZK_SCRIPT(get_random_locked_sawblade) {
    Pick(fn, zk::global[var::specialVudirivudUnlocks], 2, Length(fn, zk::global[var::vudirivud]) - 1);
}
