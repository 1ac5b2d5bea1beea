// Keyboard sources: the hardware key map from keyboard usages to engine key
// codes, and the on-screen keyboard. This platform has no on-screen keyboard:
// showing and hiding it only report the status changes a script waits for,
// with a height of 0, and hardware keys keep typing.
#include "IO/IO_Keyboard.h"

#include "IO/IO_Main.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"

namespace {

enum KeyboardStatus : int32_t { KEYBOARD_HIDING = 0, KEYBOARD_HIDDEN = 1, KEYBOARD_SHOWING = 2, KEYBOARD_VISIBLE = 3 };
int32_t s_keyboardStatus = KEYBOARD_HIDDEN;

constexpr int32_t kSystemEventSubtype = 75;

void ReportKeyboardStatus(int32_t status) {
    s_keyboardStatus = status;
    const char* names[] = {"hiding", "hidden", "showing", "visible"};
    const char* name = status >= 0 && status <= 3 ? names[status] : "unknown";
    const int32_t map = DS_NewMap();
    DS_MapPutString(map, "event_type", "virtual keyboard status");
    DS_MapPutNumber(map, "screen_height", Keyboard_GetHeight());
    DS_MapPutString(map, "keyboard_status", name);
    PostAsyncEvent(map, kSystemEventSubtype);
}

}  // namespace

bool Key_FromPlatformKey(int32_t usage, uint32_t chars, int32_t* key, uint32_t* character) {
    struct Row {
        int32_t usage, key;
        int32_t character;  // -1: the key's characters
    };
    static const Row kRows[] = {
        {40, 13, 0},    {158, 13, 0},   {41, 27, 0},    {42, 8, 0},     {43, 9, 9},     {44, 32, -1},
        {49, 220, -1},  {100, 220, -1}, {51, 186, -1},  {52, 192, -1},  {54, 188, -1},  {55, 190, -1},
        {56, 191, -1},  {73, 45, 0},    {74, 36, 0},    {75, 33, 0},    {76, 46, 0},    {77, 35, 0},
        {78, 34, 0},    {79, 39, 0},    {80, 37, 0},    {81, 40, 0},    {82, 38, 0},    {84, 111, -1},
        {85, 106, -1},  {86, 109, -1},  {87, 107, -1},  {88, 13, 13},   {98, 96, 48},   {99, 110, -1},
        {224, 162, 0},  {225, 160, 0},  {226, 164, 0},  {228, 163, 0},  {229, 161, 0},  {230, 165, 0},
    };
    int32_t code = 0;
    int32_t fixed = -1;
    if (usage >= 4 && usage <= 29) {
        code = 65 + (usage - 4);
    } else if (usage >= 30 && usage <= 38) {
        code = 49 + (usage - 30);
    } else if (usage == 39) {
        code = 48;
    } else if (usage >= 58 && usage <= 69) {
        code = 112 + (usage - 58);
        fixed = 0;
    } else if (usage >= 89 && usage <= 97) {
        code = 97 + (usage - 89);
        fixed = 49 + (usage - 89);
    } else {
        for (const Row& row : kRows) {
            if (row.usage != usage) continue;
            code = row.key;
            fixed = row.character;
            break;
        }
    }
    *key = code;
    *character = fixed >= 0 ? static_cast<uint32_t>(fixed) : chars;
    // A key outside the table without characters makes no event at all.
    return code != 0 || *character != 0;
}

void Keyboard_Toggle(int32_t show, int32_t, int32_t, int32_t, bool, const uint32_t*, int32_t) {
    if (show & 1) {
        if (s_keyboardStatus == KEYBOARD_VISIBLE) return;
        ReportKeyboardStatus(KEYBOARD_SHOWING);
        ReportKeyboardStatus(KEYBOARD_VISIBLE);
    } else {
        if (s_keyboardStatus == KEYBOARD_HIDDEN) return;
        ReportKeyboardStatus(KEYBOARD_HIDING);
        ReportKeyboardStatus(KEYBOARD_HIDDEN);
    }
}

bool Keyboard_GetStatus() { return s_keyboardStatus == KEYBOARD_SHOWING || s_keyboardStatus == KEYBOARD_VISIBLE; }

int32_t Keyboard_GetHeight() { return 0; }

// No on-screen text view holds the text here.
void Keyboard_SetUISet(const char*) {}

void Keyboard_Reset() { s_keyboardStatus = KEYBOARD_HIDDEN; }
