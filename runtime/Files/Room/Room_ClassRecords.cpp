// Editing a room template's instance records: one added, all dropped, or
// all replaced by copies of another room's.
#include "Room/Room_Types.h"

#include "Instance/Instance_Main.h"
#include "MemoryManager.h"
#include "Room/Room_Layout.h"

#include <cstring>

namespace RF = FormLayout::Room;

// Builds a block one record larger, copies the old records in, fills the last slot and swaps the
// block in. Pointers and records share one allocation, so freeing the pointer array releases both,
// and record pointers taken from an owned block go stale after each call.
int32_t CRoom::AddRecordInstance(int32_t objectIndex, float x, float y) {
    // One block: the pointers, then 48-byte copies of every record (records
    // in the data image are only copied).
    const int32_t n = m_instanceRecordCount + 1;
    // Zeroed memory matters: a null source record keeps a null pointer here, and record bytes not
    // written below stay 0. With two existing records n is 3, so the new record starts 96 bytes
    // into the copies.
    auto* pointers = static_cast<uint8_t**>(MM_CALLOC((sizeof(uint8_t*) + RF::InstRecordSize) * static_cast<size_t>(n)));
    auto* copies = reinterpret_cast<uint8_t*>(pointers + n);
    for (int32_t i = 0; i < m_instanceRecordCount; ++i) {
        if (!m_ppInstanceRecords[i]) continue;
        std::memcpy(copies + RF::InstRecordSize * i, m_ppInstanceRecords[i], RF::InstRecordSize);
        pointers[i] = copies + RF::InstRecordSize * i;
    }
    uint8_t* record = copies + RF::InstRecordSize * (n - 1);
    pointers[n - 1] = record;
    const int32_t id = Instance_NextId++;
    const auto put = [record](uint32_t at, const void* value) { std::memcpy(record + at, value, 4); };
    // The casts drop the fraction towards zero: 10.9 is stored as 10 and -3.7 as -3.
    const int32_t ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y), none = -1, zero = 0;
    const float one = 1.0f, angle = 0.0f;
    const uint32_t white = 0xFFFFFFFFu;
    put(RF::InstX, &ix);
    put(RF::InstY, &iy);
    put(RF::InstObject, &objectIndex);
    put(RF::InstId, &id);
    put(RF::InstCreationCode, &none);
    put(RF::InstXScale, &one);
    put(RF::InstYScale, &one);
    put(RF::InstImageSpeed, &one);
    put(RF::InstImageIndex, &zero);
    put(RF::InstColour, &white);
    put(RF::InstAngle, &angle);
    put(RF::InstPreCreationCode, &none);
    // Freed only now because the loop above read from it; an array the room does not own is just
    // let go.
    if (m_ownsInstanceRecords) MM_FREE(m_ppInstanceRecords);
    m_ppInstanceRecords = pointers;
    m_ownsInstanceRecords = true;
    m_instanceRecordCount = n;
    return id;
}

void CRoom::FreeRecordInstances() {
    // The flag must be tested before it is cleared below, or an owned block would leak.
    if (m_ownsInstanceRecords) MM_FREE(m_ppInstanceRecords);
    m_ppInstanceRecords = nullptr;
    m_ownsInstanceRecords = false;
    m_instanceRecordCount = 0;
}

void CRoom::CopyRecordInstances(const CRoom* source) {
    // One block: the pointers, then the 48-byte copies.
    const auto n = static_cast<size_t>(source->m_instanceRecordCount);
    auto* pointers = n ? static_cast<uint8_t**>(MM_ALLOC((sizeof(uint8_t*) + RF::InstRecordSize) * n)) : nullptr;
    auto* copies = reinterpret_cast<uint8_t*>(pointers + n);
    for (size_t i = 0; i < n; ++i) {
        // Ids are copied unchanged, so both rooms' records carry the same instance ids.
        std::memcpy(copies + RF::InstRecordSize * i, source->m_ppInstanceRecords[i], RF::InstRecordSize);
        pointers[i] = copies + RF::InstRecordSize * i;
    }
    // Freeing after the copy lets a room be its own source.
    if (m_ownsInstanceRecords) MM_FREE(m_ppInstanceRecords);
    m_ppInstanceRecords = pointers;
    m_ownsInstanceRecords = true;
    m_instanceRecordCount = source->m_instanceRecordCount;
}
