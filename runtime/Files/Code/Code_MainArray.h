// Script arrays: the record an array value points at. The record is owned by
// its collected holder object (RValueArrayHolder, Instance/Instance_Object.h).
#pragma once
#include <cstdint>

class CObjectBase;
struct RValue;

struct RValueArray {
    // The collected RValueArrayHolder object that owns this record.
    CObjectBase* m_pHolder;
    // The element vector (length * 16 bytes), null when empty.
    RValue* m_pArray;
    // Copy-on-write owner stamp; 0 = none.
    int64_t m_owner;
    // Values holding the array (kept only while copy-on-write is on).
    int32_t m_refCount;
    // Bit 0: immutable.
    uint32_t m_flags;
    // Number of elements.
    int32_t m_length;
};
