/*
 * Turns the running game into a flat block of bytes and back, so that a rollback session can
 * return to an earlier frame. A save writes the frame number, room index, managed instances,
 * previous inputs and random state in that order; loading and the console summary read them in the
 * same order, so a change to the layout must be made in all of them. Beside the block travels a
 * list of instance ids, which lets a load overwrite living instances instead of rebuilding them.
 * Live reads go into the current room, while the summary reads into detached instances that it
 * deletes itself. Malformed data arrives as RollbackAbandoned, which a load turns into a result of
 * 0.
 */
#include "multiplayer/Rollback_Frames.h"

#include "multiplayer/Rollback_Diff.h"
#include "multiplayer/Rollback_Game.h"
#include "multiplayer/Rollback_State.h"

#include "Buffer/IBuffer.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/Debug_Console.h"
#include "Base/Random.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Commands.h"
#include "Instance/Instance_Object.h"
#include "Layer/Layer_Manager.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Types.h"
#include "Room/Room_Main.h"
#include "Run/Run_Room.h"
#include "Base/Run_RollbackState.h"
#include "Run/Run_StartUp.h"
#include "Sequence/Sequence_Struct.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

// Comparing the masked flags with INSTANCE_MANAGED alone tests three bits at once: managed must be
// set and both destroy bits clear. A managed instance with a pending destroy keeps two bits under
// the mask and is left out.
constexpr uint32_t kSavedMask = INSTANCE_DESTROYED | INSTANCE_DESTROY_PENDING | INSTANCE_MANAGED;
constexpr int32_t kRandomStateBytes = static_cast<int32_t>(sizeof(RandomState));
// The record is copied byte for byte into and out of the state, so its size is part of the block's
// layout.
static_assert(sizeof(RandomState) == 72, "the random state record is 72 bytes");

CObjectBase* AsObject(CInstance* instance) { return reinterpret_cast<CObjectBase*>(instance); }

// A fixed buffer over a copy of a block.
struct BlockReader {
    // A zero or negative length gives an empty buffer and skips the copy. Because the bytes are
    // copied, the caller's block is never written through this reader.
    BlockReader(const uint8_t* block, int32_t length) : buffer(length > 0 ? length : 0, BUFFER_FIXED, 1) {
        if (length > 0) std::memcpy(buffer.m_pData, block, static_cast<size_t>(length));
    }
    CBuffer buffer;
};

// The managed instances a state holds, in the room's order.
std::vector<CInstance*> SavedInstances() {
    // The id list and the records are both built from this one vector. Their equal order is what
    // lets a load match the n-th record to the n-th id.
    std::vector<CInstance*> saved;
    if (!Run_Room) return saved;
    for (CInstance* instance = Run_Room->m_active.m_pFirst; instance; instance = instance->m_pNext)
        if ((instance->m_Instflags & kSavedMask) == INSTANCE_MANAGED) saved.push_back(instance);
    return saved;
}

}  // namespace

// ---------------------------------------------------------------------------
// Services

CObjectBase* Rollback_CreateStruct() {
    RValue value;
    RValue_SetUndefined(&value);
    RValue_NewStruct(&value);
    InitPlainStruct(&value);
    return value.pObj;
}

std::string Rollback_GetCommandLineValue(const char* key) {
    // Only the start of the argument is compared. With the key "api_env", the argument
    // "api_env=host" yields "host"; an argument that matches but has no "=" is passed over and the
    // search goes on.
    const size_t keyLength = std::strlen(key);
    for (int32_t i = 1; i < Runner_GetParameterCount(); ++i) {
        const char* argument = Runner_GetParameter(i);
        if (!argument || std::strncmp(argument, key, keyLength) != 0) continue;
        if (const char* equals = std::strchr(argument, '=')) return equals + 1;
    }
    return "";
}


// ---------------------------------------------------------------------------
// The instance section

bool Rollback_SaveManagedInstances(IBuffer* buffer, std::vector<int32_t>* ids) {
    const std::vector<CInstance*> saved = SavedInstances();
    ids->clear();
    // The count goes in front of the ids: instances 100001 and 100002 give the list {2, 100001,
    // 100002}. Rollback_LoadGameState strips that first entry again.
    ids->push_back(static_cast<int32_t>(saved.size()));
    for (CInstance* instance : saved) ids->push_back(instance->i_id);
    RollbackSerializer writer(saved);
    Buffer_PutS32(buffer, static_cast<int32_t>(saved.size()));
    // A failed record leaves the buffer partly filled, so the caller must drop it.
    for (CInstance* instance : saved)
        if (!writer.WriteInstance(buffer, instance)) return false;
    return true;
}

