// Debugger state records: instances, struct members, globals, the room's
// instances, data-structure windows and setters, surface pixels, and the
// paused state.
#include "Buffer/IBuffer.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Exec.h"
#include "Code/VM_ExecInternal.h"
#include "Debug/Debug_Commands.h"
#include "Base/Debug_Console.h"
#include "Base/VM_ExecError.h"
#include "Code/Code_MainObject.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Packets.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "Room/Room_Types.h"
#include "Base/GameFile.h"
#include "Support/Support_Data_StructuresGrid.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Data_StructuresPriority.h"
#include "Support/Support_Data_StructuresQueue.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "Variable/Variable_BuiltIn.h"

#include <algorithm>
#include <cstring>

// Turns live game state into reply bytes whose meaning depends on position, so the order of the
// writes is the protocol. Debug_WriteState starts from the current interpreter frame and hands
// each section to a smaller writer, while Debug_WriteRunningState sends the part that needs no
// frame. Lists of unknown length begin with a placeholder count that is patched after the walk,
// and a section switched off by its flag still sends a marker or zero count. The number below is
// the first slot whose name the debugger lacks; at 0, members travel by name.
int32_t g_DebugKnownNames = 0;

namespace {

// Global slots below this are not reported, and the rest are sent relative to it: slot 100007
// travels as 7.
constexpr int32_t kUserSlotBase = 100000;
constexpr int32_t kWindow = 50;
// Limit for sending a whole grid at once: 20 by 20 cells fits, 21 by 20 (420) does not.
constexpr int32_t kGridCells = 400;
// Open calls the call-stack record lists for one interpreter frame.
constexpr int32_t kMaxOpenCalls = 100;

// ---- instance record

enum FieldType : uint8_t { U32, F32, S32, VALUE };
// One row of a record table. Rows are sent in table order without their names, so adding, moving
// or retyping a row changes the reply layout.
struct Field {
    const char* name;
    FieldType type;
    int32_t arrayIndex;
};

// Reads a built-in variable by name. An unknown name or a failed read gives 0.0, so the field is
// still sent. With keep, the value itself is handed over and the caller must free it; on failure
// keep is left untouched.
double BuiltIn(CInstance* instance, const char* name, int32_t arrayIndex, RValue* keep = nullptr) {
    const int32_t index = Variable_BuiltIn_Find(name);
    RValue value{};
    value.kind = KIND_UNDEFINED;
    if (index < 0 || !Variable_BuiltIn_Get(instance, index, arrayIndex, &value)) return 0.0;
    if (keep != nullptr) {
        *keep = value;
        return 0.0;
    }
    const uint32_t kind = KindOf(value);
    // A reference (an instance id, a sprite) travels as its index.
    const double number = KindIsNumeric(kind)  ? RValue_ToReal(&value)
                          : kind == KIND_REF ? static_cast<double>(static_cast<int32_t>(value.v64 & 0xFFFFFFFF))
                                             : 0.0;
    // Needed for non-numeric values too: they count as 0.0 but may still own something.
    RValue_Free(&value);
    return number;
}

void PutField(IBuffer* reply, FieldType type, double number) {
    switch (type) {
    // Goes through int64_t because converting a negative double straight to an unsigned type is
    // undefined. This way -1.0 becomes 0xFFFFFFFF.
    case U32: Buffer_PutU32(reply, static_cast<uint32_t>(static_cast<int64_t>(number))); break;
    case S32: Buffer_PutS32(reply, static_cast<int32_t>(number)); break;
    default: Buffer_PutF32(reply, static_cast<float>(number)); break;
    }
}

void PutFields(IBuffer* reply, CInstance* instance, const Field* fields, size_t count) {
    for (size_t i = 0; i < count; ++i)
        PutField(reply, fields[i].type, BuiltIn(instance, fields[i].name, fields[i].arrayIndex));
}

constexpr Field kHead[] = {
    {"id", U32, 0},           {"object_index", U32, 0},      {"x", F32, 0},
    {"y", F32, 0},            {"direction", F32, 0},         {"friction", F32, 0},
    {"gravity", F32, 0},      {"gravity_direction", F32, 0}, {"hspeed", F32, 0},
    {"vspeed", F32, 0},       {"speed", F32, 0},             {"xprevious", F32, 0},
    {"yprevious", F32, 0},    {"sprite_index", U32, 0},      {"image_alpha", F32, 0},
    {"image_angle", F32, 0},  {"image_blend", U32, 0},       {"image_index", F32, 0},
    {"image_number", U32, 0}, {"image_speed", F32, 0},       {"image_xscale", F32, 0},
    {"image_yscale", F32, 0},
};
// The defaults in Debug_WriteInstance for an instance without a path match these rows by position,
// so the two must change together.
constexpr Field kPath[] = {
    {"path_index", U32, 0}, {"path_position", F32, 0}, {"path_positionprevious", F32, 0}, {"path_endaction", U32, 0},
    {"path_scale", F32, 0}, {"path_speed", F32, 0},    {"path_orientation", F32, 0},
};
constexpr Field kMiddle[] = {
    {"xstart", F32, 0},      {"ystart", F32, 0},     {"persistent", U32, 0},  {"depth", F32, 0},
    {"visible", U32, 0},     {"mask_index", S32, 0}, {"solid", U32, 0},       {"bbox_top", F32, 0},
    {"bbox_bottom", F32, 0}, {"bbox_left", F32, 0},  {"bbox_right", F32, 0},  {"sprite_width", F32, 0},
    {"sprite_height", F32, 0}, {"sprite_xoffset", F32, 0}, {"sprite_yoffset", F32, 0},
};
constexpr Field kPhysics[] = {
    {"phy_active", U32, 0},        {"phy_fixed_rotation", U32, 0},   {"phy_angular_velocity", F32, 0},
    {"phy_linear_velocity_x", F32, 0}, {"phy_linear_velocity_y", F32, 0}, {"phy_speed_x", F32, 0},
    {"phy_speed_y", F32, 0},       {"phy_position_x", F32, 0},       {"phy_position_y", F32, 0},
    {"phy_rotation", F32, 0},      {"phy_bullet", U32, 0},           {"phy_com_x", F32, 0},
    {"phy_com_y", F32, 0},         {"phy_dynamic", U32, 0},          {"phy_kinematic", U32, 0},
    {"phy_inertia", F32, 0},       {"phy_mass", F32, 0},             {"phy_sleeping", U32, 0},
};
constexpr Field kTimeline[] = {
    {"timeline_index", U32, 0}, {"timeline_running", U32, 0}, {"timeline_speed", F32, 0},
    {"timeline_position", F32, 0}, {"timeline_loop", U32, 0},  {"layer", F32, 0},
};

// A member's value; a property member is read through its getter, with
// errors silenced (a getter that fails leaves the member as it is).
void WriteMemberValue(IBuffer* reply, CObjectBase* owner, const RValue* cell) {
    // Everything but a property object is written directly, without running any script code.
    if (KindOf(*cell) != KIND_OBJECT || cell->pObj == nullptr || cell->pObj->m_objectKind != OBJECT_KIND_PROPERTY) {
        Debug_WriteValue(reply, cell);
        return;
    }
    RValue value{};
    value.kind = KIND_UNDEFINED;
    bool failed;
    {
        const SilencedErrors silenced;
        // A getter can throw as well as set the failure flag. Both end up in g_EvaluationFailed,
        // so one test covers them and the exception does not cut the reply short.
        try {
            RValue_GetOrCallProperty(&value, cell, owner, ARRAY_INDEX_WHOLE);
        } catch (...) {
            g_EvaluationFailed = 1;
        }
        // Read inside the guard's scope, so the answer does not depend on what the guard's
        // destructor does.
        failed = g_EvaluationFailed != 0;
    }
    // After a failure the property object itself is sent, which keeps exactly one value in this
    // position.
    Debug_WriteValue(reply, failed ? cell : &value);
    RValue_Free(&value);
}

// Members that are not unset: {s32 slot, or -1 and the name; value}. With
// slotsOnly (the locals of a frame) every cell travels by its slot, unset
// ones too. A property member is read with self as the reading object.
void WriteMembers(IBuffer* reply, CObjectBase* object, CObjectBase* self, bool slotsOnly, int32_t* written) {
    // The map is looked up afresh for every member: a getter may add members.
    for (int32_t i = 0; object->m_members != nullptr && i < object->m_members->m_curSize; ++i) {
        // Copied, not referenced: a getter run below may add members and move the element array,
        // which would leave a reference dangling.
        const ObjectMemberMap::Element e = object->m_members->m_elements[i];
        // A hash of 0 marks an empty place in the table.
        if (e.hash == 0 || e.v == nullptr || (!slotsOnly && KindOf(*e.v) == KIND_UNSET)) continue;
        const int32_t slot = static_cast<int32_t>(e.k);
        // With g_DebugKnownNames at 100120, slot 100119 travels as a bare number and slot 100120
        // as -1 and its name. The full slot is sent here, unlike in Debug_WriteGlobals, which
        // subtracts the base.
        if (slotsOnly || slot < g_DebugKnownNames) {
            Buffer_PutS32(reply, slot);
        } else {
            Buffer_PutS32(reply, -1);
            Debug_WriteString(reply, Variable_GetName(0, slot));
        }
        if (slotsOnly) {
            // Locals are written as they stand, so listing a frame does not run getters.
            Debug_WriteValue(reply, e.v);
        } else {
            WriteMemberValue(reply, self, e.v);
        }
        // Added to the caller's counter, not returned, so that several objects can share one
        // count, as a struct and its prototypes do.
        ++*written;
    }
}

}  // namespace

