// The platform and device built-ins: virtual keys, cloud saving, URLs,
// timers, the pointer devices and tilt, system information, digests and
// Base64, analytics, orientation locks, the application surface switches,
// video, the GUI size, the clipboard, and the six read-only variables.
//
// Sections: cloud and URLs; system; devices; digests;
// settings; video; GUI size and focus; clipboard; variables; registration.
#include "Function/Quibo_Functions.h"

#include "Buffer/Buffer_Vertex.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Function/Function_Interaction.h"
#include "Base/Function_Result.h"
#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Window.h"
#include "IO/IO_Main.h"
#include "IO/IO_MainRecord.h"
#include "IO/IO_VirtualKeys.h"
#include "Base/LoadSave.h"
#include "IO/iPad/FileReach.h"
#include "IO/iPad/SystemServices.h"
#include "IO/iPad/VideoPlayback.h"
#include "MemoryManager.h"
#include "Networking/Sockets/qbSocketM.h"
#include "Base/Run_Async.h"
#include "Base/Run_Base64.h"
#include "Run/Run_GUI.h"
#include "Run/Run_Draw.h"
#include "Run/Run_Registrars.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Runner/Runner_Form.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Digest.h"
#include "Timing.h"
#include "Variable/Variable_BuiltIn.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

// Connects script calls to the platform: handlers read their arguments through the QBGet helpers,
// call a service and store an answer in result, or leave result alone when there is none.
// Quibo_InitFunctions enters them under their script names, and Platform_RegisterOSVariables does
// the same for the variable getters. Between calls the video code keeps a surface, a pixel buffer
// and their size, which video_draw renews as needed. The GUI setters write g_GuiSize, from which
// the shared Display_GetGui functions derive the size. This flag changes together with the grid
// and vertex-builder checks, through Platform_SetChecking.
bool g_RunnerChecking = true;

namespace {

// Stores a text result, with null becoming an empty text. The old result is released before text
// is read, so text must not belong to result itself.
void SetText(RValue& result, const char* text) {
    RValue_Free(&result);
    RValue_SetString(&result, text != nullptr ? text : "");
}

// Writes a surface reference into a cell without releasing what the cell held, so it suits freshly
// made cells. An id of -1 is encoded like any other and is used to say that there is no surface.
void SetSurfaceRef(RValue* cell, int32_t id) {
    cell->v64 = RefType_Encode(REFTYPE_SURFACE, static_cast<uint32_t>(id));
    cell->flags = 0;
    cell->kind = KIND_REF;
}

// The full path of a name in the save area or, failing that, the bundle;
// empty when neither has it.
std::string FindFile(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    if (name == nullptr) return "";
    // The save area is asked first, so a saved file hides a bundled one of the same name. If its
    // path cannot be built, the bundle is still tried.
    if (LoadSave_SaveFileExists(name) && LoadSave_SaveFileName(path, sizeof path, name) == 0) return path;
    if (LoadSave_BundleFileExists(name) && LoadSave_BundleFileName(path, sizeof path, name) == 0) return path;
    return "";
}

// ---------------------------------------------------------------------------
// Virtual keys

void F_VirtualKeyAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, VirtualKey_Add(QBGetInt32(argc, args, 0), QBGetInt32(argc, args, 1),
                                          QBGetInt32(argc, args, 2), QBGetInt32(argc, args, 3),
                                          QBGetInt32(argc, args, 4)));
}
void F_VirtualKeyDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    VirtualKey_Delete(QBGetInt32(argc, args, 0));
}
void F_VirtualKeyShow(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Showing and hiding are one call; only the flag differs.
    VirtualKey_Show(QBGetInt32(argc, args, 0), true);
}
void F_VirtualKeyHide(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    VirtualKey_Show(QBGetInt32(argc, args, 0), false);
}

// ---------------------------------------------------------------------------
// Cloud and URLs

// Both saving built-ins take two arguments, one of them a text. False once
// an error is reported (silenced errors return here): the built-in ends.
bool CheckCloudArguments(int argc, const RValue* args) {
    if (argc != 2) {
        RuntimeError_Printf("Illegal argument count");
        return false;
    }
    // The error needs both arguments to be something other than text: ("a", 5) passes, (1, 5) does
    // not.
    if (KindOf(args[0]) != KIND_STRING && KindOf(args[1]) != KIND_STRING) {
        RuntimeError_Printf("Illegal argument type");
        return false;
    }
    return true;
}

// This platform has no cloud back end: the data goes nowhere, no event
// follows, and the answer is the request counter, which is not advanced.
void F_CloudFileSave(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!CheckCloudArguments(argc, args)) return;
    const char* name = QBGetString(argc, args, 0);
    (void)QBGetString(argc, args, 1);
    // The file is looked up and read only to find out whether that can be done. Either failure is
    // logged and answered with 0.
    const std::string path = FindFile(name);
    if (path.empty()) {
        LogConsole.Output("ERROR!!! :: Failed to open file: %s\n", name != nullptr ? name : "");
        Result_SetReal(result, 0);
        return;
    }
    uint32_t length = 0;
    void* data = LoadSave_ReadFile(path.c_str(), &length);
    if (data == nullptr) {
        LogConsole.Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        Result_SetReal(result, 0);
        return;
    }
    // The block that LoadSave_ReadFile returned is owned here, and its contents are not used.
    MemoryManager::Free(data);
    // Peeking leaves the counter alone, so two saves in a row can get the same number.
    Result_SetReal(result, Async_PeekNextId());
}

void F_CloudStringSave(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!CheckCloudArguments(argc, args)) return;
    (void)QBGetString(argc, args, 0);
    (void)QBGetString(argc, args, 1);
    // The texts were read and dropped; the answer is the same unadvanced counter as for a file.
    Result_SetReal(result, Async_PeekNextId());
}