// Here the list holds ids only, without the leading count that saving puts there. A null list and
// an empty one differ: null means that every record makes a new instance, while an empty list
// names nothing, so every managed instance not already destroyed or rightly pending goes.
bool Rollback_LoadManagedInstances(IBuffer* buffer, const std::vector<int32_t>* ids) {
    CRoom* room = Run_Room;
    if (!room) return false;
    std::unordered_set<int32_t> savedIds;
    std::vector<int32_t> order;
    if (ids) {
        order = *ids;
        savedIds.insert(order.begin(), order.end());
    }
    // Managed instances the state does not name go, unless their destroy is
    // already pending from a frame at or before the loaded one.
    std::unordered_map<int32_t, CInstance*> kept;
    // Rollback_LoadGameState sets the frame number before it calls this, so the value is the
    // loaded frame and not the one the game had reached.
    const int64_t frame = Run_GetFrameNumber();
    for (CInstance* instance = room->m_active.m_pFirst; instance;) {
        // The successor is taken first, because destroying the instance may change its links.
        CInstance* next = instance->m_pNext;
        const uint32_t flags = instance->m_Instflags;
        if ((flags & INSTANCE_MANAGED) && !(flags & INSTANCE_DESTROYED)) {
            // An instance already flagged destroyed never gets here, so if the list names its id,
            // the record makes a new instance instead.
            if (savedIds.count(instance->i_id)) {
                kept.emplace(instance->i_id, instance);
            } else if (!(flags & INSTANCE_DESTROY_PENDING) || instance->m_DestroyFrame > frame) {
                // When loading frame 10, a destroy marked in frame 12 has not happened yet, so the
                // mark is undone and the instance removed at once. One marked in frame 8 stays
                // pending. The room's pending count falls together with the flag so that the two
                // agree.
                if (flags & INSTANCE_DESTROY_PENDING) {
                    instance->m_Instflags &= ~(INSTANCE_DESTROY_PENDING | INSTANCE_PENDING_RUNS_DESTROY);
                    --room->m_pendingCount;
                }
                Instance_Destroy(instance, false, true);
            }
        }
        instance = next;
    }

    RollbackDeserializer reader(order);
    int32_t count = 0;
    try {
        count = rollback_io::GetS32(buffer);
        if (ids && count != static_cast<int32_t>(order.size()))
            rollback_io::Malformed("the instance count differs from the id list");
        // The product is taken in 64 bits so that a huge count cannot overflow and pass. The test
        // bounds the loops below before they make a single instance.
        if (count < 0 || static_cast<int64_t>(count) * ROLLBACK_RECORD_FIXED_SIZE > rollback_io::Remaining(buffer))
            rollback_io::Malformed("the instance count is more than the bytes left");
    } catch (const RollbackAbandoned&) {
        return false;
    }
    // The new instance is only a shell at 0, 0; ReadInstance fills it from its record.
    auto made = [&]() {
        CInstance* instance = room->CreateInstance(InternalObjectIndex, 0.0f, 0.0f);
        return instance;
    };
    // With a list, the count was checked against its size, so walking the ids reads exactly the
    // records there are. Without one, order is empty and a count of 0 makes this loop do nothing.
    if (ids || count == 0) {
        for (int32_t id : order) {
            auto found = kept.find(id);
            if (found == kept.end()) {
                CInstance* instance = made();
                if (!instance || !reader.ReadInstance(buffer, instance, true)) return false;
                continue;
            }
            CInstance* instance = found->second;
            // This must be noted before ReadInstance, which overwrites the flag word.
            const bool wasPending = (instance->m_Instflags & INSTANCE_DESTROY_PENDING) != 0;
            if (!reader.ReadInstance(buffer, instance, false)) return false;
            // The saved flag word has no pending destroy: the instance lives again.
            if (wasPending && !(instance->m_Instflags & INSTANCE_DESTROY_PENDING)) --room->m_pendingCount;
            // The record brings back the layer id, but the layer's own list may no longer hold the
            // instance. It is added only when the lookup disagrees, which avoids a second entry;
            // -1 means no layer.
            if (instance->m_nLayerID != -1) {
                CLayer* layer = CLayerManager::GetLayerFromID(room, instance->m_nLayerID);
                if (layer && CLayerManager::GetInstanceLayerId(room, instance->i_id) != instance->m_nLayerID)
                    CLayerManager::AddInstanceToLayer(room, layer, instance);
            }
        }
    } else {
        for (int32_t i = 0; i < count; ++i) {
            CInstance* instance = made();
            if (!instance || !reader.ReadInstance(buffer, instance, true)) return false;
        }
    }
    // This waits until all records are read, since by then the instances they describe exist.
    reader.ResolvePendingInstances();
    return true;
}

