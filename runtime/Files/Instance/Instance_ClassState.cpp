// The instance record of saved games: every field through a typed write
// (unsigned 32-bit, signed 32-bit, or a 32-bit float written from its
// single-precision value), then the user variables as serialised values.
#include "Instance/Instance_Types.h"

#include "Code/Code_MainSerialise.h"
#include "Base/Code_Value.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_ObjectPool.h"

#include <algorithm>
#include <cstring>

namespace {

// The bits are copied, not converted, so NaN payloads and negative zero survive a save and load
// unchanged; 1.0f goes out as 0x3F800000.
inline void WriteF32(ValueWriter* buffer, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    buffer->WriteU32(bits);
}

// Reads in the order written; the first short read makes every later one fail.
class RecordReader {
public:
    explicit RecordReader(ValueReader* buffer) : m_buffer(buffer) {}
    bool ok() const { return m_ok; }
    // m_ok is tested first, so after a failed read the buffer is not touched again and the result
    // is 0. That lets a caller read a run of fields and test ok() once at the end.
    uint32_t U32() {
        uint32_t v = 0;
        m_ok = m_ok && m_buffer->ReadU32(&v);
        return v;
    }
    int32_t S32() {
        int32_t v = 0;
        m_ok = m_ok && m_buffer->ReadS32(&v);
        return v;
    }
    float F32() {
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }

private:
    ValueReader* m_buffer;
    bool m_ok = true;
};

}  // namespace