void Debug_WriteInstance(IBuffer* reply, CInstance* instance) {
    PutFields(reply, instance, kHead, std::size(kHead));
    // Twelve words, one per alarm; an alarm at -1 is sent as 0xFFFFFFFF.
    for (int32_t a = 0; a < 12; ++a) PutField(reply, U32, BuiltIn(instance, "alarm", a));
    if (instance->pPath == nullptr) {
        // In kPath order: index -1, then zeros, except for a scale of 1.
        const double none[] = {-1, 0, 0, 0, 1, 0, 0};
        for (size_t i = 0; i < std::size(kPath); ++i) PutField(reply, kPath[i].type, none[i]);
    } else {
        PutFields(reply, instance, kPath, std::size(kPath));
    }
    // The sprite's measures come scaled by image_xscale and image_yscale.
    PutFields(reply, instance, kMiddle, std::size(kMiddle));
    if (instance->m_pPhysicsObject == nullptr) {
        // Zeros are sent in each field's own type, so the block has the same size with or without
        // a physics object.
        for (const Field& f : kPhysics) PutField(reply, f.type, 0.0);
    } else {
        PutFields(reply, instance, kPhysics, std::size(kPhysics));
    }
    PutFields(reply, instance, kTimeline, std::size(kTimeline));
    // Starts as undefined, so a failed read still sends a valid value. BuiltIn hands the value
    // over, hence the free below.
    RValue sequence{};
    sequence.kind = KIND_UNDEFINED;
    BuiltIn(instance, "sequence_instance", 0, &sequence);
    Debug_WriteValue(reply, &sequence);
    RValue_Free(&sequence);
    // Unset members are skipped, so the number is known only after the walk.
    const int32_t count = Debug_Placeholder(reply);
    int32_t written = 0;
    WriteMembers(reply, instance, instance, false, &written);
    Debug_Patch(reply, count, static_cast<uint32_t>(written));
}