// Failure comes out in two ways, and both leave the vector empty: a failed record returns false,
// while an exception, a bad count included, is passed on after the clean-up.
bool Rollback_ReadStateInstances(IBuffer* buffer, std::vector<CInstance*>* instances) {
    RollbackDeserializer reader({});
    reader.SetDetached(true);
    try {
        const int32_t count = rollback_io::GetS32(buffer);
        if (count < 0 || static_cast<int64_t>(count) * ROLLBACK_RECORD_FIXED_SIZE > rollback_io::Remaining(buffer))
            rollback_io::Malformed("the instance count is more than the bytes left");
        for (int32_t i = 0; i < count; ++i) {
            auto* instance = new CInstance(0, InternalObjectIndex, false, 0.0f, 0.0f);
            // The instance enters the vector before it is read, so the clean-up also reaches one
            // whose record fails halfway.
            instances->push_back(instance);
            if (!reader.ReadInstance(buffer, instance, true)) {
                Rollback_DeleteDetached(instances);
                return false;
            }
        }
    } catch (...) {
        Rollback_DeleteDetached(instances);
        throw;
    }
    return true;
}

void Rollback_DeleteDetached(std::vector<CInstance*>* instances) {
    for (CInstance* instance : *instances) delete instance;
    instances->clear();
}

// ---------------------------------------------------------------------------
// The reference check

namespace {

class RollbackRefCheck {
public:
    // The ids are the managed instances of the room, so a reference to any instance outside that
    // set counts as missing.
    explicit RollbackRefCheck(const std::vector<CInstance*>& instances) {
        for (CInstance* instance : instances) m_ids.insert(instance->i_id);
    }

    void CheckInstance(CInstance* instance) { CheckMembers(AsObject(instance)); }

    // Array elements are checked under the slot of the variable that holds the array, so a warning
    // names that variable. Members of a struct are reported under their own names.
    void CheckValue(int32_t slot, const RValue& value) {
        switch (KindOf(value)) {
        case KIND_REF:
            // The low 32 bits of the reference are the instance id.
            if (Rollback_IsInstanceRef(value) && !m_ids.count(static_cast<int32_t>(static_cast<uint32_t>(value.v64))))
                Console_Output(
                    "Warning! Object referenced in variable '%s' does not exist in the current room. Likely caused by "
                    "creating the object in a different room. This reference will be replaced with 'undefined' in "
                    "Rollback state.\n",
                    Variable_GetName(0, slot));
            break;
        case KIND_OBJECT:
            // A failed insert means that the struct was visited before, which ends the walk on
            // structures that refer to themselves. Instances held as objects are not entered.
            if (value.pObj && value.pObj->m_objectKind != OBJECT_KIND_INSTANCE && m_walked.insert(value.pObj).second)
                CheckMembers(value.pObj);
            break;
        case KIND_ARRAY:
            if (value.pArray && m_walked.insert(value.pArray->m_pHolder).second)
                for (int32_t i = 0; i < value.pArray->m_length; ++i) CheckValue(slot, value.pArray->m_pArray[i]);
            break;
        default:
            break;
        }
    }

private:
    void CheckMembers(CObjectBase* object) {
        const ObjectMemberMap* map = object->m_members;
        if (!map) return;
        for (int32_t i = 0; i < map->m_curSize; ++i) {
            const ObjectMemberMap::Element& e = map->m_elements[i];
            // A zero hash is an empty place in the table.
            if (e.hash == 0) continue;
            const RValue* cell = object->FindOwnVar(static_cast<int32_t>(e.k));
            if (cell && KindOf(*cell) != KIND_UNSET) CheckValue(static_cast<int32_t>(e.k), *cell);
        }
    }

    std::unordered_set<int32_t> m_ids;
    std::unordered_set<const CObjectBase*> m_walked;
};

}  // namespace

void Rollback_CheckManagedReferences() {
    const std::vector<CInstance*> managed = SavedInstances();
    RollbackRefCheck check(managed);
    // Persistent instances are the ones carried from room to room, so only they can bring along
    // references to what stayed behind.
    for (CInstance* instance : managed)
        if (instance->m_Instflags & INSTANCE_PERSISTENT) check.CheckInstance(instance);
}

// ---------------------------------------------------------------------------
// The state callbacks

