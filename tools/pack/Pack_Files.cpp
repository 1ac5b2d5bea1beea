// Writing a game to disk: the data file and the files beside it, each
// written whole.
#include "Pack_Files.h"

#include "Pack_Game.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace Pack {

namespace {

// A temporary file, then renamed over the target.
bool WriteWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
    const std::string target = path.string();
    // The temporary file sits in the target's own folder, so the rename stays within one file
    // system.
    const std::string temporary = target + ".tmp";
    {
        // The inner block ends the stream's life, closing the file before it is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            *error = "cannot write " + temporary;
            std::remove(temporary.c_str());
            return false;
        }
    }
    // When the rename fails, the temporary file is removed and false is returned.
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        *error = "cannot write " + target;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// A file beside the data file, in a folder of its own when its name has one.
bool WriteBeside(const std::filesystem::path& directory, const std::string& name, const std::vector<uint8_t>& bytes,
                 std::string* error) {
    const std::filesystem::path target = directory / name;
    std::error_code ignored;
    // The error is dropped on purpose: the folder may need no creating, as when the target has no
    // parent part, and if it is really missing, WriteWhole fails to open its file and reports
    // that.
    std::filesystem::create_directories(target.parent_path(), ignored);
    return WriteWhole(target, bytes, error);
}

}  // namespace

// The data file's image is built in memory before anything is written, so a game that cannot be
// built leaves the disk untouched. After that the first failure stops the work, and files already
// written stay.
bool WriteGameFiles(const Game& game, const std::string& path, std::string* error) {
    std::vector<uint8_t> image;
    if (!WriteGameFile(game, &image, error)) return false;
    if (!WriteWhole(path, image, error)) return false;
    const std::filesystem::path directory = std::filesystem::path(path).parent_path();
    // Group 0 gets no file of its own: three groups give audiogroup1.dat and audiogroup2.dat, and
    // one group or none gives no file.
    for (size_t group = 1; group < game.audioGroups.size(); ++group) {
        std::vector<uint8_t> file;
        WriteAudioGroupFile(game, static_cast<int32_t>(group), &file);
        if (!WriteBeside(directory, "audiogroup" + std::to_string(group) + ".dat", file, error)) return false;
    }
    for (const PageFile& file : PageFiles(game))
        if (!WriteBeside(directory, file.name, file.bytes, error)) return false;
    for (const StreamFile& file : StreamFiles(game))
        if (!WriteBeside(directory, file.name, file.bytes, error)) return false;
    const std::string options = OptionsIniText(game);
    if (!options.empty() &&
        !WriteWhole(directory / "options.ini", std::vector<uint8_t>(options.begin(), options.end()), error))
        return false;
    for (const Game::BundleFile& file : game.bundleFiles)
        if (!WriteBeside(directory, file.name, file.bytes, error)) return false;
    return true;
}

}  // namespace Pack
