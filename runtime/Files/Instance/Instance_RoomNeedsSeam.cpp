// What the instance commands, the event built-ins and the built-in variables
// need of rooms, layers and asynchronous events before those exist.
#include "Instance/Instance_Class.h"
#include "Instance/Instance_Main.h"
#include "Layer/Layer_Manager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Async.h"

// Stands in until asynchronous events are delivered: the event is dropped.
void PostAsyncEvent(int32_t, int32_t) {}
