// The device identifier from the machine id.
#include "IO/IO_DeviceIdentifier.h"

#include "IO/LoadSave.h"
#include "MemoryManager.h"
#include "Support/Support_Digest.h"

#include <sys/random.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Mixed into the hash so that the identifier does not give the raw id away.
constexpr char kApplicationKey[] = "zentrik.device.7d41c2e9";
constexpr char kKeptIdentifier[] = ".device_identifier";

std::string s_identifier;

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

std::string Hashed(const std::string& id) {
    Sha1Hasher context;
    Sha1Hasher::Reset(&context);
    Sha1Hasher::Input(&context, kApplicationKey, static_cast<int32_t>(sizeof kApplicationKey - 1));
    Sha1Hasher::Input(&context, id.data(), static_cast<int32_t>(id.size()));
    Sha1Hasher::Result(&context);
    char text[41];
    for (int i = 0; i < 5; ++i) std::snprintf(text + 8 * i, 9, "%08x", context.m_hash[i]);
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
    if (s_identifier.empty()) {
        std::string id;
        if (const char* forced = std::getenv("ZENTRIK_DEVICE_ID"); forced != nullptr && forced[0] != '\0') id = forced;
        if (id.empty()) id = ReadFirstLine("/etc/machine-id");
        if (id.empty()) id = ReadFirstLine("/var/lib/dbus/machine-id");
        s_identifier = id.empty() ? KeptRandom() : Hashed(id);
    }
    return s_identifier.c_str();
}

void DeviceIdentifier_Reset() { s_identifier.clear(); }