void F_CloudSynchronise(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, Async_PeekNextId());
}

// The path of a file url_open may hand to the desktop: a saved file lying in
// the save area, else an included file lying in the bundle, by the real path
// of the opened file; "" when there is none.
std::string FindOpenableFile(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    std::string real;
    // A saved file is preferred, as in FindFile, but here it must also open within the save area.
    if (LoadSave_SaveFileExists(name) && LoadSave_SaveFileName(path, sizeof path, name) == 0) {
        // Opening is what fills in the real path, and that path is returned instead of the one
        // built from the name. The descriptor has no other use, so it is closed at once.
        const int fd = FileReach_OpenRead(path, kReachSave, &real, nullptr);
        if (fd >= 0) {
            close(fd);
            return real;
        }
    }
    // Also reached when a saved file exists but could not be opened, so a bundled file of the same
    // name may still be found.
    if (LoadSave_BundleFileExists(name) && LoadSave_BundleFileName(path, sizeof path, name) == 0) {
        const int fd = FileReach_OpenRead(path, kReachBundle, &real, nullptr);
        if (fd >= 0) {
            close(fd);
            return real;
        }
    }
    return "";
}

// The kinds of file url_open hands to the desktop, by extension: documents
// and media that a browser or viewer shows. Any other kind (a launcher, a
// script, a program) the desktop's opener may run instead of showing it.
constexpr const char* kOpenableFileTypes[] = {"html", "htm", "txt", "pdf", "png",  "jpg", "jpeg", "gif",
                                              "webp", "bmp", "mp3", "ogg", "wav", "mp4", "webm"};

bool OpenableFileType(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot inside a directory name does not start an extension: in "/data.d/readme" the last dot
    // comes before the last slash, so the file has none.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    // Only the part after the last dot counts: "notes.txt.sh" gives "sh" and is refused, while
    // "A.PDF" passes because the comparison ignores case. A name ending in a dot gives an empty
    // extension, which matches nothing.
    const std::string extension = path.substr(dot + 1);
    for (const char* type : kOpenableFileTypes)
        if (strcasecmp(extension.c_str(), type) == 0) return true;
    return false;
}

// The file address of an absolute path: "file://" and the path, every byte
// but the unreserved ones and '/' percent-encoded (a space, '#', '?' or '%'
// in a name stays part of the path).
std::string FileUrl(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : path) {
        // Needed for the shifts below: where char is signed, a byte from 0x80 up would be negative
        // and index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        // Spelled out as ASCII ranges, so the outcome does not depend on the locale.
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alphanumeric || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 15];
        }
    }
    return url;
}

// True when the address's scheme is one the desktop may open for a game:
// http, https or mailto; an address holding a control character is none.
bool OpenableAddress(const char* text) {
    // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as control
    // characters; as signed values they would be below 0x20.
    for (const char* c = text; *c != '\0'; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) return false;
    // The colon is part of each comparison, so "httpx:" does not pass as "http:". Case is ignored.
    return strncasecmp(text, "http:", 5) == 0 || strncasecmp(text, "https:", 6) == 0 ||
           strncasecmp(text, "mailto:", 7) == 0;
}

// Opens the first argument; false once an error is reported (silenced
// errors return here): the built-in then ends without a result.
bool OpenUrl(int argc, RValue* args) {
    if (argc < 1) {
        RuntimeError_Printf("Illegal argument count");
        return false;
    }
    // Must come before the read below, so that a number is refused instead of being treated as a
    // file name.
    if (KindOf(args[0]) != KIND_STRING) {
        RuntimeError_Printf("Illegal argument type");
        return false;
    }
    const char* text = QBGetString(argc, args, 0);
    if (text == nullptr) text = "";
    const char* colon = std::strchr(text, ':');
    // The position of the first colon decides: none, or index 1 as in "C:notes.txt", means a file
    // name, and index 4 as in "http:" means an address. A leading colon, index 0, goes to the
    // address check and is refused there.
    if (colon == nullptr || colon - text == 1) {
        // A file name (a drive letter's colon counts as none).
        const std::string path = FindOpenableFile(text);
        // An empty path covers a file that is missing as well as one that did not open inside its
        // area.
        if (path.empty()) {
            RuntimeError_Printf(
                "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included "
                "file.");
            return false;
        }
        // The extension is taken from the real path, not from the script's text, so a link's
        // target is what gets judged.
        if (!OpenableFileType(path)) {
            LogConsole.Output("url_open: %s is not a document or media file; it is not handed to the desktop\n",
                              text);
            RuntimeError_Printf("Requested URI protocol is not supported.");
            return false;
        }
        // The real path has to be encoded as an address first, because OpenURLText takes the same
        // kind of text as in the address case below.
        OpenURLText(FileUrl(path).c_str());
        return true;
    }
    if (!OpenableAddress(text)) {
        RuntimeError_Printf("Requested URI protocol is not supported.");
        return false;
    }
    OpenURLText(text);
    return true;
}

void F_UrlOpen(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Stricter than the extended form, which accepts further arguments and ignores them.
    if (argc != 1) {
        RuntimeError_Printf("Illegal argument count");
        return;
    }
    // 0 is answered only after something was handed over; after a reported error result keeps what
    // it had.
    if (OpenUrl(argc, args)) Result_SetReal(result, 0);
}
void F_UrlOpenExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (OpenUrl(argc, args)) Result_SetReal(result, 0);
}

// A fixed answer; the argument is not looked at.
void F_UrlGetDomain(RValue& result, CInstance*, CInstance*, int, RValue*) { SetText(result, "localhost"); }

void F_ShopLeaveRating(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    ShowStoreRatingPrompt(QBGetString(argc, args, 0), QBGetString(argc, args, 1), QBGetString(argc, args, 2),
                          QBGetString(argc, args, 3));
}

// ---------------------------------------------------------------------------
// System

