// The window layer. The program fills the screen with one view, so most
// window requests have nothing to act on; the caption is real (the window's
// title, and the title of the message and question dialogs).
#include "Graphics/Graphics_Window.h"

#include "IO/IO_DeviceIdentifier.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"

#include <cstring>

DisplaySettings g_DisplaySettings;

namespace {
const char kEmpty[] = "";
char* s_caption = nullptr;  // owned copy; null while the caption is the empty text
int32_t s_cursor = 0;
}  // namespace

void* g_pGameWindow = nullptr;
const char* WindowCaption = kEmpty;
void (*g_PlatformSetCaption)(const char* text) = nullptr;

void Window_SetCaption(const char* text) {
    char* copy = (text != nullptr && text[0] != '\0') ? MemoryManager::StrDup(text) : nullptr;
    MemoryManager::Free(s_caption);
    s_caption = copy;
    WindowCaption = s_caption != nullptr ? s_caption : kEmpty;
    if (g_PlatformSetCaption != nullptr) g_PlatformSetCaption(WindowCaption);
}

const char* Window_GetCaption() { return WindowCaption; }

int32_t Window_GetWidth() { return g_WindowWidth; }
int32_t Window_GetHeight() { return g_WindowHeight; }

void Window_SetCursor(int32_t cursor) { s_cursor = cursor; }
int32_t Window_GetCursorSetting() { return s_cursor; }

char* Device_GetUniqueId() { return MemoryManager::StrDup(GetDeviceIdentifier()); }

float Half_ToFloat(uint16_t half) {
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t fraction = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0) {
        if (fraction == 0) {
            bits = sign;
        } else {
            // Subnormal: shift the fraction up until its leading bit becomes
            // the implicit one, lowering the exponent as it goes.
            exponent = 113;  // 127 - 15 + 1
            while ((fraction & 0x400u) == 0) {
                fraction <<= 1;
                --exponent;
            }
            bits = sign | (exponent << 23) | ((fraction & 0x3FFu) << 13);
        }
    } else if (exponent == 0x1F) {
        bits = sign | 0x7F800000u | (fraction << 13);
    } else {
        bits = sign | ((exponent + 112) << 23) | (fraction << 13);
    }
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool Window_GetVisible() { return true; }
