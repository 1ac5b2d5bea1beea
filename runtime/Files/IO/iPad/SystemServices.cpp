// The system services on Linux. The device presents itself as the system the
// game was made for: its name and version are fixed texts, its machine row is
// the one uname gives, and the figures come from the kernel.
#include "IO/iPad/SystemServices.h"

#include "Base/Debug_Console.h"
#include "Debug/InputQuerySDL.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_DeviceInfo.h"
#include "IO/IO_Platform.h"
#include "IO/iPad/SystemServicesSDL.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Support/Support_Data_StructuresMap.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

// Answers the engine's questions about device, locale, network, display and clipboard from
// environment variables, kernel files, system calls and SDL. The machine name is looked up in a
// table of models for density and kind; the kind is stored here when the main view is created and
// reads 0 before that. Locale texts are read once and kept until reset, while pause requests take
// effect when ProcessPauseEvent runs. Several services go to SDL when there is a window and
// otherwise fall back to the log or to state kept in this unit.
int32_t g_DeviceKind = 0;

namespace {

// Rows are found by exact name and give the dots per inch and the device kind. A 64-bit PC reports
// "x86_64" and gets 163 and 18 from the last row; "aarch64" has no row, so callers must cope with
// a null result.
const DeviceModel kDeviceModels[] = {
    {"iPhone1,1", 163, 0},
    {"iPhone1,2", 163, 0},
    {"iPhone2,1", 163, 0},
    {"iPhone3,1", 326, 1},
    {"iPhone3,2", 326, 1},
    {"iPhone3,3", 326, 1},
    {"iPhone4,1", 326, 1},
    {"iPhone5,1", 326, 4},
    {"iPhone5,2", 326, 4},
    {"iPhone5,3", 326, 4},
    {"iPhone5,4", 326, 4},
    {"iPhone6,1", 326, 4},
    {"iPhone6,2", 326, 4},
    {"iPhone7,2", 401, 5},
    {"iPhone7,1", 401, 6},
    {"iPhone8,1", 326, 7},
    {"iPhone8,2", 401, 8},
    {"iPhone8,4", 326, 13},
    {"iPhone9,1", 326, 9},
    {"iPhone9,3", 326, 9},
    {"iPhone9,2", 401, 10},
    {"iPhone9,4", 401, 10},
    {"iPhone10,1", 326, 11},
    {"iPhone10,4", 326, 11},
    {"iPhone10,2", 401, 12},
    {"iPhone10,5", 401, 12},
    {"iPhone10,3", 458, 14},
    {"iPhone10,6", 458, 14},
    {"iPhone11,2", 458, 15},
    {"iPhone11,6", 458, 17},
    {"iPhone11,8", 326, 16},
    {"iPod1,1", 163, 0},
    {"iPod2,1", 163, 0},
    {"iPod3,1", 163, 0},
    {"iPod4,1", 326, 1},
    {"iPod5,1", 326, 1},
    {"iPod7,1", 326, 1},
    {"iPad1,1", 132, 2},
    {"iPad2,1", 132, 2},
    {"iPad2,2", 132, 2},
    {"iPad2,3", 132, 2},
    {"iPad2,4", 132, 2},
    {"iPad2,5", 163, 2},
    {"iPad2,6", 163, 2},
    {"iPad2,7", 163, 2},
    {"iPad3,1", 264, 3},
    {"iPad3,2", 264, 3},
    {"iPad3,3", 264, 3},
    {"iPad3,4", 264, 3},
    {"iPad3,5", 264, 3},
    {"iPad3,6", 264, 3},
    {"iPad4,1", 264, 3},
    {"iPad4,2", 264, 3},
    {"iPad4,3", 264, 3},
    {"iPad4,4", 326, 3},
    {"iPad4,5", 326, 3},
    {"iPad4,6", 326, 3},
    {"iPad4,7", 326, 3},
    {"iPad4,8", 326, 3},
    {"iPad4,9", 326, 3},
    {"iPad5,1", 326, 3},
    {"iPad5,2", 326, 3},
    {"iPad5,3", 264, 3},
    {"iPad5,4", 264, 3},
    {"iPad6,3", 264, 3},
    {"iPad6,4", 264, 3},
    {"iPad6,7", 264, 3},
    {"iPad6,8", 264, 3},
    {"iPad6,11", 264, 3},
    {"iPad6,12", 264, 3},
    {"iPad7,1", 264, 3},
    {"iPad7,2", 264, 3},
    {"iPad7,3", 264, 3},
    {"iPad7,4", 264, 3},
    {"iPad7,5", 264, 3},
    {"iPad7,6", 264, 3},
    {"iPad8,1", 264, 3},
    {"iPad8,2", 264, 3},
    {"iPad8,3", 264, 3},
    {"iPad8,4", 264, 3},
    {"iPad8,5", 264, 3},
    {"iPad8,6", 264, 3},
    {"iPad8,7", 264, 3},
    {"iPad8,8", 264, 3},
    {"AppleTV2,1", 163, 2},
    {"AppleTV3,1", 163, 2},
    {"AppleTV3,2", 163, 2},
    {"AppleTV5,3", 163, 2},
    {"AppleTV6,2", 264, 3},
    {"i386", 163, 18},
    {"x86_64", 163, 18},
};

std::string s_language, s_region;
bool s_localeRead = false;
// A request waits in the first flag until ProcessPauseEvent moves it to the second, which is the
// one Platform_IsPaused reports.
bool s_pauseRequested = false;
bool s_paused = false;
bool s_idleTimerEnabled = true;
int32_t s_statusBarHidden = 0;
std::string s_clipboard;
// Tells a clipboard that was set to an empty text from one that was not set.
bool s_clipboardSet = false;

std::string Machine() {
    utsname names{};
    // The empty name matches no row of the model table, so a failure here leads to the same
    // defaults as an unknown machine.
    if (uname(&names) != 0) return "";
    return names.machine;
}

// The first line of a small kernel file, "" when it cannot be read.
std::string ReadLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

// Reads the number at the start of the line and ignores what follows it. A missing file, a text
// without a number, and infinite or NaN values give 0.
double ReadNumber(const char* path) {
    const std::string text = ReadLine(path);
    if (text.empty()) return 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && std::isfinite(value) ? value : 0;
}

// A locale text "ll_RR.charset@modifier": its language (two or three
// letters, the first two kept in small letters) and its region, each "" when
// it has none.
void ParseLocale(const char* value, std::string* language, std::string* region) {
    // Both results are cleared first, so each early return below leaves them empty and not with
    // values of an earlier call.
    language->clear();
    region->clear();
    if (value == nullptr) return;
    const std::string text = value;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    size_t n = 0;
    while (n < text.size() && letter(text[n])) ++n;
    // Rejects names that are no language: "C" and "C.UTF-8" stop after one letter, "POSIX" has
    // five. "en_GB.UTF-8" stops at the underscore with n at 2 and passes.
    if (n < 2 || n > 3 || (n < text.size() && text[n] != '_' && text[n] != '.' && text[n] != '@')) return;
    *language = text.substr(0, 2);
    // Setting this bit turns an ASCII capital into its small letter and leaves small letters
    // alone. It is valid here because the scan above let only letters through.
    for (char& c : *language) c = static_cast<char>(c | 0x20);
    if (n < text.size() && text[n] == '_') {
        size_t end = n + 1;
        while (end < text.size() && text[end] != '.' && text[end] != '@') ++end;
        // "en_GB.UTF-8" gives "GB". The region is taken as written, without a check of its letters
        // or case, and "en_.UTF-8" leaves it empty.
        if (end > n + 1) *region = text.substr(n + 1, end - n - 1);
    }
}

// Treats an empty variable like an unset one, so LC_ALL="" does not hide LC_MESSAGES or LANG.
const char* SetVariable(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && v[0] != '\0' ? v : nullptr;
}

// The current locale is the first set of LC_ALL, LC_MESSAGES and LANG; the
// system's is LANG. The region is the current locale's, else the system's.
void ReadLocale() {
    if (s_localeRead) return;
    // The environment is read once; later changes to it show only after
    // SystemServices_ResetLocale.
    s_localeRead = true;
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if ((value = SetVariable(name)) != nullptr) break;
    ParseLocale(value, &s_language, &s_region);
    // Language and region fall back separately. With LC_ALL="C" and LANG="de_DE.UTF-8" the first
    // parse finds neither, so the language becomes "en" while the region is taken from LANG as
    // "DE".
    if (s_language.empty()) s_language = "en";
    if (s_region.empty()) {
        std::string ignored;
        ParseLocale(SetVariable("LANG"), &ignored, &s_region);
    }
    if (s_region.empty()) s_region = "unknown";
}

bool InterfaceUp(const std::string& name) {
    // The socket serves only as a handle for the ioctl; nothing is sent through it.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq request{};
    // The request is zeroed and at most IFNAMSIZ - 1 characters are copied, so the name stays
    // terminated.
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    // IFF_UP says that the interface was switched on, IFF_RUNNING that it is operational. A cable
    // interface that is enabled but unplugged typically has just the first.
    const bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_UP) != 0 &&
                    (request.ifr_flags & IFF_RUNNING) != 0;
    close(fd);
    return up;
}

}  // namespace

