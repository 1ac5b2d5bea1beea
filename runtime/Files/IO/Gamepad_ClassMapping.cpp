// Controller mappings: lines of the common game-controller mapping text (a
// GUID, a name and comma-separated "element:binding" entries) parsed into
// records, the hardware mapping list, writing a record back as a line, and a
// pad's mapping under test and its options. Nothing reads a pad through a
// mapping on this platform: they are stored and reported only.
//
// Sections: records; parsing; writing; the hardware list; pads.
#include "IO/Gamepad_Class.h"

#include "Base/Debug_Console.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

// The position of a name here is its index in GamepadMapping::bindings, so ElementIndex, the
// parser and the writer all depend on this order. "leftx", "+leftx" and "-leftx" are three
// separate elements with their own bindings: the sign belongs to the name. All 40 places must be
// filled, since a missing one would be a null pointer handed to strcasecmp.
const char* const GamepadMappingElementNames[GAMEPAD_MAPPING_ELEMENTS] = {
    "a",       "b",        "x",        "y",        "leftshoulder", "rightshoulder", "lefttrigger", "righttrigger",
    "guide",   "start",    "leftstick", "rightstick", "dpup",      "dpdown",        "dpleft",      "dpright",
    "leftx",   "+leftx",   "-leftx",   "lefty",    "+lefty",       "-lefty",        "rightx",      "+rightx",
    "-rightx", "righty",   "+righty",  "-righty",  "back",         "misc1",         "misc2",       "misc3",
    "misc4",   "paddle1",  "paddle2",  "paddle3",  "paddle4",      "touchpad",      "misc5",       "misc6",
};

GamepadMapping* HardwareMappingList = nullptr;

namespace {

// The mapping text built into the runtime.
constexpr const char* kBuiltinMappings = "# No mappings defined";
constexpr const char* kMappingFile = "gamecontrollerdb.txt";
constexpr const char* kMappingEnvironment = "SDL_GAMECONTROLLERCONFIG";

// ---------------------------------------------------------------------------
// Records

GamepadMapping* NewMapping(const std::string& guid, const std::string& name) {
    // No constructor runs on this block, and next and listOwned are not assigned below, so their
    // starting values come from the allocation.
    auto* mapping = static_cast<GamepadMapping*>(MemoryManager::Alloc(sizeof(GamepadMapping), __FILE__, __LINE__, true));
    mapping->guid = MemoryManager::StrDup(guid.c_str());
    mapping->name = MemoryManager::StrDup(name.c_str());
    mapping->platform = MAPPING_PLATFORM_IOS;
    // Kind MAPPING_NONE marks an element the line never names, and the writer skips it. The -1
    // values keep "no index" and "no mask" apart from a real 0.
    for (GamepadMappingBinding& binding : mapping->bindings) binding = {MAPPING_NONE, -1, -1, 0};
    return mapping;
}

// ---------------------------------------------------------------------------
// Parsing

int32_t PlatformNumber(const std::string& value) {
    // Names match whole and in any letter case, spaces included: "Mac OS X" matches, "macosx" does
    // not and falls through to the Windows number.
    if (strcasecmp(value.c_str(), "windows") == 0) return MAPPING_PLATFORM_WINDOWS;
    if (strcasecmp(value.c_str(), "mac os x") == 0) return MAPPING_PLATFORM_MACOS;
    if (strcasecmp(value.c_str(), "android") == 0) return MAPPING_PLATFORM_ANDROID;
    if (strcasecmp(value.c_str(), "linux") == 0) return MAPPING_PLATFORM_LINUX;
    return MAPPING_PLATFORM_WINDOWS;
}

// A linear search that ignores case; the sign is part of the key, so "+leftx" gives 17 and "leftx"
// gives 16. An unknown key gives -1, which the parser skips.
int32_t ElementIndex(const std::string& key) {
    for (int32_t i = 0; i < GAMEPAD_MAPPING_ELEMENTS; ++i)
        if (strcasecmp(key.c_str(), GamepadMappingElementNames[i]) == 0) return i;
    return -1;
}

// The decimal digits from `at` on (0 for none, large values held at the
// largest int); `at` moves past them. False when there were no digits.
bool ReadNumber(const std::string& text, size_t* at, int32_t* number) {
    int64_t value = 0;
    const size_t start = *at;
    while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9') {
        value = value * 10 + (text[*at] - '0');
        // Clamping after each digit keeps the next step within 64 bits: the largest value ever
        // reached is 2147483647 * 10 + 9. A text of "99999999999" therefore ends as 2147483647 and
        // its remaining digits are still consumed.
        if (value > INT32_MAX) value = INT32_MAX;
        ++*at;
    }
    *number = static_cast<int32_t>(value);
    return *at > start;
}

