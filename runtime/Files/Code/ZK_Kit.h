// The compiled-code kit: the thin layer through which the game's compiled
// scripts call the runtime, so that each compiled function reads close to
// the script it came from. Values (ZK_KitValue.h), names bound at start-up
// (ZK_KitNames.h), compiled functions with their calls, members, structs
// and methods (ZK_KitCall.h), and with blocks and script exceptions
// (ZK_KitWith.h), object events registered with their objects
// (ZK_KitEvents.h), assets by name (ZK_KitAssets.h), and the script's
// built-in constants (ZK_KitConstants.h).
#pragma once
#include "Code/ZK_KitAssets.h"
#include "Code/ZK_KitCall.h"
#include "Code/ZK_KitConstants.h"
#include "Code/ZK_KitEvents.h"
#include "Code/ZK_KitNames.h"
#include "Code/ZK_KitValue.h"
#include "Code/ZK_KitWith.h"
