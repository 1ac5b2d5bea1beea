// The camera manager: the table of cameras with its look-up cache, the
// active and scratch cameras, the camera-script instance, room start and
// end, the saved-game block, and the cache of recently set rectangles.
#include "Camera/Camera_Manager.h"

#include "Buffer/IBuffer.h"
#include "Code/Code_MainArith.h"
#include "Graphics/Graphics_Surface.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Object.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"

#include <cmath>
#include <cstring>
#include <vector>

// Owns the cameras in one growing array whose index is the camera's id, so a lookup is an array
// read and a removal leaves a null slot that can be handed out again. One static Manager holds the
// array, the active and scratch pointers, the script instance and a nine-entry cache, none of
// which may keep a camera that has been deleted; DestroyCamera is where those links are cut.
// RoomInit fills the cache, and RoomCleanup removes the room's clones and empties it. Loading a
// saved block is split so that nothing in the table changes until the whole block has been read.
// Camera_SetToRectangle works beside the table, reusing matrices kept in sixteen private cameras.
int32_t g_DefaultCameraId = -1;
// Starts at 1 because a record stamp of 0 marks an empty entry in the rectangle cache.
int32_t g_CameraFrameStamp = 1;

namespace {

// One entry for the default camera plus one for each of a room's eight views.
constexpr int32_t kCacheSize = 9;

struct Manager {
    CCamera* active = nullptr;
    CInstance* scriptInstance = nullptr;
    // Owned array with capacity entries; a null entry is a free slot, and a camera's m_id equals
    // its index here.
    CCamera** table = nullptr;
    int32_t capacity = 0;
    // Borrowed pointers into the table: entry 0 is the default camera, entries 1 to 8 the cameras
    // of views 0 to 7. RefreshCache fills them.
    CCamera* cache[kCacheSize] = {};
    // FreeSlot starts its search here, so slots below this count are not handed out by
    // CreateCamera even when they are empty.
    int32_t reserved = 0;
    // Slot of the last camera created, inserted or found through the table; a hint that GetCamera
    // checks again before using it.
    int32_t lastFound = -1;
    CCamera* scratch = nullptr;

    Manager() { Grow(1); }
    ~Manager() {
        for (int32_t i = 0; i < capacity; ++i) delete table[i];
        delete[] table;
    }
    // Only the pointers move, so camera addresses held elsewhere stay valid across growth. The new
    // array is zeroed by the trailing (), which makes the added slots free. A smaller or equal
    // capacity is ignored: the table never shrinks.
    void Grow(int32_t newCapacity) {
        if (newCapacity <= capacity) return;
        auto* grown = new CCamera*[static_cast<size_t>(newCapacity)]();
        for (int32_t i = 0; i < capacity; ++i) grown[i] = table[i];
        delete[] table;
        table = grown;
        capacity = newCapacity;
    }
    // The first free slot at or after the reserved count, growing when full.
    int32_t FreeSlot() {
        for (int32_t i = reserved; i < capacity; ++i)
            if (!table[i]) return i;
        const int32_t old = capacity;
        // Growth at least doubles, and also reaches past the reserved count. With capacity 1 and
        // reserved 5 the loop above does not run, the table grows to max(2, 6) = 6 and slot 5 is
        // returned. With capacity 4, all full, and reserved 0, it grows to 8 and returns slot 4.
        Grow(std::max(capacity * 2, reserved + 1));
        return std::max(old, reserved);
    }
};

Manager& M() {
    static Manager manager;
    return manager;
}

void DestroyScriptInstance() {
    Manager& m = M();
    CInstance* instance = m.scriptInstance;
    if (!instance) return;
    // The pointer is dropped before the root is released, so the manager no longer offers an
    // instance the collector may now reclaim. The instance is not deleted here.
    m.scriptInstance = nullptr;
    GC_ReleaseRoot(instance);
}

// The 16-record rectangle cache.
struct RectangleRecord {
    // A private camera that stores the rectangle and its matrices; EnsurePool must have run before
    // it is read.
    CCamera* camera = nullptr;
    // Value of g_CameraFrameStamp at the last use; 0 means the record holds nothing.
    int32_t stamp = 0;
};
RectangleRecord s_rectangles[16];

// Within the engine's comparison epsilon (math_set_epsilon).
bool Near(float a, float b) { return std::fabs(static_cast<double>(a) - static_cast<double>(b)) <= g_MathEpsilon; }

}  // namespace

