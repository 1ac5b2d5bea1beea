// The device identifier from the machine id, one per game.
#include "IO/IO_DeviceIdentifier.h"

#include "Base/LoadSave.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <sys/random.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// With the game, the HMAC key: the identifier does not give the raw id away.
constexpr char kApplicationKey[] = "zentrik.device.7d41c2e9";
constexpr char kKeptIdentifier[] = ".device_identifier";

std::string s_identifier;
std::string s_identifierGame;  // the game key it was made for

std::string ReadFirstLine(const char* path) {
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return std::string();
    char line[256] = {};
    const bool ok = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!ok) return std::string();
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

// The game the identifier belongs to: its id and GUID from the data file.
std::string GameKey() {
    std::string key(kApplicationKey);
    key.append(reinterpret_cast<const char*>(&g_GameId), sizeof g_GameId);
    key.append(reinterpret_cast<const char*>(g_GameGuid), sizeof g_GameGuid);
    return key;
}

// The HMAC-SHA256 of the machine id keyed by the game, its first 20 bytes:
// two games see two unrelated identifiers on one machine.
std::string Hashed(const std::string& id, const std::string& gameKey) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), gameKey.data(), static_cast<int>(gameKey.size()), reinterpret_cast<const unsigned char*>(id.data()),
         id.size(), mac, &length);
    char text[41];
    for (int i = 0; i < 20; ++i) std::snprintf(text + 2 * i, 3, "%02x", mac[i]);
    return text;
}

// A random identifier kept in the save area, made the first time.
std::string KeptRandom() {
    uint32_t length = 0;
    if (char* kept = static_cast<char*>(LoadSave_ReadSaveFile(kKeptIdentifier, &length))) {
        std::string text(kept, length);
        MemoryManager::Free(kept);
        if (text.size() == 40) return text;
    }
    unsigned char bytes[20] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(std::rand());
    }
    char text[41];
    for (int i = 0; i < 20; ++i) std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    LoadSave_WriteFile(kKeptIdentifier, text, 40);
    return text;
}

}  // namespace

const char* GetDeviceIdentifier() {
    const std::string gameKey = GameKey();
    if (s_identifier.empty() || gameKey != s_identifierGame) {
        std::string id;
        if (const char* forced = std::getenv("ZENTRIK_DEVICE_ID"); forced != nullptr && forced[0] != '\0') id = forced;
        if (id.empty()) id = ReadFirstLine("/etc/machine-id");
        if (id.empty()) id = ReadFirstLine("/var/lib/dbus/machine-id");
        s_identifier = id.empty() ? KeptRandom() : Hashed(id, gameKey);
        s_identifierGame = gameKey;
    }
    return s_identifier.c_str();
}

void DeviceIdentifier_Reset() { s_identifier.clear(); }