// ---------------------------------------------------------------------------
// The device

const DeviceModel* FindDeviceModelByName(const char* machine) {
    if (machine == nullptr) return nullptr;
    for (const DeviceModel& row : kDeviceModels)
        if (std::strcmp(row.name, machine) == 0) return &row;
    return nullptr;
}

// The temporary string lives until the call has returned, and the result points into the static
// table, so it does not depend on that string.
const DeviceModel* FindDeviceModel() { return FindDeviceModelByName(Machine().c_str()); }

bool TabletSetting() {
    const char* setting = std::getenv("ZENTRIK_TABLET");
    return setting != nullptr && std::strcmp(setting, "1") == 0;
}

// The tablet setting wins over the table, and a machine without a row counts as kind 1. This works
// the kind out afresh, while Platform_GetDeviceKind returns the stored one.
int32_t GetDeviceKind() {
    if (TabletSetting()) return kDeviceKindTablet;
    const DeviceModel* row = FindDeviceModel();
    return row != nullptr ? row->kind : 1;
}

void Platform_MainViewCreated() { g_DeviceKind = GetDeviceKind(); }

int32_t Platform_GetDeviceKind() { return g_DeviceKind; }

float GetDisplayDPI() {
    if (const DeviceModel* row = FindDeviceModel()) return static_cast<float>(row->dpi);
    // Reached for machines without a row. The answer hangs on the stored kind: on "aarch64"
    // without the tablet setting it is 163 before Platform_MainViewCreated has run, when the kind
    // is 0, and 326 afterwards, when it is 1.
    return (g_DeviceKind & 1) ? 326.0f : 163.0f;
}