CCamera* CCameraManager::CreateCamera() {
    Manager& m = M();
    const int32_t slot = m.FreeSlot();
    auto* camera = new CCamera();
    camera->m_id = slot;
    m.table[slot] = camera;
    m.lastFound = slot;
    return camera;
}

// Tries the last found slot, then the cache, then the table itself. The id is compared again in
// the first two, so a stale hint cannot return a different camera. An id out of range or an empty
// slot gives null, and a hit in the cache leaves lastFound as it was.
CCamera* CCameraManager::GetCamera(int32_t id) {
    if (id == -1) return nullptr;
    Manager& m = M();
    if (m.lastFound >= 0 && m.lastFound < m.capacity && m.table[m.lastFound] && m.table[m.lastFound]->m_id == id)
        return m.table[m.lastFound];
    for (CCamera* cached : m.cache)
        if (cached && cached->m_id == id) return cached;
    if (id < 0 || id >= m.capacity) return nullptr;
    if (m.table[id]) m.lastFound = id;
    return m.table[id];
}

CCamera* CCameraManager::GetActiveCamera() { return M().active; }
// An id that finds no camera, -1 included, leaves no camera active.
void CCameraManager::SetActiveCamera(int32_t id) { M().active = GetCamera(id); }

// Everything in the manager that points at the camera is cleared before the delete, since
// GetCamera and the room code read those pointers without further checks. An unknown id does
// nothing.
void CCameraManager::DestroyCamera(int32_t id) {
    CCamera* camera = GetCamera(id);
    if (!camera) return;
    Manager& m = M();
    if (m.active == camera) m.active = nullptr;
    if (m.scratch == camera) m.scratch = nullptr;
    Surface_ForgetCamera(id);
    // The slot is emptied but the table keeps its size, so callers may destroy cameras while
    // looping over it by index.
    m.table[id] = nullptr;
    if (m.lastFound == id) m.lastFound = -1;
    for (CCamera*& cached : m.cache)
        if (cached == camera) cached = nullptr;
    delete camera;
    RefreshCache();
}

// Made on first demand as an ordinary camera in the table, so it takes up an id and is counted by
// Count. DestroyCamera and Clear reset the pointer, after which the next call makes a new one.
CCamera* CCameraManager::GetScratchCamera() {
    Manager& m = M();
    if (!m.scratch) m.scratch = CreateCamera();
    return m.scratch;
}

CCamera* CCameraManager::CreateFromRoomView(const CRoomView* view) {
    CCamera* camera = CreateCamera();
    camera->m_viewX = view->viewX;
    camera->m_viewY = view->viewY;
    camera->m_viewWidth = view->viewWidth;
    camera->m_viewHeight = view->viewHeight;
    camera->m_speedX = static_cast<float>(view->speedH);
    camera->m_speedY = static_cast<float>(view->speedV);
    camera->m_borderX = static_cast<float>(view->borderH);
    camera->m_borderY = static_cast<float>(view->borderV);
    camera->m_viewAngle = 0.0f;
    camera->m_targetInstance = view->objectFollowed;
    // Build2D wants the centre, while the view stores its top left corner: a 640 by 480 view at
    // (0, 0) is built around (320, 240).
    camera->Build2D(camera->m_viewX + camera->m_viewWidth / 2.0f, camera->m_viewY + camera->m_viewHeight / 2.0f);
    return camera;
}

CCamera* CCameraManager::CloneCamera(int32_t id) {
    const CCamera* source = GetCamera(id);
    if (!source) return nullptr;
    // The source pointer stays good here even if CreateCamera grows the table, because growth
    // moves the pointers and not the cameras.
    CCamera* camera = CreateCamera();
    camera->m_viewX = source->m_viewX;
    camera->m_viewY = source->m_viewY;
    camera->m_viewWidth = source->m_viewWidth;
    camera->m_viewHeight = source->m_viewHeight;
    camera->m_speedX = source->m_speedX;
    camera->m_speedY = source->m_speedY;
    camera->m_borderX = source->m_borderX;
    camera->m_borderY = source->m_borderY;
    camera->m_viewAngle = source->m_viewAngle;
    camera->m_targetInstance = source->m_targetInstance;
    camera->SetBeginScript(source->m_beginScript);
    camera->SetEndScript(source->m_endScript);
    camera->SetUpdateScript(source->m_updateScript);
    camera->SetViewMat(source->m_view);
    camera->SetProjMat(source->m_proj);
    // Copied after the matrix setters, so the clone ends with the source's flag whatever they did
    // to its own.
    camera->m_dirty = source->m_dirty;
    // Marks the clone for removal by RoomCleanup, unless m_keep was carried over from the source.
    camera->m_roomClone = 1;
    camera->m_keep = source->m_keep;
    return camera;
}

