// Where a file the engine opens for a script's name may lie: the game's own
// folders, judged by the real path of the opened file (every link followed),
// so a link, or a rename between a check and the open, cannot lead elsewhere.
// Used where a path leaves the file layer's own readers: videos and files
// handed to the desktop's URL opener.
#pragma once
#include <cstdint>
#include <string>

enum FileReachFolder : uint32_t {
    kReachBundle = 1,  // the bundle and the game file's folder
    kReachSave = 2,    // the save area
    kReachTemp = 4,    // the runner's temporary folder
    kReachCache = 8,   // the cache folder
    kReachAll = 15,
};

// Opens the path read-only as a regular file, wherever it lies: the
// descriptor (close-on-exec, blocking reads), or -1 with the reason in why
// (when asked). Never waits on a FIFO or a device.
int FileReach_OpenRegular(const char* path, std::string* why);
// Opens the path read-only as a regular file that lies in one of the folders:
// the descriptor (close-on-exec, blocking reads), with its real path in
// realPath when asked; -1 with the reason in why (when asked) otherwise.
int FileReach_OpenRead(const char* path, uint32_t folders, std::string* realPath, std::string* why);