// Packs up to three parts into one number that can be compared: the major part times 2 to the
// 24th, the minor part times 2 to the 12th, plus the patch. "10.3" gives 167772160 + 12288 =
// 167784448, and "10.3.2" gives 2 more. Missing or unreadable parts count as 0, and a fourth part
// is ignored.
double EncodeSystemVersion(const char* version) {
    double parts[3] = {0, 0, 0};
    const char* cursor = version != nullptr ? version : "";
    for (int i = 0; i < 3 && *cursor != '\0'; ++i) {
        char* end = nullptr;
        const double value = std::strtod(cursor, &end);
        // strtod takes "10.3.2" as 10.3, so the fraction is cut off to leave 10. The next round
        // starts after the dot and reads the 3.
        if (end != cursor && std::isfinite(value)) parts[i] = std::trunc(value);
        const char* dot = std::strchr(cursor, '.');
        if (dot == nullptr) break;
        cursor = dot + 1;
    }
    // The patch is held to 12 bits so that it cannot spill into the minor part: 4095 stays, 4096
    // becomes 0.
    const int64_t patch = static_cast<int64_t>(parts[2]) & 0xFFF;
    return parts[0] * 16777216.0 + parts[1] * 4096.0 + static_cast<double>(patch);
}

// ---------------------------------------------------------------------------
// Information

