// Extensions: descriptors read from the data file, the binding of their
// functions to ids and calling routes, the initialisation and finalisation
// passes, the lookups by name, and the calls themselves (the external
// function table of native entry points and the platform-class route).
#pragma once
#include <cstdint>

class CInstance;
class CExtension;
class CExtensionFunction;
struct RValue;

// ---------------------------------------------------------------------------
// Descriptors and binding

// Reads the EXTN chunk body (size bytes) into the extension table, replacing
// what it held. False, with the damage reported through GameFile_Error, when
// an offset, count or text lies outside the file or an id is out of bounds.
bool Extension_Load(const uint8_t* body, uint32_t size);
// Builds the binding tables from the extension table (header pass, right
// after Extension_Load). Functions of "QuiboGames" extensions, of files
// without an extension or with a "zkc..." one, and with negative ids stay
// unbound.
void Extension_Bind();
// Empties the extension table and the binding tables.
void Extension_Free();

// Calling routes of a bound extension function id.
constexpr int32_t EXTENSION_ROUTE_UNBOUND = -1;
constexpr int32_t EXTENSION_ROUTE_NATIVE = 0;
constexpr int32_t EXTENSION_ROUTE_PLATFORM_CLASS = 2;

// The largest bound id (0 when none); ids 0 to maxId are valid for calls.
int32_t Extension_GetMaxId();
// The route of an id: unbound outside 0 to maxId.
int32_t Extension_GetRoute(int32_t id);
// The external function table index of an id, -1 when it has none.
int32_t Extension_GetNativeIndex(int32_t id);
// The descriptor bound to an id, null when none.
CExtensionFunction* Extension_GetFunction(int32_t id);
// The extension table.
int32_t Extension_GetCount();
CExtension* Extension_Get(int32_t index);

// Runs every file's initialisation (finalisation) function: a compiled
// script "zkc_Script_<name>" when there is one, else the extension function
// of that name. False (after raising the runtime error) when a name is not
// found or a script fails; the game's start (end) stops there.
bool Extension_Initialize();
bool Extension_Finalize();
// The interpreter's call of extension function id: false without a call for
// an id outside 0 to maxId or an unbound one.
bool Extension_Call(CInstance* self, CInstance* other, int32_t id, int32_t argc, RValue* args, RValue* result);

// ---------------------------------------------------------------------------
// Lookups

// Id of the first extension (in table order) declaring a function of that
// name with an id of 0 or more; -1 when none.
int32_t Extension_FindFunctionId(const char* name);
// The index of the first extension with exactly that name, or -1.
int32_t Extension_FindIndex(const char* name);
// Each sets result to undefined for an index that names no extension.
void Extension_GetVersion(int32_t index, RValue* result);
void Extension_GetOptionCount(int32_t index, RValue* result);
// Undefined also for a name no option has or an unknown option type.
void Extension_GetOptionValue(int32_t index, const char* option, RValue* result);
void Extension_GetOptions(int32_t index, RValue* result);
void Extension_GetOptionNames(int32_t index, RValue* result);

// ---------------------------------------------------------------------------
// Calls

// Argument slots of a converted call: at most this many arguments are passed.
constexpr int32_t EXTENSION_MAX_ARGUMENTS = 16;
constexpr int32_t EXTENSION_ARGUMENT_SLOTS = 17;

// Enters a native entry point into the external function table: its index,
// or -1 (no library, too many parameters, strings beyond four parameters, no
// entry point). The same library and function again updates that entry.
int32_t Extension_Define(void* library, const char* libraryName, const char* functionName, int32_t convention,
                         int32_t argc, const int32_t* stringFlags, int32_t returnsString);
// Opens the library, then Extension_Define.
int32_t Extension_DefineInLibrary(const char* libraryName, const char* functionName, int32_t convention, int32_t argc,
                                  const int32_t* stringFlags, int32_t returnsString);
// Releases the library; its functions answer 0 from then on.
void Extension_FreeLibrary(const char* libraryName);
// Calls entry `index` of the external function table (the native route).
void Extension_CallFunction(CInstance* self, CInstance* other, int32_t index, int32_t argc, RValue* args,
                            RValue* result);
// Calls extension function `id` through the platform's class runtime; an
// invalid id logs a line and leaves the result as it was.
void Extension_CallPlatformClass(CInstance* self, CInstance* other, int32_t id, int32_t argc, RValue* args,
                                 RValue* result);
// The signature code of a native call of at most four arguments: digit 1 a
// number, 2 a string; the result in the units, argument i in digit i + 1.
int32_t Extension_SignatureCode(int32_t argc, const int32_t* stringFlags, int32_t returnsString);
// Entries in the external function table (tests).
int32_t Extension_ExternalCount();
// Deletes every entry of the external function table (program exit).
void Extension_FreeExternalTable();

// Native library services. This platform loads no native library: Open and
// FindSymbol answer none, ResolvePath leaves the buffer as it is, Close does
// nothing.
void* Library_Open(const char* name, char* path, int32_t pathSize);
void Library_ResolvePath(const char* name, char* path, int32_t pathSize);
void* Library_FindSymbol(void* library, const char* name, int32_t* convention, int32_t argc,
                         const int32_t* stringFlags);
void Library_Close(void* library);
