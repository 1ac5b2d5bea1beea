// Writes the zip fuzz target's seed corpus: archives made by python3's
// zipfile with safe, nested, empty, unsafe and mixed-separator entries,
// stored and deflated, and a truncated one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: fuzz_zip_seeds DIR\nWrites the zip fuzz target's seed corpus into DIR (needs python3).\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_zip_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code failed;
    std::filesystem::create_directories(dir, failed);
    const std::string script =
        "import zipfile, sys\n"
        "d = sys.argv[1]\n"
        "names = [\"a.txt\", \"sub/b.txt\", \"sub/dir/\", \"../up.txt\", \"..\\\\up.txt\", \"sub/..\\\\..\\\\up.txt\",\n"
        "         \"/abs.txt\", \"A.TXT\", \"sub/../../x\", \"./c.txt\"]\n"
        "for i, method in enumerate([zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED]):\n"
        "    path = d + \"/seed%d.zip\" % i\n"
        "    z = zipfile.ZipFile(path, \"w\", method)\n"
        "    for n in names: z.writestr(n, (n * 20).encode())\n"
        "    z.close()\n"
        "data = open(d + \"/seed1.zip\", \"rb\").read()\n"
        "open(d + \"/seed2.zip\", \"wb\").write(data[: len(data) // 2])\n";
    // The shell takes the script between single quotes, so the Python code must use double quotes
    // only.
    const std::string command = "python3 -c '" + script + "' '" + dir + "'";
    return std::system(command.c_str()) == 0 ? 0 : 1;
}