int32_t GetSystemInfoMap() {
    // The map is created here and its index returned; nothing in this function destroys it.
    const int32_t map = DS_NewMap();
    char host[256] = {0};
    // One byte less than the buffer is offered, and the buffer is zeroed, so a host name that
    // fills it still ends in a terminator.
    if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    const std::string machine = Machine();
    std::string hwModel = ReadLine("/sys/devices/virtual/dmi/id/product_name");
    // Machines without readable DMI data, such as many ARM boards, report the uname machine as
    // their hardware model.
    if (hwModel.empty()) hwModel = machine;
    double freeDisk = 0, totalDisk = 0;
    const char* home = std::getenv("HOME");
    struct statvfs disk {};
    // Without HOME the root's file system is measured. If the call fails, both disk figures stay
    // 0.
    if (statvfs(home != nullptr && home[0] != '\0' ? home : "/", &disk) == 0) {
        // f_bavail counts the blocks open to ordinary users, leaving out those reserved for root.
        // Both counts are in units of f_frsize, and the product is formed in double to avoid
        // integer overflow.
        freeDisk = static_cast<double>(disk.f_bavail) * static_cast<double>(disk.f_frsize);
        totalDisk = static_cast<double>(disk.f_blocks) * static_cast<double>(disk.f_frsize);
    }
    const double page = static_cast<double>(sysconf(_SC_PAGESIZE));
    const double totalMemory = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * page;
    const double userMemory = static_cast<double>(sysconf(_SC_AVPHYS_PAGES)) * page;
    // The kernel gives the processor's highest frequency in kHz where it
    // reports one; no bus frequency is reported.
    const double cpuFrequency = ReadNumber("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq") * 1000.0;

    DS_MapPutString(map, "name", host);
    DS_MapPutString(map, "systemName", kSystemName);
    DS_MapPutString(map, "systemVersion", kSystemVersion);
    DS_MapPutString(map, "model", "iPhone");
    DS_MapPutString(map, "localisedModel", "iPhone");
    DS_MapPutNumber(map, "uiIdiom", TabletSetting() ? 1 : 0);
    DS_MapPutString(map, "platform", machine.c_str());
    DS_MapPutString(map, "hwModel", hwModel.c_str());
    DS_MapPutNumber(map, "freeDiskSpace", freeDisk);
    DS_MapPutNumber(map, "totalDiskSpace", totalDisk);
    DS_MapPutNumber(map, "cpuFrequency", cpuFrequency);
    DS_MapPutNumber(map, "busFrequency", 0);
    DS_MapPutNumber(map, "cpuCount", static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN)));
    DS_MapPutNumber(map, "totalMemory", totalMemory);
    DS_MapPutNumber(map, "userMemory", userMemory);
    DS_MapPutNumber(map, "maxSocketBufferSize", ReadNumber("/proc/sys/net/core/rmem_max"));
    GR_AddDeviceInfo(map);
    return map;
}

// The pointer leads into the stored text and holds until the locale is read again after a reset.
const char* GetPreferredLanguage() {
    ReadLocale();
    return s_language.c_str();
}

const char* GetRegionCode() {
    ReadLocale();
    return s_region.c_str();
}

// Drops just the flag. The old texts stay in place until the next question about language or
// region reads the environment again.
void SystemServices_ResetLocale() { s_localeRead = false; }