void Debug_WriteStructVars(IBuffer* reply, CObjectBase* object) {
    const int32_t count = Debug_Placeholder(reply);
    int32_t written = 0;
    // The struct, then its prototypes, without the global object and method objects.
    int32_t depth = 0;
    // The limit of 64 ends the walk even if the chain loops back on itself. Skipped objects count
    // towards it too.
    for (CObjectBase* o = object; o != nullptr && depth < 64; o = o->m_prototype, ++depth) {
        if (o == g_pGlobal || (o->m_class != nullptr && std::strcmp(o->m_class, "[[Method]]") == 0)) continue;
        // The original struct stays the reading object, so a getter found on a prototype sees the
        // struct's own members. A name present on both levels is sent twice, the struct's entry
        // first.
        WriteMembers(reply, o, object, false, &written);
    }
    Debug_Patch(reply, count, static_cast<uint32_t>(written));
}

void Debug_WriteGlobals(IBuffer* reply, bool present) {
    const int32_t count = Debug_Placeholder(reply);
    int32_t written = 0;
    // When the section is not wanted the map is null, the loop does not run and the count stays 0.
    const ObjectMemberMap* map = present && g_pGlobal != nullptr ? g_pGlobal->m_members : nullptr;
    for (int32_t i = 0; map != nullptr && i < map->m_curSize; ++i) {
        // A reference is enough here, since no getter runs during this walk.
        const ObjectMemberMap::Element& e = map->m_elements[i];
        if (e.hash == 0 || e.v == nullptr) continue;
        const uint32_t kind = KindOf(*e.v);
        const int32_t slot = static_cast<int32_t>(e.k);
        if (kind == KIND_UNSET || slot < kUserSlotBase) continue;
        if (kind == KIND_OBJECT && e.v->pObj != nullptr && (e.v->pObj->m_objectKind == 3 || e.v->pObj->m_objectKind == 7))
            continue;
        // Past the names the debugger was sent, a global travels by its name
        // when the name table has one.
        const VariableNameList& names = Variable_ActiveUserNames();
        // With g_DebugKnownNames at 100120, slot 100119 is sent as 119, while slot 100120 looks up
        // name 120 and falls back to the number 120 if there is none.
        const char* name = slot >= g_DebugKnownNames ? names.Get(slot - kUserSlotBase) : nullptr;
        if (name != nullptr) {
            Buffer_PutS32(reply, -1);
            Debug_WriteString(reply, name);
        } else {
            Buffer_PutS32(reply, slot - kUserSlotBase);
        }
        Debug_WriteValue(reply, e.v);
        ++written;
    }
    Debug_Patch(reply, count, static_cast<uint32_t>(written));
}

