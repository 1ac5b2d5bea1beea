// Stands in until grids exist: none can be made, so there is none to free,
// mark or detach.
#include "Support/Support_Data_StructuresRegistry.h"

void DS_GridFree(CDS_Grid*) {}
void DS_GridMarkValues(const CDS_Grid*, CObjectBase*) {}
CDS_CollectorWrapper** DS_GridWrapperSlot(CDS_Grid*) { return nullptr; }