void F_GetTimer(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // The time is converted to double, the script's number type, which holds whole numbers exactly
    // up to 2 to the power 53.
    Result_SetReal(result, static_cast<double>(Timing_Time()));
}

void F_OsGetConfig(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // Null is tested before the first character is read; a null or an empty name both give
    // "Default".
    SetText(result, g_pConfigName != nullptr && g_pConfigName[0] != '\0' ? g_pConfigName : "Default");
}

void F_OsGetInfo(RValue& result, CInstance*, CInstance*, int, RValue*) {
    const int32_t map = GetSystemInfoMap();
    // The text is owned here and released below on both paths, whether or not it was put into the
    // map.
    char* id = Device_GetUniqueId();
    // The service can answer with this fixed text instead of an id; the "udid" key is then left
    // out rather than filled with it.
    if (id != nullptr && std::strcmp(id, "NOT YET SUPPORTED") != 0) {
        char udid[2048];
        // Longer ids are cut to 2047 characters, and snprintf still ends the text with a zero.
        std::snprintf(udid, sizeof udid, "%s", id);
        DS_MapPutString(map, "udid", udid);
    }
    MemoryManager::Free(id);
    DS_MapPutNumber(map, "is64bit", 1);
    // The old value has to be released before the assignment overwrites it with the map handle.
    RValue_Free(&result);
    result = DS_MakeHandle(REFTYPE_DS_MAP, map);
}

void F_OsGetLanguage(RValue& result, CInstance*, CInstance*, int, RValue*) { SetText(result, GetPreferredLanguage()); }
void F_OsGetRegion(RValue& result, CInstance*, CInstance*, int, RValue*) { SetText(result, GetRegionCode()); }
// Constant answers shared by several script names: the permission and keypad queries use this one,
// code_is_compiled uses the one below.
void F_Zero(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, 0); }
void F_One(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, 1); }
void F_OsIsPaused(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, Platform_IsPaused()); }

void F_OsIsNetworkConnected(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The argument is optional: without it the range check is skipped and 0 is used below.
    if (argc >= 1) {
        const int32_t attempt = QBGetInt32(argc, args, 0);
        if (attempt < 0 || attempt > 3) {
            // Stored before the error is raised, so that a script whose errors are silenced still
            // gets false.
            Result_SetBool(result, false);
            RuntimeError_Printf("os_is_network_connected called with unsupported attempt_connection parameter (%d)\n",
                                attempt);
            return;
        }
    }
    // Only a status of exactly 2 counts as connected; every other status gives false.
    Result_SetBool(result, Network_ConnectedStatus(argc >= 1 ? QBGetInt32(argc, args, 0) : 0) == 2);
}

void F_OsPowersaveEnable(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    SetIdleTimerEnabled(QBGetBool(argc, args, 0));
}

void F_OsLockOrientation(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // A positive value locks to the present orientation; 0 or less brings back the orientations
    // from the options.
    if (QBGetReal(argc, args, 0) > 0) {
        // Orientations 0 to 3 each set just their own flag, in the parameter order of
        // SetOrientationMask. Any other value clears all four.
        switch (GetDisplayOrientation()) {
            case 0: SetOrientationMask(true, false, false, false); break;
            case 1: SetOrientationMask(false, true, false, false); break;
            case 2: SetOrientationMask(false, false, true, false); break;
            case 3: SetOrientationMask(false, false, false, true); break;
            default: SetOrientationMask(false, false, false, false); break;
        }
    } else {
        Options_RestoreOrientations();
    }
}

void F_OsSetOrientationLock(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Only the first two flags can be set from here, so (true, false) gives the same mask as
    // locking while the orientation is 0.
    SetOrientationMask(QBGetBool(argc, args, 0), QBGetBool(argc, args, 1), false, false);
}

// The name is read and dropped; nothing is sent.
void F_AnalyticsEvent(RValue&, CInstance*, CInstance*, int argc, RValue* args) { (void)QBGetString(argc, args, 0); }

void F_AnalyticsEventExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    (void)QBGetString(argc, args, 0);
    // Pairs start after the event name. With six arguments, (1, 2) and (3, 4) are checked and the
    // last one, having no partner, is skipped by the loop condition. Each malformed pair raises
    // its own error, and the loop goes on if that returns.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (KindOf(args[i]) != KIND_STRING || !KindIsNumeric(KindOf(args[i + 1])))
            RuntimeError_Printf("malformed analytics parameter must be string, number pair");
    }
}

void F_ZkcReleaseMode(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The sense is reversed: release mode 1 turns checking off and 0 turns it on. Exactly 0.5
    // turns it off.
    Platform_SetChecking(QBGetReal(argc, args, 0) < 0.5);
}

void F_ApplicationSurfaceDrawEnable(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Strictly above one half, here and in the next built-in: 0.5 means off, unlike
    // video_enable_loop, where 0.5 means on.
    AppSurface_SetDrawEnabled(QBGetReal(argc, args, 0) > 0.5);
}
void F_ApplicationSurfaceEnable(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    AppSurface_SetEnabled(QBGetReal(argc, args, 0) > 0.5);
}
void F_ApplicationSurfaceIsEnabled(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, AppSurface_IsEnabled() ? 1 : 0);
}
void F_ApplicationGetPosition(RValue& result, CInstance*, CInstance*, int, RValue*) {
    float rect[4];
    GR_GetApplicationSurfaceRect(rect);
    RValueArray* array = Array_New(4);
    // Only the value is written; the cells keep the kind that Array_New gave them. The order is
    // that of the rectangle as the graphics code fills it in.
    for (int i = 0; i < 4; ++i) array->m_pArray[i].val = rect[i];
    Array_SetResult(result, array);
}

void F_ExtensionStubString(RValue& result, CInstance*, CInstance*, int, RValue*) { SetText(result, ""); }

// ---------------------------------------------------------------------------
// Devices

