// The save record: its members and their initial values, writing it to and
// reading it from "save.dat" (one line of JSON), the upgrade of older
// versions, and the sanitiser that every record read from outside passes
// through. A file that is not a record is moved aside, never deleted.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "widgets/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

ZK_VARIABLE(LoadFromFile)
ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(version)
ZK_VARIABLE(locale)
ZK_VARIABLE(display)
ZK_FUNCTION(file_exists)
ZK_FUNCTION(file_rename)
ZK_FUNCTION(file_text_open_read)
ZK_FUNCTION(file_text_open_write)
ZK_FUNCTION(file_text_read_string)
ZK_FUNCTION(file_text_write_string)
ZK_FUNCTION(file_text_close)
ZK_FUNCTION(json_parse)
ZK_FUNCTION(json_stringify)
ZK_FUNCTION(is_struct)
ZK_FUNCTION(variable_struct_get_names)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(variable_struct_get)
ZK_FUNCTION(variable_struct_set)
ZK_FUNCTION(array_length)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(instance_exists)

ZK_DECLARE_SCRIPT(is_ipad);

using zk::Value;

namespace {

enum class Kind { Number, Integer, Flag, List };
enum class Rule { None, Counter, Tickets, Modes, Clamp, Unlocks, Exclusions };

// One member of the record: its name, kind, initial value (lists start
// empty or as [0]) and what the sanitiser keeps it to.
struct MemberInfo {
    const char* name;
    Kind kind;
    double initial;  // number, integer and flag members; -1 for a list that starts [0]
    Rule rule;
    int32_t lo, hi;  // Clamp bounds; for lists the catalogue (0 characters, 1 saw blades, 2 backgrounds)
};

constexpr double kSaveVersion = 4;  // the record's version, as this game writes it
constexpr double kTablet = -100;  // `display`: 1 on a tablet, else 0
constexpr double kSystemLocale = -101;

// The record's members in their order of declaration.
constexpr MemberInfo kMembers[] = {
    {"version", Kind::Number, kSaveVersion, Rule::None, 0, 0},
    {"unlockedModes", Kind::Number, 1, Rule::Modes, 0, 0},
    {"totalSaws", Kind::Number, 0, Rule::Counter, 0, 0},
    {"phantomTotalSaws", Kind::Number, 0, Rule::Counter, 0, 0},
    {"barrageTotalSaws", Kind::Number, 0, Rule::Counter, 0, 0},
    {"totalDeaths", Kind::Number, 0, Rule::Counter, 0, 0},
    {"phantomTotalDeaths", Kind::Number, 0, Rule::Counter, 0, 0},
    {"barrageTotalDeaths", Kind::Number, 0, Rule::Counter, 0, 0},
    {"highscore", Kind::Number, 0, Rule::Counter, 0, 0},
    {"phantomHighscore", Kind::Number, 0, Rule::Counter, 0, 0},
    {"barrageHighscore", Kind::Number, 1, Rule::Counter, 0, 0},
    {"suddenDeathCount", Kind::Number, 0, Rule::Counter, 0, 0},
    {"phantomSuddenDeathCount", Kind::Number, 0, Rule::Counter, 0, 0},
    {"playMusic", Kind::Flag, 1, Rule::None, 0, 0},
    {"playSfx", Kind::Flag, 1, Rule::None, 0, 0},
    {"tickets", Kind::Number, 10, Rule::Tickets, 0, 0},
    {"unlockCount", Kind::Number, 0, Rule::Counter, 0, 0},
    {"sessionCount", Kind::Number, 0, Rule::Counter, 0, 0},
    {"characterIndex", Kind::Integer, 0, Rule::Clamp, -1, 44},
    {"unlockedCharacters", Kind::List, -1, Rule::Unlocks, 0, 0},
    {"playedTutorial", Kind::Flag, 0, Rule::None, 0, 0},
    {"controls", Kind::Number, 0, Rule::None, 0, 0},
    {"display", Kind::Number, kTablet, Rule::None, 0, 0},
    {"backboneControllerScreenDisplay", Kind::Number, 1, Rule::None, 0, 0},
    {"backgroundIndex", Kind::Number, -1, Rule::Clamp, -1, 4},
    {"hasPlayedAds", Kind::Flag, 0, Rule::None, 0, 0},
    {"numAdsSinceLastPrompt", Kind::Number, 0, Rule::Counter, 0, 0},
    {"adMode", Kind::Number, 0, Rule::None, 0, 0},
    {"askedForRating", Kind::Flag, 0, Rule::None, 0, 0},
    {"camShakeAmt", Kind::Number, 1, Rule::None, 0, 0},
    {"scoreDisplay", Kind::Flag, 1, Rule::None, 0, 0},
    {"timeupDisplay", Kind::Flag, 1, Rule::None, 0, 0},
    {"backgroundFX", Kind::Flag, 1, Rule::None, 0, 0},
    {"phantomFX", Kind::Flag, 1, Rule::None, 0, 0},
    {"barrageFX", Kind::Flag, 1, Rule::None, 0, 0},
    {"cloudSave", Kind::Flag, 1, Rule::None, 0, 0},
    {"sawbladeIndex", Kind::Integer, 0, Rule::Clamp, -2, 44},
    {"unlockedVudirivud", Kind::List, -1, Rule::Unlocks, 1, 0},
    {"gameBackgroundIndex", Kind::Integer, 0, Rule::Clamp, -1, 21},
    {"unlockedBackgrounds", Kind::List, -1, Rule::Unlocks, 2, 0},
    {"locale", Kind::Integer, kSystemLocale, Rule::Clamp, 0, 11},
    {"excludedCharacters", Kind::List, 0, Rule::Exclusions, 0, 0},
    {"excludedVudirivud", Kind::List, 0, Rule::Exclusions, 1, 0},
    {"excludedBackgrounds", Kind::List, 0, Rule::Exclusions, 2, 0},
    {"earlyPlayer", Kind::Flag, 0, Rule::None, 0, 0},
    {"scoreDisplayOffsetX", Kind::Number, 0, Rule::None, 0, 0},
    {"scoreDisplayOffsetY", Kind::Number, 0, Rule::None, 0, 0},
    {"scoreDisplaySize", Kind::Number, 1, Rule::None, 0, 0},
    {"characterTimeStamp", Kind::Number, 0, Rule::None, 0, 0},
    {"useHaptics", Kind::Flag, 1, Rule::None, 0, 0},
    // The two character unlock flags start-up reads.
    {"zaDiruzivUduzadOvive", Kind::Flag, 0, Rule::None, 0, 0},
    {"raVirarivAzIdarur", Kind::Flag, 0, Rule::None, 0, 0},
};

// The highest index each unlock list may hold, and each exclusion list.
constexpr int32_t kUnlockMax[] = {42, 44, 21};
constexpr int32_t kExcludeMax[] = {44, 44, 21};
const char* const kUnlockName[] = {"unlockedCharacters", "unlockedVudirivud", "unlockedBackgrounds"};

Value Initial(zk::Call& fn, const MemberInfo& m) {
    switch (m.kind) {
    case Kind::Flag: return Value::Bool(m.initial != 0);
    case Kind::List: {
        Value list = zk::NewArray();
        if (m.initial < 0) zk::Store(list, 0, zk::Int64(0));
        return list;
    }
    case Kind::Integer:
        if (m.initial == kSystemLocale) return fn.call(zkc_Script_get_system_locale);
        return zk::Int64(static_cast<int64_t>(m.initial));
    case Kind::Number:
        if (m.initial == kTablet) return Value(fn.call(zkc_Script_is_ipad) ? 1.0 : 0.0);
        return Value(m.initial);
    }
    return Value::Undefined();
}

bool IsNumeric(const Value& v) {
    const uint32_t k = v.Kind();
    return k == KIND_NUMBER || k == KIND_INT32 || k == KIND_INT64;
}
bool Finite(const Value& v) { return std::isfinite(v.Real()); }

Value Get(zk::Call& fn, const Value& record, const char* name) {
    return fn.call(fun::variable_struct_get, record, Value::String(name));
}
void Set(zk::Call& fn, const Value& record, const char* name, const Value& value) {
    fn.call(fun::variable_struct_set, record, Value::String(name), value);
}
bool Has(zk::Call& fn, const Value& record, const char* name) {
    return static_cast<bool>(fn.call(fun::variable_struct_exists, record, Value::String(name)));
}

bool Contains(const std::vector<int64_t>& items, int64_t item) {
    for (int64_t i : items)
        if (i == item) return true;
    return false;
}

// The whole indices of a list from 0 to max, first of each kept, in order;
// `allowed`, when given, limits them further.
std::vector<int64_t> CleanIndices(zk::Call& fn, const Value& list, int32_t max, const std::vector<int64_t>* allowed) {
    std::vector<int64_t> out;
    const int32_t n = fn.call(fun::array_length, list).Int();
    for (int32_t i = 0; i < n; ++i) {
        const Value e = zk::At(list, i);
        if (!IsNumeric(e) || !Finite(e)) continue;
        const double d = e.Real();
        if (d != std::floor(d) || d < 0 || d > max) continue;
        const auto index = static_cast<int64_t>(d);
        if (Contains(out, index)) continue;
        if (allowed && !Contains(*allowed, index)) continue;
        out.push_back(index);
    }
    return out;
}

bool SameIndices(zk::Call& fn, const Value& list, const std::vector<int64_t>& items) {
    if (fn.call(fun::array_length, list).Int() != static_cast<int32_t>(items.size())) return false;
    for (size_t i = 0; i < items.size(); ++i)
        if (zk::At(list, static_cast<int32_t>(i)).Real() != static_cast<double>(items[i])) return false;
    return true;
}

Value ToList(const std::vector<int64_t>& items) {
    Value list = zk::NewArray();
    for (size_t i = 0; i < items.size(); ++i) zk::Store(list, static_cast<int32_t>(i), zk::Int64(items[i]));
    return list;
}

// The unlocked items of a catalogue as the record holds them (after its
// list was cleaned): characters 43 and 44 count as unlocked.
std::vector<int64_t> Unlocked(zk::Call& fn, const Value& record, int32_t catalogue) {
    std::vector<int64_t> items{0};
    const char* name = kUnlockName[catalogue];
    if (Has(fn, record, name)) {
        const Value list = Get(fn, record, name);
        if (list.Kind() == KIND_ARRAY) items = CleanIndices(fn, list, kUnlockMax[catalogue], nullptr);
    }
    if (catalogue == 0) {
        items.push_back(43);
        items.push_back(44);
    }
    return items;
}

// Brings one member within its kind and range; true when it changed.
bool SanitiseMember(zk::Call& fn, const Value& record, const MemberInfo& m) {
    const Value v = Get(fn, record, m.name);
    bool kindOk = false;
    switch (m.kind) {
    case Kind::Number:
    case Kind::Integer: kindOk = IsNumeric(v) && Finite(v); break;
    case Kind::Flag: kindOk = v.Kind() == KIND_BOOL || (IsNumeric(v) && Finite(v)); break;
    case Kind::List: kindOk = v.Kind() == KIND_ARRAY; break;
    }
    if (!kindOk) {
        Set(fn, record, m.name, Initial(fn, m));
        return true;
    }
    const double d = m.kind == Kind::List ? 0 : v.Real();
    switch (m.rule) {
    case Rule::None: return false;
    case Rule::Counter:
        if (d >= 0) return false;
        Set(fn, record, m.name, Value(0.0));
        return true;
    case Rule::Tickets: {
        const double t = std::max(0.0, std::round(d * 10) / 10);
        if (t == d) return false;
        Set(fn, record, m.name, Value(t));
        return true;
    }
    case Rule::Modes: {
        const auto modes = static_cast<int64_t>(d);
        if (static_cast<double>(modes) == d && (modes & 1) != 0) return false;
        Set(fn, record, m.name, Value(static_cast<double>(modes | 1)));
        return true;
    }
    case Rule::Clamp: {
        const double c = std::min<double>(m.hi, std::max<double>(m.lo, std::floor(d)));
        if (c == d) return false;
        Set(fn, record, m.name, m.kind == Kind::Integer ? zk::Int64(static_cast<int64_t>(c)) : Value(c));
        return true;
    }
    case Rule::Unlocks: {
        std::vector<int64_t> items = CleanIndices(fn, v, kUnlockMax[m.lo], nullptr);
        if (!Contains(items, 0)) items.insert(items.begin(), 0);
        if (SameIndices(fn, v, items)) return false;
        Set(fn, record, m.name, ToList(items));
        return true;
    }
    case Rule::Exclusions: {
        const std::vector<int64_t> unlocked = Unlocked(fn, record, m.lo);
        const std::vector<int64_t> items = CleanIndices(fn, v, kExcludeMax[m.lo], &unlocked);
        if (SameIndices(fn, v, items)) return false;
        Set(fn, record, m.name, ToList(items));
        return true;
    }
    }
    return false;
}

void Log(zk::Call& fn, const std::string& line) { fn.call(fun::show_debug_message, Value::String(line.c_str())); }

// "save.dat" moved aside to "save.dat.bad" (or .bad1, .bad2, … when taken).
void MoveAside(zk::Call& fn, const char* why) {
    std::string target = "save.dat.bad";
    for (int32_t n = 1; fn.call(fun::file_exists, Value::String(target.c_str())); ++n)
        target = "save.dat.bad" + std::to_string(n);
    if (fn.call(fun::file_rename, ZK_STR("save.dat"), Value::String(target.c_str())))
        Log(fn, std::string("save.dat ") + why + "; moved aside to " + target + ", the initial values stay");
    else
        Log(fn, std::string("save.dat ") + why + "; it could not be moved aside, the initial values stay");
}

}  // namespace

