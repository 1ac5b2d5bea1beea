// The system services behind the platform built-ins: the device model table,
// the system-information map, language and region, the encoded system
// version, network availability, the URL opener, the rating prompt, the idle
// timer and status bar, the allowed orientations, the one-frame pause signal,
// event forwarding and the clipboard.
#pragma once
#include <cstdint>

// One row of the device model table.
struct DeviceModel {
    const char* name;
    int32_t dpi;
    int32_t kind;
};
// The row whose name is exactly the text, or null.
const DeviceModel* FindDeviceModelByName(const char* machine);
// The row of this machine ("hw.machine": uname's machine), or null.
const DeviceModel* FindDeviceModel();
// ZENTRIK_TABLET=1, a test setting: the device is a tablet ("uiIdiom" 1 in
// the information map, device kind 2).
bool TabletSetting();
constexpr int32_t kDeviceKindTablet = 2;
// The machine row's kind, 1 when there is none; a tablet's under the setting.
int32_t GetDeviceKind();
// The device kind global (os_device): 0 until the main view is made, then
// GetDeviceKind's answer.
extern int32_t g_DeviceKind;
void Platform_MainViewCreated();
// The display's dots per inch on both axes: the machine row's, else by the
// device kind.
float GetDisplayDPI();

// The system as the game sees it.
constexpr const char* kSystemName = "iOS";
constexpr const char* kSystemVersion = "17.0";
// major × 2^24 + minor × 2^12 + (patch & 0xFFF); missing parts count as 0.
double EncodeSystemVersion(const char* version);

// A new ds_map of the system's facts, keys in their fixed order, with the GL
// driver's texts added last; its index.
int32_t GetSystemInfoMap();
// Two letters, and the region code or "unknown", from LC_ALL, LC_MESSAGES or
// LANG (the first that is set); cached for the life of the process.
const char* GetPreferredLanguage();
const char* GetRegionCode();
// Drops the cached texts (tests change the environment).
void SystemServices_ResetLocale();

// $ZENTRIK_NETWORK: "connected" answers yes and "none" no without asking;
// "1" answers whether the kernel has a default route on an interface that is
// up (nothing is sent); unset or anything else answers no.
bool Net_IsInternetAvailable();

// Opens the URL with the desktop's opener when there is a window (no shell is
// involved); headless nothing starts and the line
// "Opening URL (no window, nothing started): <url>" is logged.
void OpenURLText(const char* url);
// Does nothing on a system version of 10.3 or more, which this one is.
void ShowStoreRatingPrompt(const char* text, const char* yes, const char* no, const char* url);
// The screen saver stays off while the idle timer is disabled.
void SetIdleTimerEnabled(bool enabled);
bool GetIdleTimerEnabled();
// Bit 0 hides the status bar; there is none on this platform, so it is kept.
void SetStatusBarHidden(int32_t hidden);
// The allowed orientations: landscape left 2, portrait 4, landscape right 1,
// upside down 8; all four when none is given.
void SetOrientationMask(bool landscapeLeft, bool portrait, bool landscapeRight, bool upsideDown);
// 0 landscape left, 1 portrait, 2 landscape right, 3 upside down, -1 other:
// the window's shape (wider than high is landscape left).
int32_t GetDisplayOrientation();

// The pause signal: a request (the window minimised) makes os_is_paused read
// 1 for exactly one frame.
void RequestPauseEvent();
void ProcessPauseEvent();
bool Platform_IsPaused();
void SystemServices_ResetPause();


// Asynchronous events for the platform (any subtype) and the system (75).
void PostPlatformEvent(int32_t mapIndex, int32_t subtype);
void PostSystemEvent(int32_t mapIndex);

// The clipboard: the desktop's when there is a window, a text in memory
// headless. GetText answers a new block (MemoryManager::Free) or null.
bool Clipboard_HasText();
char* Clipboard_GetText();
void Clipboard_SetText(const char* text);
void Clipboard_Reset();
