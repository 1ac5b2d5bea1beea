// The room table and room order: templates read from the ROOM chunk, rooms
// added at run time, the order from the header, and the kept live rooms.
#include "Room/Room_Main.h"

#include "Camera/Camera_Manager.h"
#include "Code/Code_Main.h"
#include "Graphics/Graphics_View.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Main.h"
#include "Instance/Instance_Object.h"
#include "Layer/Layer_Types.h"
#include "MemoryManager.h"
#include "Room/Room_Types.h"
#include "Room/Room_Load.h"
#include "Room/Room_Layout.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"

#include <cstdio>
#include <cstring>
#include <vector>

using FormView::U32;

// Keeps the room table as two vectors addressed by room index, one of rooms and one of their
// names, with the play order and the kept live rooms in vectors of their own. Room_Load fills the
// table from the chunk; Room_Add and Room_Duplicate append to it, and Room_Assign swaps one entry.
// The look-ups go through Room_GetData, which answers null for a gap or a bad index. Room_Init
// tears everything down, and the collector root walks the same vectors to keep layer scripts
// alive.
int32_t g_RoomLastTileId = 0;
int32_t g_RoomCurrentIndex = -1;

int32_t Room_GetCurrentIndex() { return g_RoomCurrentIndex; }

namespace {
// Owns its rooms; a null entry is an index without a room. Every function that changes its length
// leaves s_names equally long, so an index valid here is valid there.
std::vector<CRoom*> s_rooms;
std::vector<char*> s_names;
std::vector<int32_t> s_order;
// Addressed by room index like s_rooms. Rooms still listed here are deleted by Room_Init.
std::vector<CRoom*> s_live;
// Rooms replaced by room_assign: rooms built from them may still read their
// instance records, so they live until the table goes.
std::vector<CRoom*> s_retired;

// Index 7 gives "__newroom7". The result is a heap copy that the table later releases with
// MM_FREE.
char* NewRoomName(size_t index) {
    char name[32];
    std::snprintf(name, sizeof(name), "__newroom%zu", index);
    return VM_StrDup(name);
}

void DeleteTable() {
    for (CRoom*& room : s_rooms) {
        delete room;
        room = nullptr;
    }
    s_rooms.clear();
    for (char*& name : s_names) {
        MM_FREE(name);
        name = nullptr;
    }
    s_names.clear();
    for (CRoom* room : s_retired) delete room;
    s_retired.clear();
}
}  // namespace

namespace {

// The layer system's collector root: marking it marks the effect value and
// the begin and end scripts of every layer of every room (templates, kept
// live rooms and the current room), so a layer alone keeps them alive.
class CLayerCollectorRoot : public CObjectBase {
public:
    CLayerCollectorRoot() : CObjectBase(0, KIND_UNSET) {
        Register();
        m_objectKind = OBJECT_KIND_ROOT_SET;
        m_flags |= OBJECT_FLAG_ALIVE;
    }
    // Registers the root again when the object table was emptied since.
    void Register() {
        // The handle alone proves nothing: once the table was emptied, its slot may be gone or
        // hold another object, so the slot must point back here. Without this check each call of
        // Room_GetLayerRoot would add the root again.
        const bool listed = m_handle >= 0 && m_handle < g_GCObjectTable.m_capacity &&
                            g_GCObjectTable.m_slots[m_handle] == this;
        if (listed) return;
        m_handle = GCObjectTable::Add(&g_GCObjectTable, this);
        m_generation = GC_GetCurrentGeneration();
        GC_TrackHandle(m_generation, m_handle);
    }
    bool Mark(uint32_t* bitmap, int32_t bitCount) override {
        // The rooms are walked only when the base class answers true.
        if (!CObjectBase::Mark(bitmap, bitCount)) return false;
        for (CRoom* room : s_rooms) MarkRoom(room);
        for (CRoom* room : s_live) MarkRoom(room);
        // The current room may be in neither vector, so it is marked by itself; when it is in one,
        // its layers are simply visited twice.
        MarkRoom(Run_Room);
        return true;
    }
    // Marked afresh by every collection: it is never released.
    void Free(uint32_t) override {}
    void FreeDeferred(uint32_t, GCReleaseList*) override {}

private:
    void MarkRoom(const CRoom* room) {
        if (!room) return;
        for (const CLayer* layer = room->m_pFirstLayer; layer; layer = layer->m_pNext) {
            GC_MarkValue(&layer->m_effect, this);
            GC_MarkValue(&layer->m_beginScript, this);
            GC_MarkValue(&layer->m_endScript, this);
        }
    }
};

}  // namespace

