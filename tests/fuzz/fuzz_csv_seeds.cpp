// Writes the CSV fuzz target's seed corpus: plain rows with each line end,
// quoted fields holding commas, quotes and line ends, rows shorter and
// longer than the first, empty lines, and a field left open at the end.
#include "FuzzSeeds.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "csv", &status);
    if (dir.empty()) return status;
    const std::vector<std::string> seeds = {
        "a,b\r\nc,d\r\n",
        "x,\"y,z\"\n\"say \"\"hi\"\"\",2\r",
        "one,two,three\n\nfour\nfive,six,seven,eight\n",
        "\"line\nbreak\",\"\"\r\n,\r\n",
        "key,value\nopen,\"never closed",
        std::string("cut,here\0,hidden\n", 17),
    };
    bool ok = true;
    for (size_t i = 0; i < seeds.size(); ++i)
        ok = fuzz::WriteSeed(dir, "seed" + std::to_string(i) + ".csv", seeds[i]) && ok;
    return ok ? 0 : 1;
}
