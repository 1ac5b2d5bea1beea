// The splash video of the launch sequence (Platform_SplashVideo.cpp).
#pragma once
#include <cstdint>
#include <string>

// The splash video's path for a display: "<resources>/games/h265/<aspect>/
// [<size folder>/]<aspect>_<orientation>[_<size>].mp4", the aspect chosen by
// the long side over the short one.
std::string SplashVideoPath(const char* resources, int32_t width, int32_t height);
// The path under the resource folder (null: the bundle) for the display's
// size now.
std::string GetSplashVideoPath(const char* resources);
// Starts the splash video under the resource folder (null: the bundle) when
// its file is there; false when there is none.
bool SplashVideo_Start(const char* resources);
// Draws the picture due now; false once the video ended, failed or device 0
// was touched.
bool SplashVideo_Tick();
// Lets the video and its texture go.
void SplashVideo_Stop();