void Debug_WriteDSCounts(IBuffer* reply) {
    // The order here is lists, stacks, maps, queues, priorities, grids. It differs from the kind
    // numbers of Debug_WriteDSWindow, where 1 is a map and 2 a stack.
    Buffer_PutU32(reply, static_cast<uint32_t>(g_DSLists.m_count));
    Buffer_PutU32(reply, static_cast<uint32_t>(g_DSStacks.m_count));
    Buffer_PutU32(reply, static_cast<uint32_t>(g_DSMaps.m_count));
    Buffer_PutU32(reply, static_cast<uint32_t>(g_DSQueues.m_count));
    Buffer_PutU32(reply, static_cast<uint32_t>(g_DSPriorities.m_count));
    Buffer_PutU32(reply, static_cast<uint32_t>(g_DSGrids.m_count));
}

void Debug_WriteRoomInstances(IBuffer* reply, bool present) {
    const int32_t count = Debug_Placeholder(reply);
    uint32_t written = 0;
    if (present && Run_Room != nullptr) {
        for (CInstance* i = Run_Room->m_active.m_pFirst; i != nullptr; i = i->m_pNext) {
            // Each instance takes two words, its id and its object index.
            Buffer_PutU32(reply, static_cast<uint32_t>(BuiltIn(i, "id", 0)));
            Buffer_PutU32(reply, static_cast<uint32_t>(i->i_objectindex));
            ++written;
        }
    }
    Debug_Patch(reply, count, written);
}

void Debug_WriteRunningState(IBuffer* reply, int32_t flags) {
    // Flag bits 8 and 1 select the same sections as in Debug_WriteState.
    Debug_WriteGlobals(reply, (flags & 8) != 0);
    Debug_WriteDSCounts(reply);
    Debug_WriteRoomInstances(reply, (flags & 1) != 0);
}