int32_t DeviceArgument(int argc, RValue* args) { return QBGetInt32(argc, args, 0); }
// Device numbers run from 0 to IO_DEVICE_COUNT - 1.
bool ValidDevice(int32_t device) { return device >= 0 && device < IO_DEVICE_COUNT; }

void F_DeviceMouseCheck(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The three button checks differ only in the table they ask for: held, pressed or released.
    Result_SetReal(result, Interaction_MouseCheckDevice(DeviceArgument(argc, args), QBGetInt32(argc, args, 1),
                                                        MouseTable::Held));
}
void F_DeviceMouseCheckPressed(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Interaction_MouseCheckDevice(DeviceArgument(argc, args), QBGetInt32(argc, args, 1),
                                                        MouseTable::Pressed));
}
void F_DeviceMouseCheckReleased(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Interaction_MouseCheckDevice(DeviceArgument(argc, args), QBGetInt32(argc, args, 1),
                                                        MouseTable::Released));
}
void F_DeviceMouseX(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t device = DeviceArgument(argc, args);
    // A device number out of range is answered with 0 and no error, so the script cannot tell it
    // from a pointer at 0.
    Result_SetReal(result, ValidDevice(device) ? Mouse_GetRoomX(device) : 0);
}
void F_DeviceMouseY(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t device = DeviceArgument(argc, args);
    Result_SetReal(result, ValidDevice(device) ? Mouse_GetRoomY(device) : 0);
}
void F_DeviceMouseRawX(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Window coordinates as they come, without the conversion to the room or to the GUI.
    Result_SetReal(result, IO_GetDeviceWindowX(DeviceArgument(argc, args)));
}
void F_DeviceMouseRawY(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, IO_GetDeviceWindowY(DeviceArgument(argc, args)));
}
void DeviceToGui(RValue& result, int argc, RValue* args, bool wantX) {
    const int32_t device = DeviceArgument(argc, args);
    // Returns before a result is stored, whereas device_mouse_x answers 0 for the same input.
    if (!ValidDevice(device)) return;
    float gx = 0, gy = 0;
    // The conversion takes and returns a point, so both coordinates are computed even though the
    // caller wants one.
    IO_WindowToGUI(static_cast<float>(IO_GetDeviceWindowX(device)), static_cast<float>(IO_GetDeviceWindowY(device)),
                   &gx, &gy);
    // Rounds down rather than toward zero, so -0.5 becomes -1 and positions left of or above the
    // GUI stay negative.
    Result_SetReal(result, std::floor(wantX ? gx : gy));
}
void F_DeviceMouseXToGui(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DeviceToGui(result, argc, args, true);
}
void F_DeviceMouseYToGui(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DeviceToGui(result, argc, args, false);
}
// No accelerometer on this platform: the reading stays 0.
void F_DeviceGetTilt(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, 0); }

// ---------------------------------------------------------------------------
// Digests and Base64

void F_Base64Encode(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = QBGetString(argc, args, 0);
    if (text == nullptr) text = "";
    // The text ends at its first zero byte, so data holding zeros is encoded only up to there.
    const size_t length = std::strlen(text);
    // Every started group of three bytes takes four characters, plus one for the closing zero: 5
    // bytes give (5 + 2) / 3 * 4 + 1 = 9.
    const size_t size = (length + 2) / 3 * 4 + 1;
    std::vector<char> encoded(size);
    Base64_EncodeBytes(text, static_cast<int32_t>(length), encoded.data(), static_cast<int32_t>(size));
    SetText(result, encoded.data());
}

void F_Base64Decode(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = QBGetString(argc, args, 0);
    if (text == nullptr) text = "";
    // Four characters give at most three bytes; the extra 4 cover an incomplete last group and the
    // closing zero. Eight characters give 8 / 4 * 3 + 4 = 10 bytes of room for 6 decoded ones, and
    // an empty text still gives a buffer that is not empty.
    std::vector<uint8_t> decoded(std::strlen(text) / 4 * 3 + 4);
    Base64_DecodeBytes(text, static_cast<int32_t>(decoded.size()), decoded.data(), true);
    // Makes sure that SetText finds an end whatever was decoded. A zero byte within the decoded
    // data ends the text earlier.
    decoded.back() = 0;
    SetText(result, reinterpret_cast<const char*>(decoded.data()));
}

// The "unicode" forms digest code points as 16-bit little-endian units; a
// code point above 0xFFFF gives its low 16 bits, then its high bits.
std::vector<uint8_t> UnicodeUnits(const char* text) {
    std::vector<uint8_t> bytes;
    const auto* p = reinterpret_cast<const uint8_t*>(text != nullptr ? text : "");
    while (*p != 0) {
        uint32_t c = *p;
        int extra = 0;
        // The lead byte tells how many continuation bytes follow, and the mask keeps its payload
        // bits. A byte below 0xC0, including a stray continuation byte, stands for itself.
        if (c >= 0xF0) {
            c &= 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            extra = 1;
        }
        ++p;
        // Stops at the first byte that is not a continuation, which includes the closing zero, so
        // a sequence cut short cannot run past the end of the text. Example: C3 A9 gives 3, then 3
        // << 6 | 0x29 = 0xE9.
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) c = (c << 6) | (*p & 0x3F);
        // Low byte first: 0xE9 is stored as E9 00.
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
        // These are not surrogate pairs. F0 9F 98 80 decodes to 0x1F600 and is stored as 00 F6 01
        // 00, so such texts get a different digest than their UTF-16 form would.
        if (c > 0xFFFF) {
            bytes.push_back(static_cast<uint8_t>(c >> 16));
            bytes.push_back(static_cast<uint8_t>(c >> 24));
        }
    }
    return bytes;
}

