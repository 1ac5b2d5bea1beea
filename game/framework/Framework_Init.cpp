// The start-up room's creation code: the first code the game runs, in room
// `init`, before any object exists.
#include "Code/ZK_Kit.h"

ZK_ROOM_CREATION(init) {}  // stands in: the start-up steps come with the framework
