// The video player behind the video built-ins: one video at a time, its
// pictures copied as 8-bit RGBA into a buffer the caller owns, its sound
// played through the mixer as a play queue at the video's volume. Start and
// end reach scripts as Social events ("video_start", "video_end").
#pragma once
#include <cstdint>

// Opens a file of the game's folders. A file that cannot be opened or played
// posts nothing and leaves the state at 1 (opening) until Video_Close.
void Video_Open(const char* path);
void Video_Close();
void Video_SetVolume(double volume);
double Video_GetVolume();
void Video_Pause();
void Video_Resume();
void Video_SetLoop(bool loop);
bool Video_IsLooping();
void Video_SeekTo(double milliseconds);
double Video_GetDuration();
double Video_GetPosition();
// 0 closed, 1 opening, 2 playing, 3 paused.
int32_t Video_GetState();
// 0 while a video is ready and playing, -2 otherwise.
int32_t Video_GetStatus();
// 0: frames arrive as 8-bit RGBA.
int32_t Video_GetFormat();
int32_t Video_GetWidth();
int32_t Video_GetHeight();
// Copies the picture due now into the buffer (width × height × 4 bytes, never
// more than size); false when there is none or it was copied already.
bool Video_Draw(uint8_t* buffer, int64_t size);
// Once a frame on the main thread: readiness, the end, failures and the sound.
void Video_Update();
// Game end: the video is dropped without events.
void Video_Shutdown();
