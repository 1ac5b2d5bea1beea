// Fuzz target: any bytes as the local game service's store in the save area,
// split at zero bytes into the leaderboard file, the achievement file and
// the files of the saved games "a" and "b" (a part the input lacks: no
// file). Every method that reads the store then runs, signed in, as a game
// calls them, and the answers are delivered. A damaged file must be set
// aside unchanged, never written over; nothing may read or write outside
// the blocks involved.
#include "FuzzSupport.h"

#include "IO/iPad/ExtensionClass.h"
#include "IO/iPad/GameCenter.h"
#include "JobManager.h"
#include "Base/Run_Async.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using V = ExtensionValue;

V Text(const char* text) { return V::Text(text); }
V Number(double d) { return V::Number(d); }

// Calls the method whose selector begins with the name.
void Call(ExtensionObject* service, const char* name, std::vector<V> args = {}) {
    const ExtensionClass& cls = kGameCenterClass;
    for (int32_t i = 0; i < cls.methodCount; ++i) {
        const ExtensionMethod& method = cls.methods[i];
        if (std::strncmp(method.selector, name, std::strlen(name)) != 0) continue;
        if (std::strlen(method.argumentTypes) != args.size()) std::abort();
        method.invoke(service, args.data());
        return;
    }
    std::abort();
}

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietRuntime();
    fuzz::TempArea("gamecenter");
    setenv("ZENTRIK_DEVICE_ID", "fuzz-device", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::filesystem::path store = fuzz::g_area / "gamecenter";
    std::error_code ignored;
    std::filesystem::remove_all(store, ignored);
    std::filesystem::create_directories(store / "saves", ignored);
    const std::filesystem::path files[] = {store / "leaderboards.json", store / "achievements.json",
                                           fuzz::g_area / GameCenter_SavedGameFile("a"),
                                           fuzz::g_area / GameCenter_SavedGameFile("b")};
    std::vector<std::string> parts;
    const auto* text = reinterpret_cast<const char*>(data);
    for (size_t at = 0; at <= size && parts.size() < 4;) {
        const void* zero = std::memchr(text + at, 0, size - at);
        const size_t end = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text) : size;
        parts.emplace_back(text + at, end - at);
        at = end + 1;
    }
    for (size_t i = 0; i < parts.size(); ++i)
        if (!fuzz::PutFile(files[i], parts[i].data(), parts[i].size())) std::abort();

    std::unique_ptr<ExtensionObject> service(kGameCenterClass.create());
    Call(service.get(), "GameCenter_LocalPlayer_Authenticate");
    for (double scope : {0.0, 1.0, 2.0})
        Call(service.get(), "GameCenter_Leaderboard_LoadGeneric",
             {Text("board"), Number(scope), Number(1), Number(10), Number(0)});
    Call(service.get(), "GameCenter_Leaderboard_Submit", {Text("board"), Number(100), Number(7)});
    Call(service.get(), "GameCenter_Achievement_Load");
    Call(service.get(), "GameCenter_Achievement_Report", {Text("first"), Number(50), Number(1)});
    Call(service.get(), "GameCenter_SavedGames_Fetch");
    Call(service.get(), "GameCenter_SavedGames_GetData", {Text("a")});
    Call(service.get(), "GameCenter_SavedGames_ResolveConflict", {Number(0), Text("resolved")});
    Call(service.get(), "GameCenter_SavedGames_Save", {Text("b"), Text("saved")});
    Call(service.get(), "GameCenter_Achievement_ResetAll");
    HandleAsync();
    {
        MutexLock lock(Async_HttpMutex());
        if (Async_FirstPending() != nullptr) std::abort();
    }
    // A file set aside keeps the bytes it had.
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::filesystem::path aside = files[i].string() + ".damaged";
        if (std::filesystem::exists(aside) && Read(aside) != parts[i]) std::abort();
    }
    return 0;
}
