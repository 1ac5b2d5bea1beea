// The persistent instances the room switch (Run_Room.cpp) sets aside at room
// end, with the names of the layers they were on (null for none or a dynamic
// layer); empty otherwise. Room building reads them to leave a carried
// instance in place.
#pragma once
#include <cstdint>

class CInstance;

int32_t Run_PersistentCount();
CInstance* Run_PersistentInstance(int32_t index);
const char* Run_PersistentLayerName(int32_t index);