CObjectBase* Room_GetLayerRoot() {
    // Made on the first call and kept from then on; only its registration is renewed by later
    // calls.
    static CLayerCollectorRoot* s_root = new CLayerCollectorRoot();
    s_root->Register();
    return s_root;
}

void Room_Init() {
    if (Run_Room) {
        // Run_Room is cleared before the deletes below, or it would dangle. A current room found
        // in neither vector is not deleted here, so its pointer stays.
        bool owned = false;
        for (CRoom* live : s_live) owned = owned || live == Run_Room;
        for (CRoom* room : s_rooms) owned = owned || room == Run_Room;
        if (owned) Run_Room = nullptr;
    }
    // Live rooms go before the table because they may share instance records with the rooms in it.
    for (CRoom*& live : s_live) {
        delete live;
        live = nullptr;
    }
    s_live.clear();
    DeleteTable();
    s_order.clear();
    // The view values of the previous game go with its rooms.
    g_ViewScaleX = g_ViewScaleY = 1.0f;
    g_ViewCurrent = 0;
}

void Room_ResetAll() { Room_Init(); }

bool Room_Load(uint8_t* body, uint32_t size, uint8_t*) {
    // The size test comes first: it makes the count readable and keeps size - 4 from wrapping. A
    // 12-byte body has room for two offsets.
    if (size < 4 || !FormView::CountFits(U32(body), 4, size - 4)) {
        GameFile_Error("Damaged game file: room count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    const uint32_t n = U32(body);
    // Shrinking the vectors drops bare pointers, so entries past the new count are released first.
    // Going from five rooms to three, 3 and 4 go here and 0 to 2 in the loop.
    for (size_t i = n; i < s_rooms.size(); ++i) delete s_rooms[i];
    for (size_t i = n; i < s_names.size(); ++i) MM_FREE(s_names[i]);
    s_rooms.resize(n, nullptr);
    s_names.resize(n, nullptr);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t offset = U32(body + 4 + 4 * static_cast<size_t>(i));
        delete s_rooms[i];
        // Cleared at once, so that a gap or an early return below leaves no pointer to a deleted
        // room.
        s_rooms[i] = nullptr;
        MM_FREE(s_names[i]);
        s_names[i] = nullptr;
        if (offset == 0) continue;
        if (!GameFile_CheckRange(offset, FormLayout::Room::RecordSize, "room record")) return false;
        auto* room = new CRoom();
        // Entered before it is read: if the record is damaged, the table already owns the room and
        // a later reset deletes it.
        s_rooms[i] = room;
        if (!room->LoadFromRecord(g_pGameFileBase + offset, nullptr)) return false;
        s_names[i] = room->m_pName ? VM_StrDup(room->m_pName) : nullptr;
    }
    CCameraManager::SetReservedCount(CCameraManager::GetLastFoundSlot());
    return true;
}

bool Room_LoadOrder(const uint8_t* headerBody, int32_t version) {
    const uint8_t* at = headerBody + FormLayout::Gen8::RoomOrderOffset(version);
    const uint32_t count = U32(at);
    s_order.resize(count);
    // Entries are copied without a look at the table, so an order entry need not name an existing
    // room.
    for (uint32_t i = 0; i < count; ++i) s_order[i] = static_cast<int32_t>(U32(at + 4 + 4 * static_cast<size_t>(i)));
    return true;
}

// The argument is the last id used, while the counter holds the next one: 100000 sets 100001. The
// tile counter below keeps the last id itself.
void Room_SetLastInstanceId(int32_t id) { Instance_NextId = id + 1; }
void Room_SetLastTileId(int32_t id) { g_RoomLastTileId = id; }
bool Room_Prepare() { return true; }

int32_t Room_GetCount() { return static_cast<int32_t>(s_rooms.size()); }

bool Room_Exists(int32_t index) { return Room_GetData(index) != nullptr; }

CRoom* Room_GetData(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < s_rooms.size() ? s_rooms[static_cast<size_t>(index)] : nullptr;
}

const char* Room_GetName(int32_t index) {
    if (!Room_Exists(index)) return "<undefined>";
    const char* name = s_names[static_cast<size_t>(index)];
    return name ? name : "<undefined>";
}

int32_t Room_Find(const char* name) {
    if (!name) return -1;
    // The match is case-sensitive, and the lowest index wins when names repeat.
    for (size_t i = 0; i < s_rooms.size(); ++i)
        if (s_rooms[i] && s_names[i] && std::strcmp(s_names[i], name) == 0) return static_cast<int32_t>(i);
    return -1;
}

int32_t Room_GetAllIndices(int32_t* out) {
    int32_t n = 0;
    for (size_t i = 0; i < s_rooms.size(); ++i)
        if (s_rooms[i]) out[n++] = static_cast<int32_t>(i);
    return n;
}

int32_t Room_CountExisting() {
    int32_t n = 0;
    for (CRoom* room : s_rooms) n += room != nullptr;
    return n;
}

int32_t Room_Add() {
    // The new index is always at the end; gaps left by the chunk are not reused.
    const size_t n = s_names.size();
    s_names.push_back(NewRoomName(n));
    auto* room = new CRoom();
    room->CreateRuntimeRecord();
    // A separate copy, so the table's name and the room's are never the same allocation.
    room->m_pName = VM_StrDup(s_names[n]);
    if (s_rooms.size() <= n) s_rooms.resize(n + 1, nullptr);
    s_rooms[n] = room;
    return static_cast<int32_t>(n);
}

int32_t Room_Duplicate(int32_t index) {
    CRoom* source = Room_GetData(index);
    if (!source) return -1;
    const size_t n = s_rooms.size();
    if (s_names.size() < n) s_names.resize(n, nullptr);
    s_names.resize(n);
    s_names.push_back(NewRoomName(n));
    auto* room = new CRoom();
    // Growing the vector may move its slots, but source points at the room itself and stays valid.
    s_rooms.push_back(room);
    room->m_createdAtRuntime = true;
    room->BuildFrom(source, false, false);
    room->m_pName = VM_StrDup(s_names[n]);
    return static_cast<int32_t>(n);
}

bool Room_Assign(int32_t index, int32_t sourceIndex) {
    CRoom* source = Room_GetData(sourceIndex);
    if (!Room_Exists(index) || !source) return false;
    auto* room = new CRoom();
    CRoom* previous = s_rooms[static_cast<size_t>(index)];
    // The entry in s_names is untouched, so the index is still found under its old name. Assigning
    // a room to itself works because source still points at the old room, which is retired rather
    // than deleted.
    s_rooms[static_cast<size_t>(index)] = room;
    room->BuildFrom(source, false, true);
    // Its own copy of the records: a later edit or assign of the source
    // frees the source's.
    room->CopyRecordInstances(source);
    // The replaced room is kept: a live room built from it shares its
    // instance records.
    if (previous) s_retired.push_back(previous);
    return true;
}

int32_t Room_OrderCount() { return static_cast<int32_t>(s_order.size()); }
int32_t Room_OrderEntry(int32_t position) {
    return position >= 0 && static_cast<size_t>(position) < s_order.size() ? s_order[static_cast<size_t>(position)] : -1;
}
int32_t Room_First() { return s_order.empty() ? -1 : s_order.front(); }
int32_t Room_Last() { return s_order.empty() ? -1 : s_order.back(); }

int32_t Room_Next(int32_t room) {
    const auto count = static_cast<int32_t>(s_order.size());
    if (count < 2) return -1;
    // Searches from the back, so a repeated room counts at its latest place that has a successor:
    // in the order 3, 5, 3, 7 the room after 3 is 7.
    for (int32_t p = count - 2; p >= 0; --p)
        if (s_order[static_cast<size_t>(p)] == room) return s_order[static_cast<size_t>(p) + 1];
    return s_order[1];
}

int32_t Room_Previous(int32_t room) {
    const auto count = static_cast<int32_t>(s_order.size());
    if (count < 2) return -1;
    // Searches from the front, starting at the first entry that has a predecessor: in the order 3,
    // 5, 3, 7 the room before 3 is 5.
    for (int32_t p = 1; p < count; ++p)
        if (s_order[static_cast<size_t>(p)] == room) return s_order[static_cast<size_t>(p) - 1];
    return s_order[static_cast<size_t>(count) - 2];
}

CRoom* Room_GetLive(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < s_live.size() ? s_live[static_cast<size_t>(index)] : nullptr;
}

void Room_SetLive(int32_t index, CRoom* room) {
    if (index < 0) return;
    // Setting index 4 in an empty vector makes five slots, the first four null. A room already in
    // the slot is overwritten without being deleted, so the caller must deal with it first.
    if (s_live.size() <= static_cast<size_t>(index)) s_live.resize(static_cast<size_t>(index) + 1, nullptr);
    s_live[static_cast<size_t>(index)] = room;
}

int32_t Room_GetLiveCount() { return static_cast<int32_t>(s_live.size()); }

// A negative count is taken as 0, since the cast would turn it into a huge size.
void Room_ResizeLive(int32_t count) { s_live.resize(count > 0 ? static_cast<size_t>(count) : 0, nullptr); }

void Room_Free() { Room_Init(); }

void Room_Shutdown() { Room_Free(); }