bool SaveRecordDeclares(const Value& name) {
    if (KindOf(name) != KIND_STRING || !name.pRefString || !name.pRefString->m_text) return false;
    for (const MemberInfo& m : kMembers)
        if (std::strcmp(m.name, name.pRefString->m_text) == 0) return true;
    return false;
}

// function is_cheats_enabled() { return instance_exists(o_ArcadeCheats); }
ZK_SCRIPT(is_cheats_enabled) { fn.ret(fn.call(fun::instance_exists, obj::o_ArcadeCheats)); }

// Keeps every member the record holds to its kind and range (see the table):
// a wrong kind or a non-finite number gives the initial value, counters are
// not below 0, tickets carry one decimal, classic stays unlocked, the lists
// hold each whole index of their catalogue once (exclusions only unlocked
// items), the selections and settings stay in range. One line per member fixed.
ZK_SCRIPT(sanitise_savedata) {
    const Value record = fn.arg(0);
    if (!fn.call(fun::is_struct, record)) return;
    for (const MemberInfo& m : kMembers) {
        if (!Has(fn, record, m.name)) continue;
        if (SanitiseMember(fn, record, m)) Log(fn, std::string("save record: ") + m.name + " was out of range and is fixed");
    }
}

// Writes the record as one line of JSON to "save.dat" (the file layer writes
// it whole through a temporary file, or keeps the old file and logs why) and,
// unless told not to, tells the bus (event 84). Cheats on, or the localisation walk running: nothing.
ZK_METHOD(SaveData, SaveToFile) {
    const bool notify = fn.argCount() < 1 || fn.arg(0).Kind() == KIND_UNDEFINED || static_cast<bool>(fn.arg(0));
    // The localisation walk fills the record with made-up unlocks: while it
    // runs nothing is written, so the player's own record survives it.
    if (fn.call(zkc_Script_is_cheats_enabled) || fn.call(fun::instance_exists, obj::o_LocalizationTest)) return;
    const Value text = fn.call(fun::json_stringify, fn.self.AsValue());
    const Value file = fn.call(fun::file_text_open_write, ZK_STR("save.dat"));
    fn.call(fun::file_text_write_string, file, text);
    fn.call(fun::file_text_close, file);
    if (notify) Post(fn, GameEvent::SAVE_WRITTEN);
}

