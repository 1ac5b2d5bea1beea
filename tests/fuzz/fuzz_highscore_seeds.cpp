// Writes the high-score fuzz target's seed corpus: a whole table as the game
// writes it, names of 0, 1 and 256 bytes, and damaged files (a name longer
// than the file holds, a size word past the end, the wrong tag).
#include "FuzzSeeds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

void U32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}

// A file of the names with descending scores; the size word as written.
std::string File(const std::vector<std::string>& names) {
    std::string out = "HISC";
    U32(&out, 0);
    int32_t score = 1000;
    for (const std::string& name : names) {
        U32(&out, static_cast<uint32_t>(name.size()));
        out += name;
        while (out.size() % 4 != 0) out.push_back(static_cast<char>(0xF0));
        U32(&out, static_cast<uint32_t>(score));
        score -= 100;
    }
    const auto total = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + static_cast<size_t>(i)] = static_cast<char>(total >> (8 * i));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "highscore", &status);
    if (dir.empty()) return status;
    const std::string whole = File({"ann", "", "b", std::string(256, 'x'), "caf\xc3\xa9", "d", "e", "f", "g", "h"});
    std::string longName = File({"ann"});
    longName[8] = static_cast<char>(0xFF);  // a name length past the file
    std::string bigSize = File({"ann"});
    bigSize[7] = 0x7F;  // a size word past the end
    bool ok = fuzz::WriteSeed(dir, "whole", whole);
    ok = fuzz::WriteSeed(dir, "short", whole.substr(0, whole.size() / 2)) && ok;
    ok = fuzz::WriteSeed(dir, "long-name", longName) && ok;
    ok = fuzz::WriteSeed(dir, "big-size", bigSize) && ok;
    ok = fuzz::WriteSeed(dir, "wrong-tag", "HISX" + whole.substr(4)) && ok;
    return ok ? 0 : 1;
}