// Writes two lowercase digits per byte, high half first, so 0x0A becomes "0a" and the length is
// always twice count.
std::string Hex(const uint8_t* bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// Gives the digest templates the shape they expect: construction starts a digest, Add may be
// called repeatedly with successive pieces, and Text ends it. Text finalises the context, so it is
// to be called once, after the last Add.
struct Md5 {
    Md5Hasher context{};
    Md5() { Md5Hasher::Init(&context); }
    void Add(const void* bytes, size_t count) { Md5Hasher::Update(&context, bytes, static_cast<uint32_t>(count)); }
    std::string Text() {
        Md5Hasher::Final(&context);
        return Hex(context.m_digest, 16);
    }
};

// The same three steps as Md5, so either type can be given to the templates. The hash is kept as
// five 32-bit words and not as bytes, which is why Text prints it without Hex.
struct Sha1 {
    Sha1Hasher context{};
    Sha1() { Sha1Hasher::Reset(&context); }
    void Add(const void* bytes, size_t count) { Sha1Hasher::Input(&context, bytes, static_cast<int32_t>(count)); }
    std::string Text() {
        // A result of 0 means that there is no digest to print, and the script then gets an empty
        // text.
        if (Sha1Hasher::Result(&context) == 0) return "";
        char text[41];
        // Each word needs eight digits, with leading zeros kept, and a closing zero. The next word
        // overwrites that zero; the last one lands at index 40, hence the 41 characters.
        for (int i = 0; i < 5; ++i) std::snprintf(text + i * 8, 9, "%08x", context.m_hash[i]);
        return text;
    }
};

// Digests a file from the save area or the bundle. A file that is missing or does not open gives
// an empty text, which differs from the digest of an empty file.
template <typename Hasher>
std::string DigestFile(const char* name) {
    const std::string path = FindFile(name);
    if (path.empty()) return "";
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "";
    Hasher hasher;
    // Reading in blocks keeps memory use the same for a file of any size; the digest does not
    // depend on where the blocks are cut.
    uint8_t block[2048];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) hasher.Add(block, n);
    std::fclose(file);
    return hasher.Text();
}

// Digests the text's bytes as they are, without the closing zero. A null text adds nothing and so
// gives the digest of an empty text.
template <typename Hasher>
void F_DigestUtf8(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = QBGetString(argc, args, 0);
    Hasher hasher;
    if (text != nullptr) hasher.Add(text, std::strlen(text));
    SetText(result, hasher.Text().c_str());
}

// Digests the 16-bit form, so the result differs from the UTF-8 one even for plain ASCII: "A" is
// fed in as 41 00 instead of 41.
template <typename Hasher>
void F_DigestUnicode(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const std::vector<uint8_t> units = UnicodeUnits(QBGetString(argc, args, 0));
    Hasher hasher;
    hasher.Add(units.data(), units.size());
    SetText(result, hasher.Text().c_str());
}

template <typename Hasher>
void F_DigestFile(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetText(result, DigestFile<Hasher>(QBGetString(argc, args, 0)).c_str());
}

// ---------------------------------------------------------------------------
// Video

int32_t s_videoSurface = -1;
// Holds a frame's pixels on their way from the player to the surface. It is created and released
// together with the surface.
int32_t s_videoBuffer = -1;
// The size that the surface and buffer were made for. While it is -1, any real video size counts
// as a change and makes video_draw create them.
double s_videoWidth = -1, s_videoHeight = -1;

void F_VideoOpen(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    char path[LOADSAVE_PATH_SIZE];
    // A name found in the bundle is opened by its full path; anything else is passed on unchanged.
    if (name != nullptr && LoadSave_BundleFileExists(name) && LoadSave_BundleFileName(path, sizeof path, name) == 0)
        Video_Open(path);
    else
        Video_Open(name != nullptr ? name : "");
    Result_SetReal(result, 0);
}
void F_VideoClose(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Video_Close();
    Result_SetReal(result, 0);
}
void F_VideoSetVolume(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Video_SetVolume(QBGetReal(argc, args, 0));
    Result_SetReal(result, 0);
}
void F_VideoPause(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Video_Pause();
    Result_SetReal(result, 0);
}
void F_VideoResume(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Video_Resume();
    Result_SetReal(result, 0);
}
void F_VideoEnableLoop(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Looping from one half up, one half included.
    Video_SetLoop(QBGetReal(argc, args, 0) >= 0.5);
    Result_SetReal(result, 0);
}
void F_VideoSeekTo(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Video_SeekTo(QBGetReal(argc, args, 0));
    Result_SetReal(result, 0);
}
void F_VideoGetDuration(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, Video_GetDuration());
}
void F_VideoGetPosition(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, Video_GetPosition());
}
// Despite its script name, this reports the player's state. The first cell of video_draw's array
// holds the status instead, which is a different value.
void F_VideoGetStatus(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, Video_GetState()); }
void F_VideoGetFormat(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, Video_GetFormat()); }
void F_VideoIsLooping(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, Video_IsLooping() ? 1 : 0);
}
void F_VideoGetVolume(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, Video_GetVolume()); }

// Builds the array that video_draw answers with: the status, the frame surface, and a third cell
// that is always a surface reference to -1. Callers pass -1 as surface when there is no frame to
// show.
void VideoDrawResult(RValue& result, double status, int32_t surface) {
    RValueArray* array = Array_New(3);
    array->m_pArray[0].val = status;
    SetSurfaceRef(&array->m_pArray[1], surface);
    SetSurfaceRef(&array->m_pArray[2], -1);
    Array_SetResult(result, array);
}

// Lets the video frame surface and its buffer go.
void FreeVideoSurface() {
    if (s_videoSurface >= 0) Surface_Free(s_videoSurface, true);
    if (s_videoBuffer >= 0) Buffer_Delete(s_videoBuffer);
    // Resetting to -1 makes a second call harmless, and makes the next draw create everything
    // anew.
    s_videoSurface = s_videoBuffer = -1;
    s_videoWidth = s_videoHeight = -1;
}

