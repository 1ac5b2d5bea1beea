// Script arrays: the record an array value points at. Only the fields the
// value routines touch are declared so far; element storage comes with the
// array routines.
#pragma once
#include <cstdint>

class CObjectBase;

struct RValueArray {
    // The collected RValueArrayHolder object that owns this record.
    CObjectBase* m_pHolder;
    // Copy-on-write owner stamp; 0 = none.
    int64_t m_owner;
    // Values holding the array (kept only while copy-on-write is on).
    int32_t m_refCount;
};
