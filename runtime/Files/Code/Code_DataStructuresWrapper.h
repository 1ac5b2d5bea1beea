// The collector wrapper of a container: a managed object in the collector's
// root set while its container exists, whose marking marks every value the
// container holds.
#pragma once
#include "Instance/Instance_Object.h"
#include <cstdint>

class CDS_CollectorWrapper : public CObjectBase {
public:
    // Builds, registers and roots the wrapper of a container of that kind.
    CDS_CollectorWrapper(int32_t kind, void* container);
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(uint32_t flags) override;
    void FreeDeferred(uint32_t flags, GCReleaseList* list) override;

    // Clears the container's pointer to this wrapper when it still holds it.
    void DetachFromContainer();

    // The container's kind number; -1 once detached.
    int32_t m_kind;
    void* m_container;
};
