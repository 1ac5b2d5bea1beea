// Device-bound map files and buffers: an 80-character tag, then the Base64
// text of the map's JSON sealed with AES-256-GCM (a 12-byte nonce, the
// ciphertext of the JSON and its terminating zero, the 16-byte GCM tag).
//
// Two keys come from HKDF-SHA256 over a random secret kept in the save area
// (".secure_key", 32 bytes, mode 0600, made on first use) with the device
// identifier as salt: one seals the JSON, the other makes the tag, the first
// 80 hexadecimal characters of the HMAC-SHA512 of the Base64 text. A file
// edited, copied from another device or from another save area does not load.
//
// Sections: keys; sealing and opening; built-ins.
#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/Debug_Console.h"
#include "Function/Function_Data_StructuresArgs.h"
#include "Function/Function_Data_StructuresBuiltins.h"
#include "IO/IO_DeviceIdentifier.h"
#include "Base/LoadSave.h"
#include "IO/LoadSaveFOpen.h"
#include "MemoryManager.h"
#include "Base/Run_Base64.h"
#include "Support/Support_Json.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ds_args;

namespace {

constexpr int32_t kTagLength = 80;
constexpr size_t kSecretLength = 32;
constexpr size_t kKeyLength = 32;
constexpr size_t kNonceLength = 12;
constexpr size_t kGcmTagLength = 16;
constexpr char kSecretFile[] = ".secure_key";
constexpr char kKeyInfo[] = "zentrik secure map";

// ---- keys

struct SecureKeys {
    uint8_t seal[kKeyLength];  // AES-256-GCM
    uint8_t tag[kKeyLength];   // HMAC-SHA512 of the text
    ~SecureKeys() { OPENSSL_cleanse(this, sizeof *this); }
};

bool ReadWhole(int fd, uint8_t* out, size_t count) {
    while (count > 0) {
        const ssize_t n = read(fd, out, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteWhole(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// The save area's secret: read when the file holds exactly its bytes, else
// made. A new file is created only where none is (O_EXCL, mode 0600, links
// not followed), so two runs making it at once agree on one; a damaged one is
// removed and made again (saves sealed with it could not be opened anyway).
bool Secret(uint8_t out[kSecretLength]) {
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileName(path, sizeof path, kSecretFile) != 0) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            uint8_t extra = 0;
            const bool whole = ReadWhole(fd, out, kSecretLength) && !ReadWhole(fd, &extra, 1);
            close(fd);
            if (whole) return true;
            LogConsole.Output("Secure maps: the key file %s is damaged; a new one is made\n", path);
            unlink(path);
        }
        File_CreateDirectoryFor(path);
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;  // made by another run meanwhile
            LogConsole.Output("Secure maps: unable to make the key file %s (%s)\n", path, std::strerror(errno));
            return false;
        }
        const bool made = RAND_bytes(out, kSecretLength) == 1 && WriteWhole(fd, out, kSecretLength) && fsync(fd) == 0;
        if (close(fd) == 0 && made) return true;
        unlink(path);
        LogConsole.Output("Secure maps: unable to make the key file %s\n", path);
        return false;
    }
    return false;
}

bool DeriveKeys(SecureKeys& keys) {
    uint8_t secret[kSecretLength];
    if (!Secret(secret)) return false;
    const char* device = GetDeviceIdentifier();
    uint8_t both[2 * kKeyLength];
    size_t length = sizeof both;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
    const bool ok = context != nullptr && EVP_PKEY_derive_init(context) == 1 &&
                    EVP_PKEY_CTX_set_hkdf_md(context, EVP_sha256()) == 1 &&
                    EVP_PKEY_CTX_set1_hkdf_key(context, secret, kSecretLength) == 1 &&
                    EVP_PKEY_CTX_set1_hkdf_salt(context, reinterpret_cast<const uint8_t*>(device),
                                                static_cast<int>(std::strlen(device))) == 1 &&
                    EVP_PKEY_CTX_add1_hkdf_info(context, reinterpret_cast<const uint8_t*>(kKeyInfo),
                                                static_cast<int>(sizeof kKeyInfo - 1)) == 1 &&
                    EVP_PKEY_derive(context, both, &length) == 1 && length == sizeof both;
    EVP_PKEY_CTX_free(context);
    if (ok) {
        std::memcpy(keys.seal, both, kKeyLength);
        std::memcpy(keys.tag, both + kKeyLength, kKeyLength);
    }
    OPENSSL_cleanse(secret, sizeof secret);
    OPENSSL_cleanse(both, sizeof both);
    return ok;
}

// The tag of a Base64 text: hexadecimal characters of its HMAC-SHA512.
std::string TagOf(const SecureKeys& keys, const std::string& encoded) {
    uint8_t mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha512(), keys.tag, static_cast<int>(kKeyLength), reinterpret_cast<const uint8_t*>(encoded.data()),
         encoded.size(), mac, &length);
    char tag[kTagLength + 1];
    for (int i = 0; i < kTagLength / 2; ++i) std::snprintf(tag + 2 * i, 3, "%02x", mac[i]);
    return std::string(tag, kTagLength);
}