namespace {
// self or other: u32 id for an instance, else 0xFFFFFFFF and a value.
void WriteSelf(IBuffer* reply, CInstance* object) {
    if (object != nullptr && object->m_objectKind == OBJECT_KIND_INSTANCE) {
        Buffer_PutU32(reply, static_cast<uint32_t>(BuiltIn(object, "id", 0)));
        return;
    }
    Buffer_PutU32(reply, DEBUG_MISSING);
    RValue value{};
    // A null object is sent as an unset value, so the marker above is followed by a value in both
    // cases.
    value.kind = KIND_UNSET;
    if (object != nullptr) {
        // The pointer is only borrowed for the write, so this value must not be freed.
        value.pObj = object;
        value.kind = KIND_OBJECT;
    }
    Debug_WriteValue(reply, &value);
}

void WriteLocals(IBuffer* reply, CObjectBase* locals, bool present) {
    const int32_t count = Debug_Placeholder(reply);
    int32_t written = 0;
    if (present && locals != nullptr) WriteMembers(reply, locals, locals, true, &written);
    Debug_Patch(reply, count, static_cast<uint32_t>(written));
}

void WriteArgs(IBuffer* reply, VMFrame* frame) {
    // Without an argument base the count is sent as 0, whatever m_argCount says.
    const int32_t argc = frame->m_argBase != nullptr ? frame->m_argCount : 0;
    Buffer_PutU32(reply, static_cast<uint32_t>(argc));
    for (int32_t i = 0; i < argc; ++i) Debug_WriteValue(reply, &frame->m_argBase[i]);
}

// The calls still open inside a frame, innermost first and at most 100 of
// them: each record holds its caller's place, self, other, arguments and locals.
void WriteOpenCalls(IBuffer* reply, VMFrame* frame, uint32_t* written) {
    // Saved positions in call records are byte distances back from this end, not offsets from the
    // start.
    uint8_t* end = frame->m_stack + frame->m_stackLength;
    uint8_t* base = frame->m_stackBase;
    for (int32_t up = 0; up < frame->m_depth && up < kMaxOpenCalls && base != nullptr; ++up) {
        auto* record = reinterpret_cast<VMCallRecord*>(base);
        // The record must lie wholly inside the frame's stack and carry the marker before its
        // other fields are used. A mismatch ends the list early; the entries already written stay
        // valid because the caller patches in the real count.
        if (base < frame->m_stack || base + sizeof(VMCallRecord) > end || record->m_marker != kVMRecordMarker) break;
        Buffer_PutU64(reply, Debug_CodeIdentity(record->m_buffer != nullptr ? record->m_buffer->m_bytecode : nullptr));
        Buffer_PutU32(reply, static_cast<uint32_t>(record->m_ip));
        WriteSelf(reply, record->m_self);
        WriteSelf(reply, record->m_other);
        // The caller's arguments lie on this frame's stack.
        const auto* args = reinterpret_cast<const RValue*>(end - record->m_argBasePos);
        // Arguments that would reach outside the stack are reported as none, which keeps the rest
        // of the record in place.
        const bool argsInside = record->m_argBasePos > 0 && record->m_argCount > 0 &&
                                reinterpret_cast<const uint8_t*>(args) >= frame->m_stack &&
                                reinterpret_cast<const uint8_t*>(args + record->m_argCount) <= end;
        const int32_t argc = argsInside ? record->m_argCount : 0;
        Buffer_PutU32(reply, static_cast<uint32_t>(argc));
        for (int32_t i = 0; i < argc; ++i) Debug_WriteValue(reply, &args[i]);
        WriteLocals(reply, record->m_locals, true);
        ++*written;
        // A negative position means there is no further record, and the null base ends the loop.
        base = record->m_stackBasePos < 0 ? nullptr : end - record->m_stackBasePos;
    }
}

void WriteCallStack(IBuffer* reply, VMFrame* current, bool present) {
    if (!present) {
        // Stands where the argument count would be, so the receiver can tell a missing call stack
        // from a frame without arguments.
        Buffer_PutU32(reply, DEBUG_MISSING);
        return;
    }
    WriteArgs(reply, current);
    const int32_t count = Debug_Placeholder(reply);
    uint32_t written = 0;
    // The current frame's own place was already sent by Debug_WriteState, so only its open calls
    // are listed here. Earlier frames get a record of their own first, then their open calls.
    WriteOpenCalls(reply, current, &written);
    for (VMFrame* f = current->m_previous; f != nullptr; f = f->m_previous) {
        Buffer_PutU64(reply, Debug_CodeIdentity(f->m_bytes));
        Buffer_PutU32(reply, static_cast<uint32_t>(f->m_current));
        WriteSelf(reply, f->m_self);
        WriteSelf(reply, f->m_other);
        WriteArgs(reply, f);
        WriteLocals(reply, f->m_locals, true);
        ++written;
        WriteOpenCalls(reply, f, &written);
    }
    // One count covers the records of all frames; the limit of 100 applies to each frame
    // separately.
    Debug_Patch(reply, count, written);
}
}  // namespace