int32_t Rollback_SaveGameState(uint8_t** block, int32_t* length, int32_t** ids, int32_t* idBytes) {
    // The buffer starts at 128 bytes and grows as needed.
    CBuffer buffer(128, BUFFER_GROW, 1);
    Buffer_PutU64(&buffer, static_cast<uint64_t>(Run_GetFrameNumber()));
    Buffer_PutS32(&buffer, Room_GetCurrentIndex());
    std::vector<int32_t> list;
    // Nothing has been allocated for the caller yet, so after a 0 there is nothing to free.
    if (!Rollback_SaveManagedInstances(&buffer, &list)) return 0;
    const std::vector<uint8_t>& inputs = Rollback_GetPreviousInputBlock();
    // The inputs are stored without a length. A reader takes the size from its own previous input
    // block, so the player count and input size must match those at saving.
    if (!inputs.empty()) buffer.WriteBytes(inputs.data(), 1, static_cast<int32_t>(inputs.size()));
    RandomState random;
    Random_SaveState(&random);
    buffer.WriteBytes(&random, 1, kRandomStateBytes);
    *length = buffer.m_UsedSize;
    *block = Rollback_AllocStateBuffer(*length);
    std::memcpy(*block, buffer.m_pData, static_cast<size_t>(*length));
    *idBytes = static_cast<int32_t>(list.size() * sizeof(int32_t));
    *ids = reinterpret_cast<int32_t*>(Rollback_AllocStateBuffer(*idBytes));
    // The list holds at least its count and so is never empty: three instances give four entries,
    // or 16 bytes.
    std::memcpy(*ids, list.data(), static_cast<size_t>(*idBytes));
    return 1;
}

// The header is checked before anything changes, so a room that does not exist leaves the game as
// it was. A 0 from a later step comes after the frame number, and perhaps some instances, have
// been replaced.
int32_t Rollback_LoadGameState(const uint8_t* block, int32_t length, const int32_t* ids) {
    BlockReader reader(block, length);
    IBuffer* buffer = &reader.buffer;
    std::vector<int32_t> list;
    try {
        const int64_t frame = static_cast<int64_t>(rollback_io::GetU64(buffer));
        const int32_t roomIndex = rollback_io::GetS32(buffer);
        // A state made elsewhere may name a room this game does not have.
        const bool switchRoom = !ids && roomIndex != Room_GetCurrentIndex();
        if (switchRoom && !Room_Exists(roomIndex)) {
            char what[64];
            std::snprintf(what, sizeof what, "room %d does not exist", roomIndex);
            rollback_io::Malformed(what);
        }
        // This must come before the instance section, which compares pending destroys with the
        // frame number.
        Run_SetFrameNumber(frame);
        g_RollbackGame.currentFrame = frame;
        if (!ids) {
            if (switchRoom) Run_GotoRoomNow(roomIndex);
            // This also removes managed instances that entering the room has just made, so that
            // those in the records are not doubled.
            if (Run_Room) Run_Room->RemoveManagedInstances();
        } else {
            // The first entry is the count: {2, 100001, 100002} becomes {100001, 100002}. A count
            // of zero or less gives an empty list.
            list.assign(ids + 1, ids + 1 + (ids[0] > 0 ? ids[0] : 0));
        }
    } catch (const RollbackAbandoned&) {
        return 0;
    }
    if (!Rollback_LoadManagedInstances(buffer, ids ? &list : nullptr)) return 0;
    try {
        std::vector<uint8_t>& inputs = Rollback_GetPreviousInputBlock();
        // Inputs and random state are checked together, so a short block changes neither of them.
        if (rollback_io::Remaining(buffer) < static_cast<int64_t>(inputs.size()) + kRandomStateBytes)
            rollback_io::Malformed("the block ends before its inputs and random state");
        if (!inputs.empty()) buffer->ReadBytes(inputs.data(), 1, static_cast<int32_t>(inputs.size()));
        RandomState random;
        buffer->ReadBytes(&random, 1, kRandomStateBytes);
        random.index &= 15u;  // a damaged index must not reach outside the pool
        Random_RestoreState(&random);
    } catch (const RollbackAbandoned&) {
        return 0;
    }
    return 1;
}

namespace {
// Takes over the result and frees it on both paths. The caller gets a copy from
// Rollback_AllocStateBuffer, to be released like any other state block; on failure the outputs
// stay untouched.
int32_t HandOver(uint8_t* result, int32_t resultLength, uint8_t** out, int32_t* outLength) {
    if (!result || resultLength <= 0) {
        MemoryManager::Free(result);
        return 0;
    }
    *out = Rollback_AllocStateBuffer(resultLength);
    std::memcpy(*out, result, static_cast<size_t>(resultLength));
    *outLength = resultLength;
    MemoryManager::Free(result);
    return 1;
}
}  // namespace