// Takes ownership of the camera and overwrites its m_id with the slot it lands in, so id and index
// agree. An occupied slot is freed through DestroyCamera first, which also clears pointers to the
// old camera.
void CCameraManager::InsertCamera(CCamera* camera, int32_t id) {
    Manager& m = M();
    if (id < 0) {
        const int32_t slot = m.FreeSlot();
        camera->m_id = slot;
        m.table[slot] = camera;
        m.lastFound = slot;
        return;
    }
    // Sparse ids are allowed: with capacity 4, id 10 grows the table to max(8, 26) = 26 and leaves
    // the skipped slots free.
    if (id >= m.capacity) m.Grow(std::max(m.capacity * 2, id + 16));
    if (m.table[id]) DestroyCamera(id);
    camera->m_id = id;
    m.table[id] = camera;
    m.lastFound = id;
}

// Rebuilds the entries from ids, so it must follow a change to the table or to the views' camera
// ids for the cache to show it. Without a current room the eight view entries keep what they had;
// the default entry is renewed either way.
void CCameraManager::RefreshCache() {
    Manager& m = M();
    m.cache[0] = nullptr;
    if (g_DefaultCameraId >= 0 && g_DefaultCameraId < m.capacity) m.cache[0] = m.table[g_DefaultCameraId];
    if (!Run_Room) return;
    for (int32_t v = 0; v < 8; ++v) {
        m.cache[v + 1] = nullptr;
        const CRoomView* view = Run_Room->m_Views[v];
        if (view && view->cameraId >= 0 && view->cameraId < m.capacity) m.cache[v + 1] = m.table[view->cameraId];
    }
}

void CCameraManager::RoomInit() {
    Manager& m = M();
    // Made once and kept until room end; a second call finds it and only refreshes the cache. When
    // the object data is not there, scripts get no instance and GetScriptInstance returns null.
    if (!m.scriptInstance && Object_Data(InternalObjectIndex)) {
        m.scriptInstance = new CInstance(-1, InternalObjectIndex, false, 0.0f, 0.0f);
        // The manager's pointer alone would not keep the instance alive, so it is registered as a
        // root; DestroyScriptInstance releases it.
        GC_AddRoot(m.scriptInstance);
    }
    RefreshCache();
}

void CCameraManager::RoomCleanup() {
    Manager& m = M();
    DestroyScriptInstance();
    // Reserved slots are skipped whatever their flags. Cameras that are no clones, or clones
    // marked to be kept, survive into the next room.
    for (int32_t i = m.reserved; i < m.capacity; ++i)
        if (m.table[i] && m.table[i]->m_roomClone && !m.table[i]->m_keep) DestroyCamera(i);
    // DestroyCamera refreshes the cache while Run_Room may still be set, so the entries have to be
    // emptied after the loop.
    for (CCamera*& cached : m.cache) cached = nullptr;
}

// Deletes directly instead of through DestroyCamera, as all the shared pointers are reset together
// below. The table keeps its capacity with every slot free.
void CCameraManager::Clear() {
    Manager& m = M();
    for (int32_t i = 0; i < m.capacity; ++i) {
        if (!m.table[i]) continue;
        Surface_ForgetCamera(i);
        delete m.table[i];
        m.table[i] = nullptr;
    }
    for (CCamera*& cached : m.cache) cached = nullptr;
    Camera_ResetRectangleCache();
    m.active = nullptr;
    // The instance belongs to the game that is going away.
    m.scriptInstance = nullptr;
    m.scratch = nullptr;
    m.lastFound = -1;
    m.reserved = 0;
    g_DefaultCameraId = -1;
}

// A negative count is taken as 0. The table itself is not grown here; FreeSlot does that when a
// camera is next made.
void CCameraManager::SetReservedCount(int32_t count) { M().reserved = count < 0 ? 0 : count; }
int32_t CCameraManager::GetReservedCount() { return M().reserved; }
int32_t CCameraManager::GetLastFoundSlot() { return M().lastFound; }
int32_t CCameraManager::Capacity() { return M().capacity; }
CInstance* CCameraManager::GetScriptInstance() { return M().scriptInstance; }

int32_t CCameraManager::Count() {
    Manager& m = M();
    int32_t n = 0;
    for (int32_t i = 0; i < m.capacity; ++i) n += m.table[i] != nullptr;
    return n;
}