void F_VideoDraw(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // In this state no frame is fetched and the last one is answered again. The surface is checked
    // first because a script may have freed it since.
    if (Video_GetState() == 3) {
        VideoDrawResult(result, Video_GetStatus(), Surface_Exists(s_videoSurface) ? s_videoSurface : -1);
        return;
    }
    const int32_t status = Video_GetStatus();
    // With any status but 0 there is no frame, so the surface and buffer are released and the
    // status is passed to the script.
    if (status != 0) {
        FreeVideoSurface();
        VideoDrawResult(result, status, -1);
        return;
    }
    // A surface of one pixel and its 4-byte buffer stand in until the video's size is known. The
    // stored size stays -1, so the first real size replaces them.
    if (s_videoSurface < 0) {
        s_videoSurface = Surface_Create(1, 1, -1, SURFACE_RGBA8UNORM);
        s_videoBuffer = Buffer_Create(4, BUFFER_FIXED, 1);
    }
    const int32_t width = Video_GetWidth(), height = Video_GetHeight();
    // A size of 0 does not count as a change, so the present surface is kept until the player
    // reports a real one.
    if (width != 0 && height != 0 && (width != s_videoWidth || height != s_videoHeight)) {
        // Must come before the new size is stored, because it resets the size to -1.
        FreeVideoSurface();
        s_videoWidth = width;
        s_videoHeight = height;
        // Depth is switched off for this one creation and then put back, so the script's own
        // setting still holds for its surfaces.
        const bool depth = g_SurfaceDepthEnabled;
        g_SurfaceDepthEnabled = false;
        s_videoSurface = Surface_Create(width, height, -1, SURFACE_RGBA8UNORM);
        g_SurfaceDepthEnabled = depth;
        // Four bytes per RGBA pixel, so a 640 by 360 video needs 921600 bytes.
        s_videoBuffer = Buffer_Create(width * height * 4, BUFFER_FIXED, 1);
    }
    IBuffer* buffer = Buffer_Get(s_videoBuffer);
    // The player writes the frame into the buffer, and only if it did is the buffer copied to the
    // surface.
    if (buffer != nullptr && s_videoSurface >= 0 && Video_Draw(buffer->m_pData, buffer->m_Size)) {
        buffer->SetSurface(s_videoSurface, 0);
        VideoDrawResult(result, status, s_videoSurface);
        return;
    }
    // No frame was delivered this time: the script gets -1 twice, but the surface and buffer stay
    // for the next call.
    VideoDrawResult(result, -1, -1);
}

// ---------------------------------------------------------------------------
// GUI size, dpi and focus

void RebuildGuiWhenDrawing() {
    // During the GUI pass the matrices already in use were made from the old size, so they are
    // rebuilt at once. Outside it only the stored size changes.
    if (g_GUIPass) GUI_UpdateMatrices();
}

void F_DisplayGetDpi(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, GetDisplayDPI()); }

void F_DisplaySetGuiSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    g_GuiSize.width = QBGetInt32(argc, args, 0);
    g_GuiSize.height = QBGetInt32(argc, args, 1);
    // An explicit size ends an earlier maximise, and the scales go back to 1, so the getters
    // return the numbers given here.
    g_GuiSize.maximise = false;
    g_GuiSize.xOffset = g_GuiSize.yOffset = 2147483648.0f;
    g_GuiSize.xScale = g_GuiSize.yScale = 1.0f;
    RebuildGuiWhenDrawing();
    Result_SetReal(result, 0);
}

void F_DisplaySetGuiMaximise(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_GuiSize.maximise = true;
    g_GuiSize.xOffset = g_GuiSize.yOffset = 2147483648.0f;
    g_GuiSize.xScale = g_GuiSize.yScale = 1.0f;
    // A negative size tells the getters to work it out; with maximise set they start from the
    // display size.
    g_GuiSize.width = g_GuiSize.height = -1;
    // In the two-argument form the values are the scales. Only the pair (-1, -1) means the default
    // of 1; (2, -1) is stored as given.
    if (argc == 2) {
        const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
        if (!(x == -1.0f && y == -1.0f)) {
            g_GuiSize.xScale = x;
            g_GuiSize.yScale = y;
        }
    } else {
        // Two arguments were handled above, so this covers the other counts: one sets the x scale,
        // three add the y scale and the x offset, and four the y offset as well.
        if (argc >= 1) g_GuiSize.xScale = QBGetFloat(argc, args, 0);
        if (argc >= 2) g_GuiSize.yScale = QBGetFloat(argc, args, 1);
        if (argc >= 3) g_GuiSize.xOffset = QBGetFloat(argc, args, 2);
        if (argc >= 4) g_GuiSize.yOffset = QBGetFloat(argc, args, 3);
    }
    RebuildGuiWhenDrawing();
}

void F_DisplayGetGuiWidth(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, Display_GetGuiWidth());
}
void F_DisplayGetGuiHeight(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, Display_GetGuiHeight());
}

void F_WindowHasFocus(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // Always 1, as on the device: the program's one view has the focus.
    Result_SetReal(result, 1);
}

// ---------------------------------------------------------------------------
// Variables

