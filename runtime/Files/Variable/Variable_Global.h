// The state behind the global built-in variables that the runtime core keeps
// itself: the run state (score, lives,
// health, their show flags and captions).
#pragma once
#include <cstdint>

struct RValue;
struct RefString;

struct GlobalRunState {
    int32_t score = 0;
    int32_t lives = 0;
    double health = 0;
    uint8_t showScore = 0, showLives = 0, showHealth = 0;
    uint8_t scoreShownSet = 0;
    RefString* captionScore = nullptr;
    RefString* captionLives = nullptr;
    RefString* captionHealth = nullptr;
    int32_t transitionKind = 0;
    int32_t cursorSprite = -1;
    int64_t fontTexturePageSize = 0;
};
extern GlobalRunState g_GlobalRunState;

// The working directory (the data file's folder with its separator), computed
// once from the data file's path; later calls answer the stored text.
const char* Variable_WorkingDirectory(const char* gameFilePath);