// ---------------------------------------------------------------------------
// Saved games

bool CCameraManager::Serialise(IBuffer* buffer) {
    // Writes the capacity, then for each slot a marker of 0 or 1, with the camera's record after a
    // 1. A table of four slots with one camera gives the number 4, four markers and one record.
    Manager& m = M();
    RValue v;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    v.val = m.capacity;
    bool ok = buffer->Write(BUFFER_S32, &v) == 0;
    for (int32_t i = 0; i < m.capacity; ++i) {
        v.val = m.table[i] ? 1.0 : 0.0;
        // The write stands before && ok so that it still runs after an earlier failure; ok then
        // stays false to the end.
        ok = buffer->Write(BUFFER_S32, &v) == 0 && ok;
        if (m.table[i]) ok = m.table[i]->Serialise(buffer) && ok;
    }
    return ok;
}

namespace {
// A camera record: s32 id, 105 f32, five s32; with the slot marker, at least
// 4 bytes a value (alignment may only add to that).
constexpr int32_t kRecordValues = 1 + 6 * 16 + 9 + 1 + 3 + 2;

bool ReadS32(IBuffer* buffer, int32_t* out) {
    RValue v;
    RValue_SetUndefined(&v);
    // Success needs both a clean read and an int32 result; out is left alone otherwise.
    if (buffer->Read(BUFFER_S32, &v) != 0 || KindOf(v) != KIND_INT32) return false;
    *out = v.v32;
    return true;
}
}  // namespace

bool CCameraManager::Deserialise(IBuffer* buffer) {
    std::vector<CCamera*> cameras;
    if (!ReadSaved(buffer, &cameras)) return false;
    // Reached only with a complete block, so a damaged save leaves the current cameras in place.
    ApplySaved(&cameras);
    return true;
}

bool CCameraManager::ReadSaved(IBuffer* buffer, std::vector<CCamera*>* cameras) {
    cameras->clear();
    // Each failing path puts the position back here, so the caller can treat the buffer as unread.
    const int32_t start = buffer->m_Position;
    int32_t capacityRead = 0;
    if (!ReadS32(buffer, &capacityRead)) {
        buffer->m_Position = start;
        return false;
    }
    const int64_t capacity = capacityRead;
    // Each slot takes at least a 4-byte marker: a count the bytes cannot hold
    // is damage.
    const int64_t left = static_cast<int64_t>(buffer->m_Size) - buffer->m_Position;
    if (capacity < 0 || capacity > left / 4) {
        buffer->m_Position = start;
        return false;
    }
    std::vector<CCamera*> read;
    bool ok = true;
    for (int64_t i = 0; i < capacity && ok; ++i) {
        int32_t marker = 0;
        if (!ReadS32(buffer, &marker) || (marker != 0 && marker != 1)) {
            ok = false;
            break;
        }
        if (marker == 0) continue;
        if (static_cast<int64_t>(buffer->m_Size) - buffer->m_Position < kRecordValues * 4) {
            ok = false;
            break;
        }
        auto* camera = new CCamera();
        // The id comes from the record and not from the slot being read, so it is checked against
        // the saved capacity before InsertCamera uses it as an index.
        if (!camera->Deserialise(buffer) || camera->m_id < 0 || camera->m_id >= capacity) {
            delete camera;
            ok = false;
            break;
        }
        // Two records with one id would make InsertCamera destroy the first while placing the
        // second. The duplicate is still added to the list so that the cleanup below frees it with
        // the rest.
        for (const CCamera* other : read)
            if (other->m_id == camera->m_id) ok = false;
        read.push_back(camera);
    }
    if (!ok) {
        for (CCamera* camera : read) delete camera;
        buffer->m_Position = start;
        return false;
    }
    *cameras = std::move(read);
    return true;
}

// Takes ownership of the cameras in the vector; their ids must be distinct and not negative, as
// ReadSaved ensures. The default id is left unchanged, so a loaded camera with that id becomes the
// default camera.
void CCameraManager::ApplySaved(std::vector<CCamera*>* cameras) {
    Manager& m = M();
    for (int32_t i = 0; i < m.capacity; ++i)
        if (m.table[i]) DestroyCamera(i);
    m.active = nullptr;
    m.scratch = nullptr;
    for (CCamera* camera : *cameras) InsertCamera(camera, camera->m_id);
    cameras->clear();
    RefreshCache();
}

// ---------------------------------------------------------------------------
// Default camera and rectangles