// Takes the data members "save.dat" holds that the record declares, then
// sanitises them; a record of any version, a newer one too, is taken so (its
// version stays, the keys the record does not declare go). A file that is no
// JSON object is moved aside with one line and the initial values stay.
// Cheats on or no file: the initial values.
ZK_METHOD(SaveData, LoadFromFile) {
    if (fn.call(zkc_Script_is_cheats_enabled)) return;
    if (!fn.call(fun::file_exists, ZK_STR("save.dat"))) return;
    const Value file = fn.call(fun::file_text_open_read, ZK_STR("save.dat"));
    if (file < 0.0) {
        Log(fn, "save.dat could not be opened; the initial values stay");
        return;
    }
    const Value text = fn.call(fun::file_text_read_string, file);
    fn.call(fun::file_text_close, file);
    Value loaded = Value::Undefined();
    try {
        loaded = fn.call(fun::json_parse, text);
    } catch (const zk::Exception&) {
        MoveAside(fn, "is not JSON");
        return;
    }
    if (!fn.call(fun::is_struct, loaded)) {
        MoveAside(fn, "holds no save record");
        return;
    }
    const Value self = fn.self.AsValue();
    const Value names = fn.call(fun::variable_struct_get_names, loaded);
    const int32_t n = fn.call(fun::array_length, names).Int();
    for (int32_t i = 0; i < n; ++i) {
        // Only the declared members: the file's "SaveToFile" or
        // "LoadFromFile" would replace the methods the record inherits.
        const Value name = zk::At(names, i);
        if (SaveRecordDeclares(name))
            fn.call(fun::variable_struct_set, self, name, fn.call(fun::variable_struct_get, loaded, name));
    }
    fn.call(zkc_Script_sanitise_savedata, self);
}