void CInstance::SaveState(ValueWriter* buffer) {
    // Must come before the first write: both the flags word and the box edges are read after it,
    // so the record holds them as this call leaves them.
    if (m_Instflags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(this, true);
    buffer->WriteS32(i_id);
    buffer->WriteU32(m_Instflags);
    buffer->WriteS32(i_objectindex);
    buffer->WriteS32(i_spriteindex);
    // The order of these lists is the record's layout. LoadState reads the same fields in the same
    // order with no tags between them, so a field added or moved here must change there too.
    for (float v : {i_imageindex, i_imagespeed, i_imagescalex, i_imagescaley, i_imageangle, i_imagealpha})
        WriteF32(buffer, v);
    buffer->WriteU32(i_imageblend);
    buffer->WriteS32(i_maskindex);
    WriteF32(buffer, i_depth);
    for (float v : {i_x, i_y, i_xstart, i_ystart, i_xprevious, i_yprevious, GetDirection(), i_speed, i_friction,
                    i_gravitydir, i_gravity, i_hspeed, i_vspeed, i_bbox.left, i_bbox.right, i_bbox.top,
                    i_bbox.bottom})
        WriteF32(buffer, v);
    buffer->WriteS32((m_Instflags & INSTANCE_PERSISTENT) ? 1 : 0);
    for (int32_t alarm : timer) buffer->WriteS32(alarm);
    // A presence word comes first: 1 is followed by the 13 words of the block, 0 by nothing.
    if (const InstancePath* p = pPath) {
        buffer->WriteS32(1);
        buffer->WriteS32(p->i_pathindex);
        for (float v : {p->i_pathposition, p->i_pathpositionprevious, p->i_pathspeed, p->i_pathscale,
                        p->i_pathorientation})
            WriteF32(buffer, v);
        buffer->WriteS32(p->i_pathend);
        WriteF32(buffer, p->i_pathxstart);
        WriteF32(buffer, p->i_pathystart);
        buffer->WriteS32(p->i_timelineindex);
        for (float v : {p->i_timelineprevposition, p->i_timelineposition, p->i_timelinespeed}) WriteF32(buffer, v);
    } else {
        buffer->WriteS32(0);
    }
    buffer->WriteS32(m_nLayerID);
    const ObjectMemberMap* map = m_members;
    // LoadState reads exactly this many variables, so the count has to match the number of
    // elements with a nonzero hash written by the loop below.
    buffer->WriteS32(map ? map->m_numUsed : 0);
    if (!map) return;
    for (int32_t i = 0; i < map->m_curSize; ++i) {
        const ObjectMemberMap::Element& e = map->m_elements[i];
        if (e.hash == 0) continue;
        buffer->WriteS32(static_cast<int32_t>(e.k));
        // For a key below the slot capacity the value is taken from m_slots, and the map element's
        // own e.v is not consulted.
        const bool inSlots = m_slots && e.k < m_slotCapacity;
        RValue_Serialise(inSlots ? &m_slots[e.k] : e.v, buffer);
    }
}

// A false return does not undo anything: fields and variables read before the failure keep their
// loaded values.
bool CInstance::LoadState(ValueReader* buffer, bool link) {
    RecordReader in(buffer);
    i_id = in.S32();
    const uint32_t flags = in.U32();
    // Every flag comes from the record except INSTANCE_ON_LAYER, which keeps the live instance's
    // state: saved as set but clear here, it stays clear.
    m_Instflags = (flags & ~INSTANCE_ON_LAYER) | (m_Instflags & INSTANCE_ON_LAYER);
    Instance_NoteDestroyMark(this);
    const int32_t objectIndex = in.S32();
    // Checked before the index is used, so a record cut short here never reaches SetObjectIndex
    // with a made-up 0.
    if (!in.ok()) return false;
    // The deactivated test uses the flags just loaded, which is why they are restored first.
    SetObjectIndex(objectIndex, link && !(m_Instflags & INSTANCE_DEACTIVATED));
    i_lastImageNumber = -1.0f;
    i_spriteindex = in.S32();
    for (float* v : {&i_imageindex, &i_imagespeed, &i_imagescalex, &i_imagescaley, &i_imageangle, &i_imagealpha})
        *v = in.F32();
    i_imageblend = in.U32();
    i_maskindex = in.S32();
    i_depth = in.F32();
    for (float* v : {&i_x, &i_y, &i_xstart, &i_ystart, &i_xprevious, &i_yprevious, &i_direction, &i_speed,
                     &i_friction, &i_gravitydir, &i_gravity, &i_hspeed, &i_vspeed, &i_bbox.left, &i_bbox.right,
                     &i_bbox.top, &i_bbox.bottom})
        *v = in.F32();
    // The loop above wrote i_direction directly through a pointer, so this has to follow it.
    DirectionStored();
    // This word overrides the persistent bit that arrived with the flags.
    if (in.S32())
        m_Instflags |= INSTANCE_PERSISTENT;
    else
        m_Instflags &= ~INSTANCE_PERSISTENT;
    for (int32_t& alarm : timer) alarm = in.S32();
    if (in.S32()) {
        InstancePath* p = PathBlock();
        p->i_pathindex = in.S32();
        // Positions are held to 0 through 1, so a stored 1.25 loads as 1.0.
        p->i_pathposition = std::clamp(in.F32(), 0.0f, 1.0f);
        p->i_pathpositionprevious = std::clamp(in.F32(), 0.0f, 1.0f);
        for (float* v : {&p->i_pathspeed, &p->i_pathscale, &p->i_pathorientation}) *v = in.F32();
        p->i_pathend = in.S32();
        p->i_pathxstart = in.F32();
        p->i_pathystart = in.F32();
        p->i_timelineindex = in.S32();
        for (float* v : {&p->i_timelineprevposition, &p->i_timelineposition, &p->i_timelinespeed}) *v = in.F32();
    }
    m_nLayerID = in.S32();
    // With 80 bytes remaining, a count of 10 passes and 11 is refused before any variable is
    // changed.
    const int32_t count = in.S32();
    // Each variable takes at least its slot id and a value's kind word.
    if (!in.ok() || count < 0 || static_cast<uint64_t>(count) > buffer->Remaining() / 8) return false;
    GCContextScope context(this);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t slot = in.S32();
        if (!in.ok()) return false;
        // The cast turns a negative slot into a huge number (-1 becomes 4294967295), so it fails
        // the capacity test instead of indexing before the array.
        RValue* cell = m_slots && static_cast<uint32_t>(slot) < m_slotCapacity ? &m_slots[slot] : GetOwnVar(slot);
        // The old value is released before the cell is overwritten; if a slot appears twice, the
        // later value stands.
        RValue_Free(cell);
        if (!RValue_Deserialise(cell, buffer)) return false;
    }
    return true;
}