int32_t Rollback_CompressState(const uint8_t* block, int32_t length, uint8_t** out, int32_t* outLength) {
    BlockReader reader(block, length);
    // The reader copies straight into the buffer's memory, which does not go through a write call,
    // so the used size is set by hand. Decompressing does the same.
    reader.buffer.m_UsedSize = length;
    int32_t resultLength = 0;
    uint8_t* result = reader.buffer.Compress(0, length, &resultLength);
    return HandOver(result, resultLength, out, outLength);
}

int32_t Rollback_DecompressState(const uint8_t* block, int32_t length, uint8_t** out, int32_t* outLength) {
    BlockReader reader(block, length);
    reader.buffer.m_UsedSize = length;
    int32_t resultLength = 0;
    uint8_t* result = reader.buffer.Decompress(&resultLength);
    return HandOver(result, resultLength, out, outLength);
}

int32_t Rollback_LogGameState(const char*, const uint8_t* block, int32_t length) {
    Console_Output("--------------------------\n");
    Rollback_PrintStateSummary(block, length);
    Console_Output("\n");
    for (int32_t i = 0; i < length; ++i) {
        Console_Output("%02x ", block[i]);
        // Starts a new row after every 32 bytes, first after index 31.
        if ((i + 1) % 32 == 0) Console_Output("\n");
    }
    Console_Output("\n--------------------------\n");
    return 0;
}

void Rollback_PrintStateSummary(const uint8_t* block, int32_t length) {
    BlockReader reader(block, length);
    IBuffer* buffer = &reader.buffer;
    std::vector<CInstance*> instances;
    try {
        const uint64_t frame = rollback_io::GetU64(buffer);
        const int32_t room = rollback_io::GetS32(buffer);
        Console_Output("** state summary **\n");
        // The frame is stored in 64 bits but printed as 32.
        Console_Output("current frame: %d, current room: %d\n", static_cast<int32_t>(frame), room);
        Console_Output("size: %d bytes\n\n", length);
        // A failed read has already deleted its instances, so returning directly leaks nothing.
        if (!Rollback_ReadStateInstances(buffer, &instances)) return;
        Console_Output("number of instances: %d\n", static_cast<int32_t>(instances.size()));
        for (CInstance* instance : instances)
            Console_Output("- %s, x: %4f, y: %4f\n", Object_GetName(instance->i_objectindex),
                           static_cast<double>(instance->i_x), static_cast<double>(instance->i_y));
        Console_Output("\n");
        const std::vector<uint8_t>& inputs = Rollback_GetPreviousInputBlock();
        Console_Output("\ninput data:\n");
        // The number of bytes comes from the running game's input block, since the state does not
        // record it.
        for (size_t i = 0; i < inputs.size(); ++i) Console_Output("%02x ", rollback_io::GetU8(buffer));
        Console_Output("\n");
        if (rollback_io::Remaining(buffer) < kRandomStateBytes) rollback_io::Malformed("the block ends before its random state");
        RandomState random;
        buffer->ReadBytes(&random, 1, kRandomStateBytes);
        Console_Output("random state:\n");
        Console_Output("seed: %d\n", static_cast<int32_t>(random.seed));
        Console_Output("index: %d\n", static_cast<int32_t>(random.index));
        Console_Output("state: ");
        for (uint32_t word : random.pool) Console_Output("%04x ", word);
        Console_Output("\n");
    } catch (const RollbackAbandoned&) {
    } catch (...) {
        // Other exceptions free the detached instances here before going on. RollbackAbandoned
        // just ends the summary early and reaches the same clean-up below.
        Rollback_DeleteDetached(&instances);
        throw;
    }
    Rollback_DeleteDetached(&instances);
}

// The 1 says only that the report ran, not that the states are equal.
int32_t Rollback_CompareStates(const uint8_t* base, int32_t baseLength, const uint8_t* other, int32_t otherLength) {
    Rollback_DiffStates(base, baseLength, other, otherLength);
    return 1;
}

// A length of zero or less still asks for one byte, so an empty state also gets a block of its
// own.
uint8_t* Rollback_AllocStateBuffer(int32_t length) {
    return static_cast<uint8_t*>(
        MemoryManager::Alloc(static_cast<size_t>(length > 0 ? length : 1), __FILE__, __LINE__, false));
}

void Rollback_FreeStateBuffer(void* block) { MemoryManager::Free(block); }
