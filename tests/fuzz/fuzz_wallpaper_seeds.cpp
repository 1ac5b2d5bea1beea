// Writes the wallpaper-link fuzz target's seed corpus: packets of each
// message type the host sends, several in one write and one cut across two,
// and damaged ones (a text that is no JSON, no object, no type, a length
// past the payload limit, a negative length).
#include "FuzzSeeds.h"

#include <cstdint>
#include <string>

namespace {

std::string Packet(const std::string& payload) {
    std::string out;
    const auto n = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(n >> (8 * i)));
    return out + payload;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "wallpaper", &status);
    if (dir.empty()) return status;
    const std::string whole(1, '\xff');  // 256 bytes a write
    const std::string messages = Packet(R"({"type":"config_update","value":{"speed":2}})") +
                                 Packet(R"({"type":"config_reset"})") +
                                 Packet(R"({"type":"connected","value":{"a":[1,2,3]}})") +
                                 Packet(R"({"type":"subscription_data","value":{"x":null}})");
    bool ok = fuzz::WriteSeed(dir, "messages", whole + messages);
    ok = fuzz::WriteSeed(dir, "cut", std::string(1, '\x10') + messages) && ok;
    ok = fuzz::WriteSeed(dir, "damaged",
                         whole + Packet("not json") + Packet("[1,2]") + Packet(R"({"value":1})") +
                             Packet(R"({"type":7})") + Packet(R"({"type":"config_update","value":3})")) && ok;
    ok = fuzz::WriteSeed(dir, "too-long", whole + std::string("\xfd\xff\x00\x00", 4) + "{}") && ok;
    ok = fuzz::WriteSeed(dir, "negative", whole + std::string("\xff\xff\xff\xff", 4) + Packet("{}")) && ok;
    return ok ? 0 : 1;
}
