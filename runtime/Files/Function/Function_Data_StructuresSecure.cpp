// Device-bound map files and buffers: an 80-character device tag, then the
// Base64 text of the map's JSON and its terminating zero. Only the device
// that saved one loads it again.
#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Debug/Debug_Console.h"
#include "Function/Function_Data_StructuresArgs.h"
#include "Function/Function_Data_StructuresBuiltins.h"
#include "IO/IO_DeviceIdentifier.h"
#include "IO/LoadSave.h"
#include "IO/LoadSaveFOpen.h"
#include "MemoryManager.h"
#include "Run/Run_Base64.h"
#include "Support/Support_Digest.h"
#include "Support/Support_Json.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ds_args;

namespace {

// The device tag: 80 hexadecimal characters from the device identifier.
std::string DS_MapSecureTag();
// Compares 80 read characters with the tag, in ten pieces of 8.
bool DS_CheckSecureTag(const char* read, int32_t count);

constexpr int32_t kTagLength = 80;
// The tag's fixed mixing bytes, by the parity of the chosen position.
constexpr unsigned char kTagMix[2] = {0x5A, 0xC3};

void Sha1Words(const std::string& text, uint32_t out[5]) {
    Sha1Hasher context;
    Sha1Hasher::Reset(&context);
    // The text with its terminating zero.
    Sha1Hasher::Input(&context, text.c_str(), static_cast<int32_t>(text.size() + 1));
    Sha1Hasher::Result(&context);
    std::memcpy(out, context.m_hash, sizeof(uint32_t) * 5);
}

// The map's JSON text, "{ }" when it gives none.
std::string MapText(int32_t index) {
    char* text = nullptr;
    JSON_DsMapToText(index, &text);
    std::string out = text != nullptr && text[0] != '\0' ? text : "{ }";
    MemoryManager::Free(text);
    return out;
}

// The tag and the Base64 of the text with its zero byte.
std::string SecureText(int32_t mapIndex) {
    const std::string json = MapText(mapIndex);
    const int64_t size = (4 * (static_cast<int64_t>(json.size()) + 1) + 4) / 3 + 4;
    std::vector<char> encoded(static_cast<size_t>(size));
    Base64_EncodeBytes(json.c_str(), static_cast<int32_t>(json.size() + 1), encoded.data(), static_cast<int32_t>(size));
    return DS_MapSecureTag() + encoded.data();
}

// The new map from the bytes after the tag, or -1.
int32_t MapFromEncoded(const std::string& encoded) {
    const size_t capacity = (encoded.size() + 1) * 3 / 4 + 4;
    std::vector<uint8_t> decoded(capacity, 0);
    Base64_DecodeBytes(encoded.c_str(), static_cast<int32_t>(capacity - 1), decoded.data(), true);
    return JSON_TextToDsMap(reinterpret_cast<const char*>(decoded.data()), -1);
}

void SetHandle(RValue& result, int32_t index) {
    if (index < 0) return;
    result = DS_MakeHandle(REFTYPE_DS_MAP, index);
}

std::string DS_MapSecureTag() {
    const std::string id = GetDeviceIdentifier();
    const size_t length = id.size();
    // The position: from the identifier's own first and last characters.
    const size_t p = length == 0 ? 0 : (static_cast<unsigned char>(id[0]) * 7u + static_cast<unsigned char>(id[length - 1])) % length;
    const unsigned char at = length == 0 ? 0 : static_cast<unsigned char>(id[p]);
    char code[8];
    std::snprintf(code, sizeof code, "%03d", static_cast<int>((at ^ kTagMix[p & 1]) & 0xFF));
    const std::string mixed = id.substr(0, p) + code + id.substr(p);
    uint32_t first[5], second[5];
    Sha1Words(mixed, first);
    Sha1Words(code, second);
    char tag[kTagLength + 1];
    for (int i = 0; i < 5; ++i) {
        std::snprintf(tag + 16 * i, 9, "%08x", first[i]);
        std::snprintf(tag + 16 * i + 8, 9, "%08x", second[i]);
    }
    return std::string(tag, kTagLength);
}

bool DS_CheckSecureTag(const char* read, int32_t count) {
    // Fewer than 80 bytes never match (nothing past them is compared).
    if (read == nullptr || count < kTagLength) return false;
    const std::string tag = DS_MapSecureTag();
    for (int piece = 0; piece < 10; ++piece)
        if (std::memcmp(read + 8 * piece, tag.data() + 8 * piece, 8) != 0) return false;
    return true;
}

}  // namespace

void F_DsMapSecureSave(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    int32_t index = -1;
    if (Structure(argc, args, 0, REFTYPE_DS_MAP, g_DSMaps, &index) == nullptr) return;
    const char* name = QBGetString(argc, args, 1);
    const std::string text = SecureText(index);
    if (LoadSave_WriteFile(name, text.data(), static_cast<int32_t>(text.size())) == 0)
        LogConsole.Output("ds_map_secure_save: unable to save %s\n", name != nullptr ? name : "");
}

void F_DsMapSecureSaveBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    int32_t index = -1;
    if (Structure(argc, args, 0, REFTYPE_DS_MAP, g_DSMaps, &index) == nullptr) return;
    const int32_t buffer = QBGetInt32(argc, args, 1);
    const std::string text = SecureText(index);
    RValue value;
    RValue_InitString(&value, text.c_str());
    Result_SetReal(result, Buffer_WriteValue(buffer, BUFFER_TEXT, &value));
    RValue_Free(&value);
}

void F_DsMapSecureLoad(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    char path[1024];
    if (LoadSave_SaveFileName(path, sizeof path, QBGetString(argc, args, 0)) != 0) return;
    LoadSaveMemoryFile* file = LoadSaveFOpen_Open(path, "rb");
    if (file == nullptr) return;
    const int32_t size = file->buffer->m_Size;
    char tag[kTagLength + 1] = {};
    const int32_t read = LoadSaveFOpen_Read(tag, 1, kTagLength, file);
    if (DS_CheckSecureTag(tag, read)) {
        std::string rest(static_cast<size_t>(size - kTagLength), '\0');
        LoadSaveFOpen_Read(rest.data(), 1, size - kTagLength, file);
        SetHandle(result, MapFromEncoded(rest.c_str()));
    }
    LoadSaveFOpen_Close(file);
}

void F_DsMapSecureLoadBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    const int32_t index = QBGetRefChecked(argc, args, 0, REFTYPE_BUFFER, nullptr, 0, 0);
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) return;
    char tag[kTagLength + 1] = {};
    const int32_t read = buffer->ReadBytes(tag, 1, kTagLength);
    if (!DS_CheckSecureTag(tag, read)) return;
    const int32_t wanted = buffer->m_Size - (kTagLength - 1);
    std::string rest(static_cast<size_t>(wanted > 0 ? wanted : 0), '\0');
    const int32_t got = wanted > 0 ? buffer->ReadBytes(rest.data(), 1, wanted) : 0;
    rest.resize(static_cast<size_t>(got));
    SetHandle(result, MapFromEncoded(rest.c_str()));
}