// The base of saved structs: the two methods live on its shared part.
ZK_CONSTRUCTOR(SaveData) {
    fn.constructor({{var::SaveToFile, zkc_Method_SaveData_SaveToFile}, {var::LoadFromFile, zkc_Method_SaveData_LoadFromFile}});
}

// The record with every member at its initial value, in declaration order.
ZK_CONSTRUCTOR(GameSaveData) {
    fn.constructor(zkc_Script_SaveData_code, {});
    const Value self = fn.self.AsValue();
    for (const MemberInfo& m : kMembers) Set(fn, self, m.name, Initial(fn, m));
}

// Brings a record of version 1, 2 or 3 up to version 4 in place.
ZK_SCRIPT(HandleSaveDataVersionUpgrade) {
    const Value record = fn.arg(0);
    if (zk::On(record)[var::version].Get() == 1.0) {
        zk::On(record)[var::locale] = zk::Int64(0);
        zk::On(record)[var::version] = 2.0;
    }
    if (zk::On(record)[var::version].Get() == 2.0) zk::On(record)[var::version] = 3.0;
    if (zk::On(record)[var::version].Get() == 3.0) {
        zk::On(record)[var::version] = 4.0;
        zk::On(record)[var::display] = fn.call(zkc_Script_is_ipad) ? 1.0 : 0.0;
    }
}