void Debug_WriteTextureLists(IBuffer* reply, bool present) {
    const int32_t textures = Debug_Placeholder(reply);
    // Both counts come before both lists, so the second is reserved before the first list is
    // written. An early return leaves the two at 0.
    const int32_t surfaces = Debug_Placeholder(reply);
    if (!present) return;
    uint32_t t = 0, n = 0;
    for (int32_t i = 0; i < Texture_Count(); ++i) {
        if (Texture_GetIfUsed(i) == nullptr) continue;
        Buffer_PutS32(reply, i);
        ++t;
    }
    // Surface ids can have gaps, so the loop runs until as many as Surface_Count() are found or
    // the ids run out. With surfaces 0 and 7 it stops after 7.
    for (int32_t id = 0; id < Surface_NextId && n < static_cast<uint32_t>(Surface_Count()); ++id) {
        if (!Surface_Exists(id)) continue;
        Buffer_PutS32(reply, id);
        Buffer_PutS32(reply, Surface_GetTexture(id));
        ++n;
    }
    Debug_Patch(reply, textures, t);
    Debug_Patch(reply, surfaces, n);
}

void Debug_WriteState(IBuffer* reply, int32_t flags) {
    VMFrame* frame = VM_GetCurrentFrame();
    if (frame != nullptr) {
        Buffer_PutU64(reply, Debug_CodeIdentity(frame->m_bytes));
        Buffer_PutU32(reply, static_cast<uint32_t>(frame->m_current));
        WriteSelf(reply, frame->m_self);
        WriteSelf(reply, frame->m_other);
        WriteLocals(reply, frame->m_locals, (flags & 16) != 0);
        // The word 1 or 0 tells the receiver whether an instance record follows. The record needs
        // flag 32 and a self that is an instance, not a plain struct.
        if ((flags & 32) != 0 && frame->m_self != nullptr && frame->m_self->m_objectKind == OBJECT_KIND_INSTANCE) {
            Buffer_PutU32(reply, 1);
            Debug_WriteInstance(reply, frame->m_self);
        } else {
            Buffer_PutU32(reply, 0);
        }
        WriteCallStack(reply, frame, (flags & 64) != 0);
    } else {
        // All ones replace the whole frame section, call stack included; the globals follow
        // directly. The value differs from 0, which stands for unknown code.
        Buffer_PutU64(reply, ~0ull);
    }
    Debug_WriteGlobals(reply, (flags & 8) != 0);
    Debug_WriteConsoleText(reply);
    Debug_WriteDSCounts(reply);
    Debug_WriteRoomInstances(reply, (flags & 1) != 0);
    if ((flags & 2) != 0) {
        // The drawing state: the render-state block, the draw colour and alpha.
        uint32_t states[40] = {};
        const int32_t written = g_RenderStates.WriteStates(states);
        // The 40 words are 37 states, the colour, the alpha and the zero written after this block.
        Buffer_PutU32(reply, 40);
        // States that WriteStates did not supply are sent as 0, which keeps the block's length
        // fixed.
        for (int32_t i = 0; i < 37; ++i) Buffer_PutU32(reply, i < written ? states[i] : 0);
        // The colour word carries the alpha in its top byte; the alpha word is that byte.
        Buffer_PutU32(reply, GR_Draw_GetColour());
        Buffer_PutU32(reply, GR_Draw_GetColour() >> 24);
    }
    // Has two roles: with flag 2 it is the last of the 40 words, without it the count that says no
    // drawing state follows.
    Buffer_PutU32(reply, 0);
    Debug_WriteTextureLists(reply, (flags & 4) != 0);
    Debug_WriteLastError(reply);
}

// ---------------------------------------------------------------------------
// Data-structure windows

namespace {
// Entries of a window: min(size - start, 50) from start, none past the end;
// a negative start asks for everything when the size is 50 or less.
int32_t WindowCount(int32_t size, int32_t start) {
    if (start < 0) return size <= kWindow ? size : 0;
    // With 120 entries, start 100 gives 20 and start 0 gives 50. Start 130 gives -10, which is
    // clamped to 0.
    return std::clamp(size - start, 0, kWindow);
}
}  // namespace

