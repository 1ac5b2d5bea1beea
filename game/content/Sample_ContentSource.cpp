// The sample game's content for the data file writer: a game of its own,
// beside the real one in the same program, with its own names and indexes
// (Sample.def) and its own events (the "sample" group).
#include "Game_Content.h"
#include "Pack_Content.h"
#include "sample/Sample_Assets.h"

#include <cmath>
#include <cstdlib>

namespace sample {

Pack::Content Content() {
    Pack::Content content;
    content.displayName = "Zentrik Sample";
    content.gameSpeed = 60.0f;
#include "Content_Collect.h"
#include "Sample.def"
#include "Content_PassEnd.h"
    return content;
}

}  // namespace sample

bool Sample_AddContent(Pack::Game* game, std::string* error) {
    if (!Pack::AddContent(sample::Content(), Pack::RegisteredEvents("sample"), game, error)) return false;
    Game_AddSDFShaders(game);
    return true;
}
