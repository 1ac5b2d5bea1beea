// What the title and menu screens share.
#pragma once
#include "Code/ZK_Kit.h"

namespace screens {

// titleMusicManager.Update(): the menu music's position and beats.
void UpdateTitleMusic(zk::Call& fn);

}  // namespace screens