void Debug_WriteDSWindow(IBuffer* reply, int32_t kind, int32_t index, int32_t start) {
    // A negative start is a request for everything, so reading begins at entry 0; WindowCount
    // still needs the original start.
    const int32_t from = start < 0 ? 0 : start;
    switch (kind) {
    case 0:
        if (CDS_List* list = g_DSLists.At(index)) {
            const int32_t size = list->Size(), n = WindowCount(size, start);
            Buffer_PutU32(reply, static_cast<uint32_t>(size));
            Buffer_PutU32(reply, static_cast<uint32_t>(n));
            for (int32_t i = 0; i < n; ++i) Debug_WriteValue(reply, list->Get(from + i));
            return;
        }
        break;
    case 1:
        if (CDS_Map* map = g_DSMaps.At(index)) {
            // Held until the reply is written, because the walk uses pointers to entries inside
            // the map.
            DS_LockGuard lock;
            const int32_t size = map->Size(), n = WindowCount(size, start);
            Buffer_PutU32(reply, static_cast<uint32_t>(size));
            Buffer_PutU32(reply, static_cast<uint32_t>(n));
            CHashEntry* e = map->FindFirst();
            // Entries have no index, so the start is reached by stepping from key to key, and a
            // later window takes longer to reach.
            for (int32_t i = 0; i < from && e != nullptr; ++i) e = map->FindNext(&e->m_key);
            for (int32_t i = 0; i < n; ++i) {
                if (e == nullptr) {
                    // Keeps the reply's shape: the missing entries read as undefined pairs.
                    RValue undefined{};
                    undefined.kind = KIND_UNDEFINED;
                    Debug_WriteValue(reply, &undefined);
                    Debug_WriteValue(reply, &undefined);
                    continue;
                }
                Debug_WriteValue(reply, &e->m_key);
                Debug_WriteValue(reply, &e->m_value);
                e = map->FindNext(&e->m_key);
            }
            return;
        }
        break;
    case 2:
        if (CDS_Stack* stack = g_DSStacks.At(index)) {
            const int32_t size = stack->Size(), n = WindowCount(size, start);
            Buffer_PutU32(reply, static_cast<uint32_t>(size));
            Buffer_PutU32(reply, static_cast<uint32_t>(n));
            for (int32_t i = 0; i < n; ++i) Debug_WriteValue(reply, &stack->m_values[from + i]);
            return;
        }
        break;
    case 3:
        if (CDS_Queue* queue = g_DSQueues.At(index)) {
            const int32_t size = queue->Size(), n = WindowCount(size, start);
            Buffer_PutU32(reply, static_cast<uint32_t>(size));
            Buffer_PutU32(reply, static_cast<uint32_t>(n));
            // The live entries begin at m_head, not at 0: with a head of 5, entry 0 of the window
            // is m_values[5].
            for (int32_t i = 0; i < n; ++i) Debug_WriteValue(reply, &queue->m_values[queue->m_head + from + i]);
            return;
        }
        break;
    case 4:
        if (CDS_Priority* queue = g_DSPriorities.At(index)) {
            const int32_t size = queue->Size(), n = WindowCount(size, start);
            Buffer_PutU32(reply, static_cast<uint32_t>(size));
            Buffer_PutU32(reply, static_cast<uint32_t>(n));
            for (int32_t i = 0; i < n; ++i) Debug_WriteValue(reply, &queue->m_values[from + i]);
            return;
        }
        break;
    case 5:
        if (CDS_Grid* grid = g_DSGrids.At(index)) {
            const int32_t width = grid->m_cells ? grid->m_width : 0, height = grid->m_cells ? grid->m_height : 0;
            const int64_t cells = static_cast<int64_t>(width) * height;
            // For a grid, start selects one column. A negative start asks for all columns, which
            // are sent only if the cell total is within the limit.
            int32_t columns = start < 0 ? (cells <= kGridCells ? width : 0) : 1;
            if (from >= width) columns = 0;
            // A grid sends five header words instead of two. A grid 10 wide and 6 high with start
            // 3 sends 60, 6, 10, 6, 1 and then the six cells of column 3.
            Buffer_PutU32(reply, static_cast<uint32_t>(cells));
            Buffer_PutU32(reply, static_cast<uint32_t>(columns * height));
            Buffer_PutU32(reply, static_cast<uint32_t>(width));
            Buffer_PutU32(reply, static_cast<uint32_t>(height));
            Buffer_PutU32(reply, static_cast<uint32_t>(columns));
            for (int32_t x = from; x < from + columns; ++x)
                for (int32_t y = 0; y < height; ++y) Debug_WriteValue(reply, grid->Cell(x, y));
            return;
        }
        break;
    default: break;
    }
    // Reached for an unknown kind or an index that holds no structure. It stands where the size
    // would be.
    Buffer_PutU32(reply, DEBUG_MISSING);
}

