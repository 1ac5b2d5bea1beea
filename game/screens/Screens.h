// What the title and menu screens share.
#pragma once
#include "Code/ZK_Kit.h"

namespace screens {

// titleMusicManager.Update(): the menu music's position and beats. (The
// manager's stand-in, until the music managers land, has no Update.)
void UpdateTitleMusic(zk::Call& fn);

}  // namespace screens