// Reads one binding value ("b3", "h0.4", "a1~", "+a2", ...). Everything is
// read inside the value: a missing hat mask or inversion mark is absent.
void ReadBinding(const std::string& value, GamepadMappingBinding* binding) {
    // The value is read left to right: optional sign, kind letter, number, then a suffix. "h0.4"
    // gives a hat with index 0 and mask 4; "-a2~" gives axis 2 with flags 2 | 4 = 6. The caller
    // has already skipped empty values.
    size_t at = 0;
    int32_t flags = 0;
    if (value[at] == '+') {
        flags = MAPPING_FLAG_POSITIVE;
        ++at;
    } else if (value[at] == '-') {
        flags = MAPPING_FLAG_NEGATIVE;
        ++at;
    }
    // A value that is only a sign, such as "+", has no letter left; the '\0' sends it to the
    // default case, which logs it.
    const char letter = at < value.size() ? value[at] : '\0';
    ++at;
    int32_t number = 0;
    switch (letter) {
    case 'b':
        // The result is not checked, so a bare "b" binds button 0.
        ReadNumber(value, &at, &number);
        binding->kind = MAPPING_BUTTON;
        binding->index = number;
        break;
    case 'h': {
        ReadNumber(value, &at, &number);
        binding->kind = MAPPING_HAT;
        binding->index = number;
        int32_t mask = -1;
        if (at < value.size() && value[at] == '.') {
            ++at;
            // ReadNumber stores 0 when it finds no digits, so the mask has to be put back to -1;
            // otherwise "h0." would look like a hat with mask 0.
            if (!ReadNumber(value, &at, &mask)) mask = -1;
        }
        binding->hatMask = mask;
        break;
    }
    case 'a':
        ReadNumber(value, &at, &number);
        binding->kind = MAPPING_AXIS;
        binding->index = number;
        if (at < value.size() && value[at] == '~') flags |= MAPPING_FLAG_INVERT;
        break;
    default:
        // Kind and index stay as they were: MAPPING_NONE for a fresh element, or the binding from
        // an earlier entry with the same key.
        LogConsole.Output("Unable to parse gamepad mapping value - %s", value.c_str());
        break;
    }
    binding->flags = flags;
}

}  // namespace

// The text up to the first comma is the GUID and up to the second the name; neither is checked,
// and either may be empty. "g,n," is enough for a record without bindings. The caller owns the
// result until PushListed hands it to the list.
GamepadMapping* GamepadMapping_Parse(const char* text) {
    if (text == nullptr) return nullptr;
    const std::string line(text);
    const size_t guidEnd = line.find(',');
    if (guidEnd == std::string::npos) return nullptr;
    const size_t nameEnd = line.find(',', guidEnd + 1);
    if (nameEnd == std::string::npos) return nullptr;
    GamepadMapping* mapping = NewMapping(line.substr(0, guidEnd), line.substr(guidEnd + 1, nameEnd - guidEnd - 1));
    size_t at = nameEnd + 1;
    while (at < line.size()) {
        size_t end = line.find(',', at);
        if (end == std::string::npos) end = line.size();
        const std::string entry = line.substr(at, end - at);
        // This also ends the loop: after the last entry it lies one past the end, and after a
        // trailing comma exactly at the end.
        at = end + 1;
        const size_t colon = entry.find(':');
        // An entry without a colon, an empty one included, ends the parse: "g,n,a:b0,,b:b1" keeps
        // "a" and never reaches "b". The record is still returned with what was read so far.
        if (colon == std::string::npos) break;
        const std::string key = entry.substr(0, colon);
        const std::string value = entry.substr(colon + 1);
        if (strcasecmp(key.c_str(), "platform") == 0) {
            mapping->platform = PlatformNumber(value);
            continue;
        }
        const int32_t element = ElementIndex(key);
        if (element < 0 || value.empty()) continue;
        // When a key occurs twice, the later readable value replaces the kind and index of the
        // earlier one.
        ReadBinding(value, &mapping->bindings[element]);
    }
    return mapping;
}