bool GetOsType(CInstance*, int32_t, RValue* out) {
    out->val = 3;  // the platform's number in the engine's platform-name list
    out->flags = 0;
    out->kind = KIND_NUMBER;
    return true;
}
bool GetOsDevice(CInstance*, int32_t, RValue* out) {
    out->val = g_DeviceKind;
    out->flags = 0;
    out->kind = KIND_NUMBER;
    return true;
}
bool GetOsVersion(CInstance*, int32_t, RValue* out) {
    // Scripts see the version as one number, encoded from the constant on each read.
    out->val = EncodeSystemVersion(kSystemVersion);
    out->flags = 0;
    out->kind = KIND_NUMBER;
    return true;
}
bool GetOsBrowser(CInstance*, int32_t, RValue* out) {
    out->val = -1;
    out->flags = 0;
    out->kind = KIND_NUMBER;
    return true;
}
bool GetBrowserWidth(CInstance*, int32_t, RValue* out) {
    // There is no separate browser area here, so width and height are those of the display.
    out->val = DisplayWidth;
    out->flags = 0;
    out->kind = KIND_NUMBER;
    return true;
}
bool GetBrowserHeight(CInstance*, int32_t, RValue* out) {
    out->val = DisplayHeight;
    out->flags = 0;
    out->kind = KIND_NUMBER;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared with other files

int32_t Display_GetGuiWidth() {
    double width = g_GuiSize.width;
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    // A negative width means that none was set. The application surface is asked only when not
    // maximised, and if it has no size to give, the display width is used.
    if (g_GuiSize.width < 0)
        width = (g_GuiSize.maximise || !AppSurface_GetSize(&surfaceWidth, &surfaceHeight)) ? DisplayWidth : surfaceWidth;
    // A scale of 0 is treated as 1, which avoids a division by zero.
    const double scale = g_GuiSize.xScale != 0 ? g_GuiSize.xScale : 1.0;
    // The fraction is dropped: a width of 1366 at scale 1.5 is 910.67 and gives 910.
    return static_cast<int32_t>(std::trunc(width / scale));
}

int32_t Display_GetGuiHeight() {
    // The same steps as for the width, with the y scale; both out parameters are needed although
    // only the height is used.
    double height = g_GuiSize.height;
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    if (g_GuiSize.height < 0)
        height = (g_GuiSize.maximise || !AppSurface_GetSize(&surfaceWidth, &surfaceHeight)) ? DisplayHeight : surfaceHeight;
    const double scale = g_GuiSize.yScale != 0 ? g_GuiSize.yScale : 1.0;
    return static_cast<int32_t>(std::trunc(height / scale));
}

// The place to change checking: writing g_RunnerChecking alone would leave the grid and
// vertex-builder checks in their old state.
void Platform_SetChecking(bool checking) {
    g_RunnerChecking = checking;
    DS_SetGridChecking(checking);
    VertexBuilder_SetChecking(checking);
}

void F_ClipboardHasText(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetBool(result, Clipboard_HasText());
}

void F_ClipboardGetText(RValue& result, CInstance*, CInstance*, int, RValue*) {
    char* text = Clipboard_GetText();
    // Without text on the clipboard result is left as it was, not set to an empty text.
    if (text == nullptr) return;
    SetText(result, text);
    // The block is owned here and may go only after SetText has used it.
    MemoryManager::Free(text);
}

void F_ClipboardSetText(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = QBGetString(argc, args, 0);
    // A null text leaves the clipboard as it is; the answer is 0 in both cases.
    if (text != nullptr) Clipboard_SetText(text);
    Result_SetReal(result, 0);
}

void Platform_RegisterOSVariables() {
    // Each variable is entered with a getter and a null in place of a setter, as scripts may only
    // read it.
    Variable_BuiltIn_Add("os_type", GetOsType, nullptr, false);
    Variable_BuiltIn_Add("os_device", GetOsDevice, nullptr, false);
    Variable_BuiltIn_Add("os_version", GetOsVersion, nullptr, false);
    Variable_BuiltIn_Add("os_browser", GetOsBrowser, nullptr, false);
    Variable_BuiltIn_Add("browser_width", GetBrowserWidth, nullptr, false);
    Variable_BuiltIn_Add("browser_height", GetBrowserHeight, nullptr, false);
}

// ---------------------------------------------------------------------------
// Registration

void Quibo_InitFunctions() {
    // Handlers that read arguments by position count on the number given here, so the two must be
    // changed together.
    RegisterBuiltinFunction("virtual_key_add", F_VirtualKeyAdd, 5);
    RegisterBuiltinFunction("virtual_key_delete", F_VirtualKeyDelete, 1);
    RegisterBuiltinFunction("virtual_key_show", F_VirtualKeyShow, 1);
    RegisterBuiltinFunction("virtual_key_hide", F_VirtualKeyHide, 1);
    RegisterBuiltinFunction("cloud_file_save", F_CloudFileSave, 2);
    RegisterBuiltinFunction("cloud_string_save", F_CloudStringSave, 2);
    RegisterBuiltinFunction("cloud_synchronise", F_CloudSynchronise, 0);
    RegisterBuiltinFunction("url_open", F_UrlOpen, 1);
    RegisterBuiltinFunction("url_open_ext", F_UrlOpenExt, 2);
    // Shares the handler of url_open_ext, which looks only at the first argument.
    RegisterBuiltinFunction("url_open_full", F_UrlOpenExt, 3);
    RegisterBuiltinFunction("url_get_domain", F_UrlGetDomain, 1);
    RegisterBuiltinFunction("shop_leave_rating", F_ShopLeaveRating, 4);
    RegisterBuiltinFunction("get_timer", F_GetTimer, 0);
    RegisterBuiltinFunction("os_get_config", F_OsGetConfig, 0);
    RegisterBuiltinFunction("os_get_info", F_OsGetInfo, 0);
    RegisterBuiltinFunction("os_get_language", F_OsGetLanguage, 0);
    RegisterBuiltinFunction("os_get_region", F_OsGetRegion, 0);
    // Both permission built-ins answer 0 whatever permission is named.
    RegisterBuiltinFunction("os_request_permission", F_Zero, 1);
    RegisterBuiltinFunction("os_check_permission", F_Zero, 1);
    RegisterBuiltinFunction("code_is_compiled", F_One, 0);
    RegisterBuiltinFunction("Quibo_IsKeypadOpen", F_Zero, 0);
    RegisterBuiltinFunction("device_is_keypad_open", F_Zero, 0);
    RegisterBuiltinFunction("device_mouse_check_button", F_DeviceMouseCheck, 2);
    RegisterBuiltinFunction("device_mouse_check_button_pressed", F_DeviceMouseCheckPressed, 2);
    RegisterBuiltinFunction("device_mouse_check_button_released", F_DeviceMouseCheckReleased, 2);
    RegisterBuiltinFunction("device_mouse_x", F_DeviceMouseX, 1);
    RegisterBuiltinFunction("device_mouse_y", F_DeviceMouseY, 1);
    RegisterBuiltinFunction("device_mouse_raw_x", F_DeviceMouseRawX, 1);
    RegisterBuiltinFunction("device_mouse_raw_y", F_DeviceMouseRawY, 1);
    RegisterBuiltinFunction("device_mouse_x_to_gui", F_DeviceMouseXToGui, 1);
    RegisterBuiltinFunction("device_mouse_y_to_gui", F_DeviceMouseYToGui, 1);
    // One handler serves all three axes, since the reading is the same for each.
    RegisterBuiltinFunction("device_get_tilt_x", F_DeviceGetTilt, 0);
    RegisterBuiltinFunction("device_get_tilt_y", F_DeviceGetTilt, 0);
    RegisterBuiltinFunction("device_get_tilt_z", F_DeviceGetTilt, 0);
    RegisterBuiltinFunction("os_is_paused", F_OsIsPaused, 0);
    RegisterBuiltinFunction("base64_encode", F_Base64Encode, 1);
    RegisterBuiltinFunction("base64_decode", F_Base64Decode, 1);
    // Each digest template is instantiated once per hasher, so another digest needs only a type
    // with Add and Text and its three entries here.
    RegisterBuiltinFunction("md5_string_unicode", F_DigestUnicode<Md5>, 1);
    RegisterBuiltinFunction("md5_string_utf8", F_DigestUtf8<Md5>, 1);
    RegisterBuiltinFunction("md5_file", F_DigestFile<Md5>, 1);
    RegisterBuiltinFunction("sha1_string_unicode", F_DigestUnicode<Sha1>, 1);
    RegisterBuiltinFunction("sha1_string_utf8", F_DigestUtf8<Sha1>, 1);
    RegisterBuiltinFunction("sha1_file", F_DigestFile<Sha1>, 1);
    RegisterBuiltinFunction("os_is_network_connected", F_OsIsNetworkConnected, 0);
    RegisterBuiltinFunction("os_powersave_enable", F_OsPowersaveEnable, 1);
    RegisterBuiltinFunction("os_lock_orientation", F_OsLockOrientation, 1);
    RegisterBuiltinFunction("os_set_orientation_lock", F_OsSetOrientationLock, 2);
    RegisterBuiltinFunction("analytics_event", F_AnalyticsEvent, 1);
    // Entered with -1 because the number of parameter pairs varies; the handler walks them by
    // argc.
    RegisterBuiltinFunction("analytics_event_ext", F_AnalyticsEventExt, -1);
    RegisterBuiltinFunction("zkc_release_mode", F_ZkcReleaseMode, 1);
    RegisterBuiltinFunction("application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1);
    RegisterBuiltinFunction("application_surface_enable", F_ApplicationSurfaceEnable, 1);
    RegisterBuiltinFunction("application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0);
    RegisterBuiltinFunction("application_get_position", F_ApplicationGetPosition, 0);
    RegisterBuiltinFunction("extension_stubfunc_string", F_ExtensionStubString, 0);
    RegisterBuiltinFunction("video_open", F_VideoOpen, 1);
    RegisterBuiltinFunction("video_close", F_VideoClose, 0);
    RegisterBuiltinFunction("video_draw", F_VideoDraw, 0);
    RegisterBuiltinFunction("video_set_volume", F_VideoSetVolume, 1);
    RegisterBuiltinFunction("video_pause", F_VideoPause, 0);
    RegisterBuiltinFunction("video_resume", F_VideoResume, 0);
    RegisterBuiltinFunction("video_enable_loop", F_VideoEnableLoop, 1);
    RegisterBuiltinFunction("video_seek_to", F_VideoSeekTo, 1);
    RegisterBuiltinFunction("video_get_duration", F_VideoGetDuration, 0);
    RegisterBuiltinFunction("video_get_position", F_VideoGetPosition, 0);
    RegisterBuiltinFunction("video_get_status", F_VideoGetStatus, 0);
    RegisterBuiltinFunction("video_get_format", F_VideoGetFormat, 0);
    RegisterBuiltinFunction("video_is_looping", F_VideoIsLooping, 0);
    RegisterBuiltinFunction("video_get_volume", F_VideoGetVolume, 0);
    // Both axes report the same density, as there is a single value for the display.
    RegisterBuiltinFunction("display_get_dpi_x", F_DisplayGetDpi, 0);
    RegisterBuiltinFunction("display_get_dpi_y", F_DisplayGetDpi, 0);
    RegisterBuiltinFunction("display_set_gui_size", F_DisplaySetGuiSize, 2);
    RegisterBuiltinFunction("display_set_gui_maximise", F_DisplaySetGuiMaximise, 2);
    RegisterBuiltinFunction("display_set_gui_maximize", F_DisplaySetGuiMaximise, 2);
    RegisterBuiltinFunction("display_get_gui_width", F_DisplayGetGuiWidth, 0);
    RegisterBuiltinFunction("display_get_gui_height", F_DisplayGetGuiHeight, 0);
    RegisterBuiltinFunction("window_has_focus", F_WindowHasFocus, 0);
    Quibo_RegisterStubBuiltins();
    InputRecorder_RegisterBuiltins();
    // The other platforms' logging built-ins follow the platform registrar
    // in the same step.
    OtherPlatform_RegisterBuiltins();
}