// ---- sealing and opening

// The map's JSON text, "{ }" when it gives none.
std::string MapText(int32_t index) {
    char* text = nullptr;
    JSON_DsMapToText(index, &text);
    std::string out = text != nullptr && text[0] != '\0' ? text : "{ }";
    MemoryManager::Free(text);
    return out;
}

// The tag and the Base64 of the sealed JSON; empty (after a log line) when
// no key can be had.
std::string SecureText(int32_t mapIndex, const char* what) {
    SecureKeys keys;
    if (!DeriveKeys(keys)) {
        LogConsole.Output("%s: no key to seal the map with\n", what);
        return std::string();
    }
    const std::string json = MapText(mapIndex);
    const int plainLength = static_cast<int>(json.size() + 1);  // with its zero byte
    std::vector<uint8_t> sealed(kNonceLength + static_cast<size_t>(plainLength) + kGcmTagLength);
    uint8_t* nonce = sealed.data();
    uint8_t* cipher = nonce + kNonceLength;
    uint8_t* gcmTag = cipher + plainLength;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0, last = 0;
    const bool ok =
        context != nullptr && RAND_bytes(nonce, static_cast<int>(kNonceLength)) == 1 &&
        EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, keys.seal, nonce) == 1 &&
        EVP_EncryptUpdate(context, cipher, &length, reinterpret_cast<const uint8_t*>(json.c_str()), plainLength) == 1 &&
        EVP_EncryptFinal_ex(context, cipher + length, &last) == 1 && length + last == plainLength &&
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagLength), gcmTag) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok) {
        LogConsole.Output("%s: unable to seal the map\n", what);
        return std::string();
    }
    const int32_t count = static_cast<int32_t>(sealed.size());
    std::vector<char> encoded(static_cast<size_t>(4 * (count / 3 + 1) + 1));
    Base64_EncodeBytes(sealed.data(), count, encoded.data(), static_cast<int32_t>(encoded.size()));
    const std::string text = encoded.data();
    return TagOf(keys, text) + text;
}