bool Debug_SetDSEntry(int32_t kind, int32_t index, int32_t b, int32_t c, const RValue* value) {
    // The simple kinds only pick a cell here and share the assignment at the end; b is the
    // position in the whole structure, not in a window.
    RValue* cell = nullptr;
    switch (kind) {
    case 0:
        if (CDS_List* list = g_DSLists.At(index); list != nullptr && b >= 0 && b < list->Size()) cell = list->Get(b);
        break;
    case 1:
        if (CDS_Map* map = g_DSMaps.At(index); map != nullptr && b >= 0) {
            // The map assigns and returns in its own branch, so the value is stored while the lock
            // is still held.
            DS_LockGuard lock;
            CHashEntry* e = map->FindFirst();
            for (int32_t i = 0; i < b && e != nullptr; ++i) e = map->FindNext(&e->m_key);
            if (e == nullptr) return false;
            // The key stays as it is; only the value changes. Position b counts in the same order
            // as the map window.
            RValue_Assign(&e->m_value, value);
            return true;
        }
        break;
    case 2:
        if (CDS_Stack* s = g_DSStacks.At(index); s != nullptr && b >= 0 && b < s->Size())
            cell = &s->m_values[b];
        break;
    case 3:
        if (CDS_Queue* q = g_DSQueues.At(index); q != nullptr && b >= 0 && b < q->Size())
            cell = &q->m_values[q->m_head + b];
        break;
    case 4:
        if (CDS_Priority* p = g_DSPriorities.At(index); p != nullptr && b >= 0 && b < p->Size()) cell = &p->m_values[b];
        break;
    case 5:
        if (CDS_Grid* g = g_DSGrids.At(index); g != nullptr && g->m_cells != nullptr) cell = g->Cell(b, c);
        break;
    default: break;
    }
    // Nothing has been changed when this answers false.
    if (cell == nullptr) return false;
    RValue_Assign(cell, value);
    return true;
}

// ---------------------------------------------------------------------------
// Surface pixels

void Debug_WriteSurfacePixels(IBuffer* reply, int32_t id, bool texture) {
    GPUTexture* gpu = nullptr;
    int32_t textureId = -1;
    if (texture) {
        if (Texture_GetIfUsed(id) != nullptr) {
            textureId = id;
            gpu = Texture_GetGPUTexture(id);
        }
    } else if (Surface_Get(id) != nullptr) {
        textureId = Surface_GetTexture(id);
        gpu = Surface_GetGPUTexture(id);
    }
    // A refusal is the single word -1 with no sizes after it. The length sent below counts four
    // bytes per pixel.
    if (gpu == nullptr || gpu->format != 6 || gpu->width <= 0 || gpu->height <= 0) {
        Buffer_PutS32(reply, -1);
        return;
    }
    // Sends draws still waiting in the batch first, so the pixels read back include them.
    VertexBatch_Flush();
    uint8_t* pixels = texture ? GR_Texture_ReadPixels(gpu, 0, 0, gpu->width, gpu->height)
                              : GR_Surface_ReadPixels(gpu, 0, 0, gpu->width, gpu->height);
    if (pixels == nullptr) {
        Buffer_PutS32(reply, -1);
        return;
    }
    // Computed in 64 bits: 256 by 128 pixels give 131072 bytes.
    const int64_t bytes = static_cast<int64_t>(gpu->width) * gpu->height * 4;
    Buffer_PutS32(reply, textureId);
    // A request by texture has no surface id, so -1 takes its place.
    Buffer_PutS32(reply, texture ? -1 : id);
    Buffer_PutU32(reply, static_cast<uint32_t>(gpu->width));
    Buffer_PutU32(reply, static_cast<uint32_t>(gpu->height));
    Buffer_PutU32(reply, static_cast<uint32_t>(bytes));
    reply->WriteBytes(pixels, 1, static_cast<int32_t>(bytes));
    // The block read back belongs to this function once the reply has its bytes.
    MemoryManager::Free(pixels);
}