// Frees the record and its two strings but does not unlink it, so a listed record must leave
// HardwareMappingList first, as GamepadMapping_FreeList does.
void GamepadMapping_Delete(GamepadMapping* mapping) {
    if (mapping == nullptr) return;
    MemoryManager::Free(mapping->guid);
    MemoryManager::Free(mapping->name);
    MemoryManager::Free(mapping);
}

// ---------------------------------------------------------------------------
// Writing

char* GamepadMapping_ToText(const GamepadMapping* mapping) {
    // The platform comes first and the bindings follow in table order, not in the order of the
    // parsed line: "g,n,b:h0.4,a:b3,platform:linux" is written as
    // "g,n,platform:linux,a:b3,b:h0.4,".
    std::string text;
    if (mapping->guid) text += mapping->guid;
    text += ",";
    if (mapping->name) text += mapping->name;
    text += ",platform:";
    switch (mapping->platform) {
    case MAPPING_PLATFORM_MACOS: text += "Mac OS X"; break;
    case MAPPING_PLATFORM_ANDROID: text += "android"; break;
    case MAPPING_PLATFORM_LINUX: text += "linux"; break;
    default: text += "Windows"; break;
    }
    text += ",";
    for (int32_t i = 0; i < GAMEPAD_MAPPING_ELEMENTS; ++i) {
        const GamepadMappingBinding& binding = mapping->bindings[i];
        if (binding.kind == MAPPING_NONE) continue;
        text += GamepadMappingElementNames[i];
        text += ":";
        switch (binding.kind) {
        case MAPPING_AXIS: text += "a" + std::to_string(binding.index); break;
        case MAPPING_BUTTON: text += "b" + std::to_string(binding.index); break;
        case MAPPING_HAT:
            text += "h" + std::to_string(binding.index);
            // A hat read without a mask is written without one.
            if (binding.hatMask >= 0) text += "." + std::to_string(binding.hatMask);
            break;
        default: break;
        }
        text += ",";
    }
    return MemoryManager::StrDup(text.c_str());
}

// ---------------------------------------------------------------------------
// The hardware list

namespace {

// Hands the record to the list. The listOwned mark is what keeps CGamepad::RemoveMapping from
// deleting it. A record must be pushed only once, because its next link is overwritten.
void PushListed(GamepadMapping* mapping) {
    mapping->listOwned = 1;
    mapping->next = HardwareMappingList;
    HardwareMappingList = mapping;
}

}  // namespace

bool GamepadMapping_AddLine(const char* text) {
    GamepadMapping* mapping = GamepadMapping_Parse(text);
    if (mapping == nullptr) {
        LogConsole.Output("Unable to parse mapping string - %s\n", text ? text : "");
        return false;
    }
    PushListed(mapping);
    return true;
}

