// Stands in until instances exist: ids would start at the first instance id.
#include "Instance/Instance_Main.h"

int32_t Instance_NextId = 100000;
