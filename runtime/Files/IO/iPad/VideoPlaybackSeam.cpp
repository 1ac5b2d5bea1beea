// Stands in until video playback exists: no video ever opens (status -2,
// state 0, size 0); an open is refused with one log line.
#include "IO/iPad/VideoPlayback.h"

#include "Debug/Debug_Console.h"

namespace {
double s_volume = 1.0;
bool s_loop = false;
}  // namespace

void Video_Open(const char* path) {
    static bool s_logged = false;
    if (!s_logged) LogConsole.Output("video playback is not available on this build: %s not opened\n", path ? path : "");
    s_logged = true;
}
void Video_Close() {}
void Video_SetVolume(double volume) { s_volume = volume; }
double Video_GetVolume() { return s_volume; }
void Video_Pause() {}
void Video_Resume() {}
void Video_SetLoop(bool loop) { s_loop = loop; }
bool Video_IsLooping() { return s_loop; }
void Video_SeekTo(double) {}
double Video_GetDuration() { return 0; }
double Video_GetPosition() { return 0; }
int32_t Video_GetState() { return 0; }
int32_t Video_GetStatus() { return -2; }
int32_t Video_GetFormat() { return 0; }
int32_t Video_GetWidth() { return 0; }
int32_t Video_GetHeight() { return 0; }
bool Video_Draw(uint8_t*, int64_t) { return false; }
