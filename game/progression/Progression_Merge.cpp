// The merge of one save record into another (a cloud copy into the record,
// or the record into a cached cloud copy), member by member. Unlocks are
// never lost: each unlock list becomes the union of both (the target's
// order, then the source's items it lacks) and the unlocked modes the
// bitwise or of both. The rules read a sanitised copy of the source, which
// itself stays as it is; the target passes the sanitiser at the end. Only
// the record's declared members are merged.
#include "framework/Framework.h"
#include "progression/Progression.h"

#include <cstdint>
#include <cstring>
#include <string>

ZK_FUNCTION(variable_struct_get_names)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(variable_struct_get)
ZK_FUNCTION(variable_struct_set)
ZK_FUNCTION(array_length)
ZK_FUNCTION(date_compare_datetime)
ZK_FUNCTION(is_struct)

using zk::Value;

namespace {

enum class Rule { Larger, Modes, Union, TargetKeeps, LaterSelection, Tickets, MoreSaws };

Rule RuleOf(const std::string& name) {
    static const char* const larger[] = {"totalSaws", "phantomTotalSaws", "barrageTotalSaws", "totalDeaths",
                                         "phantomTotalDeaths", "barrageTotalDeaths", "highscore", "phantomHighscore",
                                         "barrageHighscore", "suddenDeathCount", "phantomSuddenDeathCount",
                                         "unlockCount", "sessionCount", "earlyPlayer", "playedTutorial"};
    static const char* const selection[] = {"characterIndex", "sawbladeIndex", "gameBackgroundIndex",
                                            "excludedCharacters", "excludedVudirivud", "excludedBackgrounds"};
    for (const char* n : larger)
        if (name == n) return Rule::Larger;
    for (const char* n : selection)
        if (name == n) return Rule::LaterSelection;
    if (name == "unlockedModes") return Rule::Modes;
    if (name == "unlockedCharacters" || name == "unlockedVudirivud" || name == "unlockedBackgrounds") return Rule::Union;
    if (name == "display" || name == "characterTimeStamp" || name == "useHaptics") return Rule::TargetKeeps;
    if (name == "tickets") return Rule::Tickets;
    return Rule::MoreSaws;
}

struct Record {
    zk::Call& fn;
    Value value;
    bool Has(const char* name) const { return static_cast<bool>(fn.call(fun::variable_struct_exists, value, Value::String(name))); }
    Value Get(const char* name) const { return fn.call(fun::variable_struct_get, value, Value::String(name)); }
    void Set(const char* name, const Value& v) const { fn.call(fun::variable_struct_set, value, Value::String(name), v); }
    double Number(const char* name) const { return Has(name) ? Get(name).Real() : 0.0; }
    int32_t Count(const char* name) const {
        if (!Has(name)) return 0;
        const Value list = Get(name);
        return list.Kind() == KIND_ARRAY ? fn.call(fun::array_length, list).Int() : 0;
    }
    double Saws() const { return Number("totalSaws") + Number("phantomTotalSaws") + Number("barrageTotalSaws"); }
};

std::string TextOf(const Value& value) {
    return KindOf(value) == KIND_STRING && value.pRefString && value.pRefString->m_text ? value.pRefString->m_text : "";
}

int32_t Length(zk::Call& fn, const Value& list) {
    return list.Kind() == KIND_ARRAY ? fn.call(fun::array_length, list).Int() : 0;
}

// The target's items in order, then the source's items the target lacks.
Value Union(zk::Call& fn, const Value& target, const Value& source) {
    Value out = zk::NewArray();
    int32_t n = 0;
    auto add = [&](const Value& list) {
        const int32_t len = Length(fn, list);
        for (int32_t i = 0; i < len; ++i) {
            const Value item = zk::At(list, i);
            bool seen = false;
            for (int32_t j = 0; j < n && !seen; ++j) seen = zk::At(out, j) == item;
            if (!seen) zk::Store(out, n++, item);
        }
    };
    add(target);
    add(source);
    return out;
}

// A new struct holding the record's members. The sanitiser replaces members
// whole, so fixing the copy leaves the record's own lists untouched.
Value ShallowCopy(zk::Call& fn, const Value& record) {
    Value copy = zk::NewStruct();
    const Value names = fn.call(fun::variable_struct_get_names, record);
    const int32_t count = Length(fn, names);
    for (int32_t i = 0; i < count; ++i) {
        const Value name = zk::At(names, i);
        fn.call(fun::variable_struct_set, copy, name, fn.call(fun::variable_struct_get, record, name));
    }
    return copy;
}

}  // namespace

// overwrite_savedata(source, target): merges source into target in place;
// the source is not changed (when sending, it is the live record).
ZK_SCRIPT(overwrite_savedata) {
    if (!fn.call(fun::is_struct, fn.arg(0)) || !fn.call(fun::is_struct, fn.arg(1))) return;
    const Record source{fn, ShallowCopy(fn, fn.arg(0))};
    const Record target{fn, fn.arg(1)};
    fn.call(zkc_Script_sanitise_savedata, source.value);
    // The figures the rules compare, all taken before the target changes.
    const double sourceSaws = source.Saws(), targetSaws = target.Saws();
    const char* const lists[] = {"unlockedCharacters", "unlockedVudirivud", "unlockedBackgrounds"};
    bool allEqual = true, allAtLeast = true;
    for (const char* list : lists) {
        const int32_t s = source.Count(list), t = target.Count(list);
        allEqual = allEqual && s == t;
        allAtLeast = allAtLeast && s >= t;
    }
    const bool newerSelection = source.Has("characterTimeStamp") && target.Has("characterTimeStamp") &&
                                fn.call(fun::date_compare_datetime, source.Get("characterTimeStamp"),
                                        target.Get("characterTimeStamp")) == 1.0;
    // The source's time stamp follows only a selection member it gave.
    bool selectionTaken = false;

    const Value names = fn.call(fun::variable_struct_get_names, source.value);
    const int32_t count = Length(fn, names);
    for (int32_t i = 0; i < count; ++i) {
        const Value nameValue = zk::At(names, i);
        // A name the record does not declare is dropped, as the load drops
        // it: a copy's "SaveToFile" would replace the record's method.
        if (!SaveRecordDeclares(nameValue)) continue;
        const std::string name = TextOf(nameValue);
        const char* n = name.c_str();
        const Value from = source.Get(n);
        if (!target.Has(n)) {
            target.Set(n, from);
            continue;
        }
        const Value to = target.Get(n);
        switch (RuleOf(name)) {
        case Rule::Larger: target.Set(n, from.Real() >= to.Real() ? from : to); break;
        case Rule::Modes:
            target.Set(n, Value(static_cast<double>(static_cast<int64_t>(from.Real()) | static_cast<int64_t>(to.Real()))));
            break;
        case Rule::Union: target.Set(n, Union(fn, to, from)); break;
        case Rule::TargetKeeps: break;
        case Rule::LaterSelection:
            if (newerSelection) {
                target.Set(n, from);
                selectionTaken = true;
            }
            break;
        case Rule::Tickets:
            if (allEqual) target.Set(n, from.Real() >= to.Real() ? from : to);
            else if (allAtLeast) target.Set(n, from);
            break;
        case Rule::MoreSaws:
            if (sourceSaws >= targetSaws) target.Set(n, from);
            break;
        }
    }
    if (selectionTaken) target.Set("characterTimeStamp", source.Get("characterTimeStamp"));
    fn.call(zkc_Script_sanitise_savedata, target.value);
}