// The new map from the tag and text read (the text ends at its first zero
// byte), or -1 after one log line when they are not a map this device and
// save area sealed.
int32_t MapFromSecure(const char* tag, int32_t tagRead, const std::string& rest, const char* what) {
    const std::string encoded = rest.c_str();
    SecureKeys keys;
    bool ok = tagRead == kTagLength && DeriveKeys(keys) &&
              CRYPTO_memcmp(tag, TagOf(keys, encoded).data(), kTagLength) == 0;
    std::vector<uint8_t> sealed;
    if (ok) {
        sealed.resize(static_cast<size_t>(Base64_DecodedLength(encoded.c_str())) + 1);
        sealed.resize(static_cast<size_t>(Base64_DecodeBytes(
            encoded.c_str(), static_cast<int32_t>(sealed.size()), sealed.data(), false)));
        ok = sealed.size() > kNonceLength + kGcmTagLength;
    }
    std::vector<uint8_t> plain;
    if (ok) {
        const int cipherLength = static_cast<int>(sealed.size() - kNonceLength - kGcmTagLength);
        const uint8_t* nonce = sealed.data();
        const uint8_t* cipher = nonce + kNonceLength;
        plain.resize(static_cast<size_t>(cipherLength));
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int length = 0, last = 0;
        ok = context != nullptr && EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, keys.seal, nonce) == 1 &&
             EVP_DecryptUpdate(context, plain.data(), &length, cipher, cipherLength) == 1 &&
             EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagLength),
                                 const_cast<uint8_t*>(cipher + cipherLength)) == 1 &&
             EVP_DecryptFinal_ex(context, plain.data() + length, &last) == 1 && length + last == cipherLength &&
             plain.back() == 0;
        EVP_CIPHER_CTX_free(context);
    }
    const int32_t map = ok ? JSON_TextToDsMap(reinterpret_cast<const char*>(plain.data()), -1) : -1;
    if (!plain.empty()) OPENSSL_cleanse(plain.data(), plain.size());
    if (map < 0) LogConsole.Output("%s: not a map saved on this device, or changed since\n", what);
    return map;
}

void SetHandle(RValue& result, int32_t index) {
    if (index < 0) return;
    result = DS_MakeHandle(REFTYPE_DS_MAP, index);
}

}  // namespace

// ---- built-ins

void F_DsMapSecureSave(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    int32_t index = -1;
    if (Structure(argc, args, 0, REFTYPE_DS_MAP, g_DSMaps, &index) == nullptr) return;
    const char* name = QBGetString(argc, args, 1);
    const std::string text = SecureText(index, "ds_map_secure_save");
    if (text.empty()) return;
    if (LoadSave_WriteFile(name, text.data(), static_cast<int32_t>(text.size())) == 0)
        LogConsole.Output("ds_map_secure_save: unable to save %s\n", name != nullptr ? name : "");
}

void F_DsMapSecureSaveBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    int32_t index = -1;
    if (Structure(argc, args, 0, REFTYPE_DS_MAP, g_DSMaps, &index) == nullptr) return;
    const int32_t buffer = QBGetInt32(argc, args, 1);
    const std::string text = SecureText(index, "ds_map_secure_save_buffer");
    if (text.empty()) return;
    RValue value;
    RValue_InitString(&value, text.c_str());
    Result_SetReal(result, Buffer_WriteValue(buffer, BUFFER_TEXT, &value));
    RValue_Free(&value);
}

void F_DsMapSecureLoad(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileName(path, sizeof path, QBGetString(argc, args, 0)) != 0) return;
    LoadSaveMemoryFile* file = LoadSaveFOpen_Open(path, "rb");
    if (file == nullptr) return;
    const int32_t size = file->buffer->m_Size;
    char tag[kTagLength + 1] = {};
    const int32_t read = LoadSaveFOpen_Read(tag, 1, kTagLength, file);
    std::string rest(static_cast<size_t>(size > read ? size - read : 0), '\0');
    if (!rest.empty()) LoadSaveFOpen_Read(rest.data(), 1, static_cast<int32_t>(rest.size()), file);
    LoadSaveFOpen_Close(file);
    SetHandle(result, MapFromSecure(tag, read, rest, "ds_map_secure_load"));
}

void F_DsMapSecureLoadBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    const int32_t index = QBGetRefChecked(argc, args, 0, REFTYPE_BUFFER, nullptr, 0, 0);
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) return;
    char tag[kTagLength + 1] = {};
    const int32_t read = buffer->ReadBytes(tag, 1, kTagLength);
    const int32_t wanted = buffer->m_Size - (kTagLength - 1);
    std::string rest(static_cast<size_t>(read == kTagLength && wanted > 0 ? wanted : 0), '\0');
    const int32_t got = rest.empty() ? 0 : buffer->ReadBytes(rest.data(), 1, wanted);
    rest.resize(static_cast<size_t>(got > 0 ? got : 0));
    SetHandle(result, MapFromSecure(tag, read, rest, "ds_map_secure_load_buffer"));
}