int32_t GamepadMapping_AddLines(const char* text, int32_t length) {
    if (text == nullptr || length <= 0) return 0;
    // The length sets the end, so the text needs no terminator; AddFile relies on this for its
    // file block.
    const std::string copy(text, static_cast<size_t>(length));
    int32_t added = 0;
    size_t at = 0;
    while (at < copy.size()) {
        size_t end = copy.find_first_of("\r\n", at);
        if (end == std::string::npos) end = copy.size();
        const std::string line = copy.substr(at, end - at);
        // Skips a whole run of line ends at once, so "\r\n" and blank lines produce no empty
        // lines: in "a\r\nb" the first line ends at 1 and the next starts at 3.
        at = copy.find_first_not_of("\r\n", end);
        if (at == std::string::npos) at = copy.size();
        // Comments, and the nothing between a text's first line end and its start.
        if (line.empty() || line[0] == '#') continue;
        // A line that fails is logged by GamepadMapping_AddLine and left out of the count; the
        // lines after it are still read.
        if (GamepadMapping_AddLine(line.c_str())) ++added;
    }
    return added;
}

int32_t GamepadMapping_AddFile(const char* name) {
    uint32_t length = 0;
    void* block = nullptr;
    // The save area is tried first and hides a bundle file of the same name, even when reading the
    // save file gives no block.
    if (LoadSave_SaveFileExists(name)) block = LoadSave_ReadSaveFile(name, &length);
    else if (LoadSave_BundleFileExists(name)) block = LoadSave_ReadBundleFile(name, &length);
    if (block == nullptr) return 0;
    const int32_t added = GamepadMapping_AddLines(static_cast<const char*>(block), static_cast<int32_t>(length));
    // The block can go now, because the list's records hold their own copies of the strings.
    MemoryManager::Free(block);
    return added;
}

void GamepadMapping_LoadStartupMappings() {
    // The built-in text starts with '#', so it is skipped as a comment and adds nothing. Since
    // each new record goes to the front, lines from the later sources stand before those of the
    // earlier ones, and equal GUIDs are not merged.
    GamepadMapping_AddLines(kBuiltinMappings, static_cast<int32_t>(std::strlen(kBuiltinMappings)));
    GamepadMapping_AddFile(kMappingFile);
    // SDL reads the same variable for its own controller database; here its
    // lines only join the list that scripts are shown.
    if (const char* config = std::getenv(kMappingEnvironment))
        GamepadMapping_AddLines(config, static_cast<int32_t>(std::strlen(config)));
}

void GamepadMapping_FreeList() {
    while (GamepadMapping* mapping = HardwareMappingList) {
        // The head moves on before the delete, which frees the record holding the next link. No
        // pad may still have a listed record in m_mapping by then, as RemoveMapping reads
        // listOwned through that pointer.
        HardwareMappingList = mapping->next;
        GamepadMapping_Delete(mapping);
    }
}

// ---------------------------------------------------------------------------
// Pads

void CGamepad::RemoveMapping() {
    if (m_mapping && !m_mapping->listOwned) GamepadMapping_Delete(m_mapping);
    m_mapping = nullptr;
}

void CGamepad::TestMapping(const char* text) {
    // The old mapping goes before the text is parsed, so a text that does not parse leaves the pad
    // with none. The text must not point into the old record's own strings.
    RemoveMapping();
    m_mapping = GamepadMapping_Parse(text);
}

char* CGamepad::GetMappingText() const { return m_mapping ? GamepadMapping_ToText(m_mapping) : nullptr; }

// Names are compared with case, unlike mapping keys, and options without a name are passed over.
// The pointer leads into m_options and is good only while that array stays in place.
GamepadOption* CGamepad::FindOption(const char* name) {
    if (name == nullptr) return nullptr;
    for (int32_t i = 0; i < m_optionCount; ++i)
        if (m_options[i].name && std::strcmp(m_options[i].name, name) == 0) return &m_options[i];
    return nullptr;
}

bool CGamepad::SetOption(const char* name, const RValue* value) {
    GamepadOption* option = FindOption(name);
    // An unknown name is refused rather than added; this method never grows the option array.
    if (option == nullptr) return false;
    RValue_Assign(&option->value, value);
    option->set = 1;
    return true;
}