void DefaultCamera_Create() { g_DefaultCameraId = CCameraManager::CreateCamera()->m_id; }

// Never null: when the default id is -1 or its camera is gone, the scratch camera is made if need
// be.
CCamera* Camera_GetDefaultOrScratch() {
    CCamera* camera = CCameraManager::GetCamera(g_DefaultCameraId);
    return camera ? camera : CCameraManager::GetScratchCamera();
}

// Clearing the stamps is enough, since a record with stamp 0 is neither matched nor kept from
// reuse; the cameras stay allocated.
void Camera_ResetRectangleCache() {
    for (RectangleRecord& r : s_rectangles) r.stamp = 0;
}

namespace {
// The pool's records are cameras of their own, outside the table.
struct RectanglePool {
    RectanglePool() {
        for (RectangleRecord& r : s_rectangles) r.camera = new CCamera();
    }
    ~RectanglePool() {
        for (RectangleRecord& r : s_rectangles) {
            delete r.camera;
            r.camera = nullptr;
        }
    }
};
void SetViewRectangle(CCamera* k, float x, float y, float w, float h, float angle) {
    k->m_viewX = x;
    k->m_viewY = y;
    k->m_viewWidth = w;
    k->m_viewHeight = h;
    k->m_viewAngle = angle;
}
void EnsurePool() {
    static RectanglePool pool;
    for (RectangleRecord& r : s_rectangles)
        if (!r.camera) r.camera = new CCamera();
}
}  // namespace

// For a 2-D camera a record that matches in all five values supplies the matrices; otherwise they
// are built and stored for next time. Either way the camera ends up applied. A null camera is
// ignored.
void Camera_SetToRectangle(CCamera* k, float x, float y, float w, float h, float angle) {
    if (!k) return;
    if (k->Is2D()) {
        EnsurePool();
        for (RectangleRecord& r : s_rectangles) {
            const CCamera& c = *r.camera;
            // The stamp is tested first because an unused record's zero rectangle could otherwise
            // match a request for zeros.
            if (r.stamp != 0 && Near(c.m_viewX, x) && Near(c.m_viewY, y) && Near(c.m_viewWidth, w) &&
                Near(c.m_viewHeight, h) && Near(c.m_viewAngle, angle)) {
                // Renewing the stamp keeps a rectangle in use from becoming the oldest record, the
                // one replaced when the cache is full.
                r.stamp = g_CameraFrameStamp;
                // The camera also takes the record's rectangle values, which may differ from the
                // arguments by up to the epsilon.
                k->CopyTransforms(c);
                k->m_dirty = 0;
                k->ApplyMatrices();
                return;
            }
        }
        // The fields go in first because Build2D is given just the centre and reads the size and
        // angle from the camera.
        SetViewRectangle(k, x, y, w, h, angle);
        k->Build2D(x + w / 2.0f, y + h / 2.0f);
        k->ApplyMatrices();
        RectangleRecord* slot = nullptr;
        for (RectangleRecord& r : s_rectangles)
            if (r.stamp == 0) {
                slot = &r;
                break;
            }
        if (!slot) {
            // With no empty record the lowest stamp is replaced. On equal stamps the earliest
            // record goes, as the comparison is strict.
            slot = &s_rectangles[0];
            for (RectangleRecord& r : s_rectangles)
                if (r.stamp < slot->stamp) slot = &r;
        }
        slot->camera->CopyTransforms(*k);
        slot->stamp = g_CameraFrameStamp;
        return;
    }
    // A perspective camera keeps its own view rectangle: only its matrices
    // and the renderer's view area follow the given one.
    k->BuildPerspectiveFor(x, y, w, h, angle);
    k->ApplyMatrices();
    // Set here by hand because the camera's own rectangle fields were not changed.
    g_ViewRect = {x, y, w, h, angle};
}

CCamera* Camera_SetDefaultToRectangle(float x, float y, float w, float h, float angle) {
    // Read before SetActiveCamera replaces it, so the caller can put it back; it may be null.
    CCamera* before = CCameraManager::GetActiveCamera();
    CCamera* camera = Camera_GetDefaultOrScratch();
    Camera_SetToRectangle(camera, x, y, w, h, angle);
    CCameraManager::SetActiveCamera(camera->m_id);
    return before;
}

// The loader's entry points.
#include "Room/Room_Load.h"

void Camera_ResetAll() { CCameraManager::Clear(); }

int32_t Camera_CreateDefault() {
    DefaultCamera_Create();
    return g_DefaultCameraId;
}