bool Net_IsInternetAvailable() {
    // "connected" and "none" answer without asking the machine, so a test
    // gives the same answer on every host.
    const char* setting = std::getenv("ZENTRIK_NETWORK");
    // Without the variable the answer is false and the machine is not examined. The routing table
    // is consulted for the value "1" alone; other texts, "none" among them, also give false.
    if (setting == nullptr) return false;
    if (std::strcmp(setting, "connected") == 0) return true;
    if (std::strcmp(setting, "1") != 0) return false;
    // The routing table: a default route (destination 0) on an interface
    // that is up and running.
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // the heading
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string name, destination;
        if (!(fields >> name >> destination)) continue;
        // The kernel writes the destination as eight hex digits. If a default route's interface is
        // down the search goes on, as another route may be usable. An unreadable table leaves the
        // loop without a round and gives false.
        if (destination == "00000000" && InterfaceUp(name)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Requests to the system

void OpenURLText(const char* url) {
    if (url == nullptr) return;
    // Without a window neither a browser nor a message box is started; the address goes to the log
    // instead.
    if (SDLServices_HaveWindow()) {
        if (SDLServices_OpenURL(url)) return;
        LogConsole.Output("Unable to open URL %s\n", url);
        // Without a browser to show it the player is shown the address.
        const std::string text = std::string("No browser could be started for this address:\n\n") + url;
        SDLDialogs_ShowMessage(WindowCaption, text.c_str());
        return;
    }
    LogConsole.Output("Opening URL (no window, nothing started): %s\n", url);
}

void ShowStoreRatingPrompt(const char*, const char*, const char*, const char*) {
    // The prompt is shown only on systems older than 10.3.
    if (EncodeSystemVersion(kSystemVersion) >= EncodeSystemVersion("10.3")) return;
}

void SetIdleTimerEnabled(bool enabled) {
    // Stored with or without a window, so GetIdleTimerEnabled returns the last value asked for
    // even when SDL was not told.
    s_idleTimerEnabled = enabled;
    if (SDLServices_HaveWindow()) SDLServices_SetScreenSaver(enabled);
}
bool GetIdleTimerEnabled() { return s_idleTimerEnabled; }

void SetStatusBarHidden(int32_t hidden) { s_statusBarHidden = hidden & 1; }

void SetOrientationMask(bool landscapeLeft, bool portrait, bool landscapeRight, bool upsideDown) {
    // Each orientation has its own bit, so landscapeLeft with portrait gives 2 + 4 = 6.
    const int32_t mask = (landscapeLeft ? 2 : 0) + (portrait ? 4 : 0) + (landscapeRight ? 1 : 0) + (upsideDown ? 8 : 0);
    // A mask without any orientation is replaced by 15, which allows all four.
    OrientationMask = mask != 0 ? mask : 15;
}

void Platform_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped) {
    SetOrientationMask(landscape, portrait, landscapeFlipped, portraitFlipped);
}

int32_t GetDisplayOrientation() {
    // A square display counts as 0, like a wide one: 1024 by 768 gives 0, 768 by 1024 gives 1.
    return DisplayWidth >= DisplayHeight ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Pause, events, clipboard

void RequestPauseEvent() { s_pauseRequested = true; }

// A request makes the pause visible from this call until the next one, which ends it unless a new
// request came in between. Several requests before one call merge into a single pause, and a
// request before each call keeps the pause on without a break.
void ProcessPauseEvent() {
    if (s_pauseRequested) {
        LogConsole.Output("Pause event has been registered for this frame\n");
        s_paused = true;
        s_pauseRequested = false;
    } else if (s_paused) {
        LogConsole.Output("Pause event has been unregistered\n");
        s_paused = false;
    }
}

bool Platform_IsPaused() { return s_paused; }

void SystemServices_ResetPause() { s_pauseRequested = s_paused = false; }

void PostPlatformEvent(int32_t mapIndex, int32_t subtype) { PostAsyncEvent(mapIndex, subtype); }
void PostSystemEvent(int32_t mapIndex) { PostAsyncEvent(mapIndex, 75); }

bool Clipboard_HasText() {
    if (SDLServices_HaveWindow()) return SDLServices_HasClipboardText();
    // An empty text counts as no text here, although Clipboard_GetText still returns it as "" once
    // it was set.
    return s_clipboardSet && !s_clipboard.empty();
}

char* Clipboard_GetText() {
    if (SDLServices_HaveWindow()) {
        if (!SDLServices_HasClipboardText()) return nullptr;
        // The caller gets a separate copy, so later clipboard changes do not touch it. Null means
        // that there is no text.
        return MemoryManager::StrDup(SDLServices_GetClipboardText().c_str());
    }
    return s_clipboardSet ? MemoryManager::StrDup(s_clipboard.c_str()) : nullptr;
}

void Clipboard_SetText(const char* text) {
    if (text == nullptr) return;
    if (SDLServices_HaveWindow()) {
        SDLServices_SetClipboardText(text);
        return;
    }
    s_clipboard = text;
    s_clipboardSet = true;
}

// Clears just the text kept for running without a window; the clipboard reached through SDL is not
// touched.
void Clipboard_Reset() {
    s_clipboard.clear();
    s_clipboardSet = false;
}
