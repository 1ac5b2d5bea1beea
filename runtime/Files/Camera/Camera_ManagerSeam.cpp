// Stands in for the camera manager until cameras are built: a table of
// cameras that hold each view's rectangle, speeds, borders and target.
#include "Camera/Camera_Manager.h"

#include "Room/Room_Class.h"

#include <cstddef>
#include <vector>

// Keeps cameras in a vector indexed by id, with the reserved count and the last created slot as
// file-level state beside it. Creation fills the first free slot at or after the reserved count,
// destruction nulls a slot, and Clear empties the vector and resets the counters. Room end removes
// clones by their flags. Cameras here carry plain values: no matrices are built and no active
// camera is tracked.
int32_t g_DefaultCameraId = -1;

namespace {
// Frees every camera at program exit.
struct CameraTable {
    std::vector<CCamera*> m_cameras;
    ~CameraTable() {
        for (CCamera* camera : m_cameras) delete camera;
    }
};
std::vector<CCamera*>& Table() {
    // Built on first use, so a call made during static initialisation of another unit still finds
    // a table.
    static CameraTable table;
    return table.m_cameras;
}
int32_t s_reserved = 0;
int32_t s_lastFound = -1;
}  // namespace

CCamera* CCameraManager::CreateCamera() {
    std::vector<CCamera*>& table = Table();
    // Slots below the reserved count are passed over even when empty. With three reserved and an
    // empty table the camera gets id 3, and the resize leaves slots 0 to 2 null.
    size_t slot = static_cast<size_t>(s_reserved);
    while (slot < table.size() && table[slot] != nullptr) ++slot;
    if (slot >= table.size()) table.resize(slot + 1, nullptr);
    auto* camera = new CCamera();
    camera->m_id = static_cast<int32_t>(slot);
    table[slot] = camera;
    s_lastFound = camera->m_id;
    return camera;
}

CCamera* CCameraManager::GetCamera(int32_t id) {
    const std::vector<CCamera*>& table = Table();
    // The sign is tested before the cast, which would turn a negative id into a huge index.
    if (id < 0 || static_cast<size_t>(id) >= table.size()) return nullptr;
    return table[static_cast<size_t>(id)];
}

void CCameraManager::DestroyCamera(int32_t id) {
    CCamera* camera = GetCamera(id);
    if (!camera) return;
    // The slot is nulled and the vector keeps its length, so RoomCleanup can call this while it
    // walks the table.
    Table()[static_cast<size_t>(id)] = nullptr;
    if (s_lastFound == id) s_lastFound = -1;
    delete camera;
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
    camera->m_targetInstance = view->objectFollowed;
    return camera;
}

CCamera* CCameraManager::CloneCamera(int32_t id) {
    const CCamera* source = GetCamera(id);
    if (!source) return nullptr;
    CCamera* camera = CreateCamera();
    const int32_t newId = camera->m_id;
    *camera = *source;
    camera->m_id = newId;
    // The flag is what makes RoomCleanup destroy this camera at room end.
    camera->m_roomClone = 1;
    return camera;
}

// Deleting a null slot is harmless, so free slots need no test. The reserved count returns to 0,
// and the next camera gets id 0.
void CCameraManager::Clear() {
    for (CCamera*& camera : Table()) {
        delete camera;
        camera = nullptr;
    }
    Table().clear();
    s_reserved = 0;
    s_lastFound = -1;
    g_DefaultCameraId = -1;
}

void CCameraManager::RoomCleanup() {
    std::vector<CCamera*>& table = Table();
    for (size_t i = static_cast<size_t>(s_reserved); i < table.size(); ++i)
        if (table[i] && table[i]->m_roomClone && !table[i]->m_keep) DestroyCamera(static_cast<int32_t>(i));
}

// Nothing to prepare until views are drawn.
void CCameraManager::RoomInit() {}

void CCameraManager::SetReservedCount(int32_t count) { s_reserved = count < 0 ? 0 : count; }
int32_t CCameraManager::GetReservedCount() { return s_reserved; }
int32_t CCameraManager::GetLastFoundSlot() { return s_lastFound; }

int32_t CCameraManager::Count() {
    int32_t n = 0;
    // Adds 1 for a filled slot and 0 for a null one, so the vector's length does not matter.
    for (CCamera* camera : Table()) n += camera != nullptr;
    return n;
}

void DefaultCamera_Create() { g_DefaultCameraId = CCameraManager::CreateCamera()->m_id; }

#include "Room/Room_Load.h"

void Camera_ResetAll() { CCameraManager::Clear(); }

int32_t Camera_CreateDefault() {
    DefaultCamera_Create();
    return g_DefaultCameraId;
}
