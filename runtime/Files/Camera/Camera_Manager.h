// Cameras and the camera manager: one table of cameras addressed by id. A
// camera holds a view rectangle with an angle, the view and projection
// matrices built from it (or set by scripts) with their products and
// inverses, a target to follow and three script hooks. The rooms' view
// definitions make cameras when the game data loads; a live room clones the
// cameras its views use and room end removes the clones.
#pragma once
#include "Base/Code_Value.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

#include <cstdint>
#include <vector>

struct CRoomView;
class CInstance;
class CObjectBase;
class IBuffer;

class CCamera {
public:
    CCamera();
    ~CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    // Both matrices from the view rectangle and angle around a centre, then
    // the products and inverses; clears the dirty flag.
    void Build2D(float cx, float cy);
    void BuildPerspective(float cx, float cy);
    // The perspective pair for a given rectangle and angle; the view
    // rectangle fields are left as they are.
    void BuildPerspectiveFor(float x, float y, float w, float h, float angle);
    // Keeps the kind: perspective when the projection has a perspective term.
    void Rebuild();
    // Makes the camera current for drawing (the projection with the target's
    // Y flip).
    void ApplyMatrices();
    // The projection exactly as ApplyMatrices sends it.
    Matrix GetProjectionForGPU() const;

    void SetViewMat(const Matrix& m);
    void SetProjMat(const Matrix& m);
    // View rectangle, angle and all six matrices (camera_copy_transforms and
    // the rectangle cache).
    void CopyTransforms(const CCamera& source);

    // Checks and stores a hook value; raises "%s :: invalid script reference"
    // with the built-in's name for a value that names no script.
    void SetBeginScript(const RValue& value, const char* name = "camera_set_begin_script");
    void SetEndScript(const RValue& value, const char* name = "camera_set_end_script");
    void SetUpdateScript(const RValue& value, const char* name = "camera_set_update_script");
    // Run a hook; true when it counted as run.
    bool RunBeginScript();
    bool RunEndScript();
    // The update hook, else target following, then a rebuild when dirty.
    void Update();

    bool Is2D() const { return m_is2D != 0; }
    bool IsDirty() const { return m_dirty != 0; }
    int32_t GetID() const { return m_id; }

    // The saved-game record; false when a write did not fit.
    bool Serialise(IBuffer* buffer) const;
    // False when the record is cut short (the camera may be half read).
    bool Deserialise(IBuffer* buffer);

    CObjectBase* m_pScriptRoot = nullptr;
    Matrix m_proj, m_view, m_viewProj, m_invProj, m_invView, m_invViewProj;
    float m_viewX = 0.0f, m_viewY = 0.0f, m_viewWidth = 0.0f, m_viewHeight = 0.0f;
    float m_speedX = 0.0f, m_speedY = 0.0f;
    float m_borderX = 0.0f, m_borderY = 0.0f;
    float m_viewAngle = 0.0f;
    int32_t m_targetInstance = -1;
    int32_t m_id = -1;
    RValue m_beginScript;
    RValue m_endScript;
    RValue m_updateScript;
    uint8_t m_is2D = 1;
    uint8_t m_dirty = 0;
    uint8_t m_roomClone = 0;
    uint8_t m_keep = 0;

private:
    void StoreScript(RValue* field, const RValue& value, const char* name, const char* slotName);
    bool RunScript(const RValue& hook);
    void UpdateProducts();
    void BuildPerspective(float cx, float cy, float w, float h, float angle);
};

class CCameraManager {
public:
    static CCamera* CreateCamera();
    static CCamera* GetCamera(int32_t id);
    static CCamera* GetActiveCamera();
    static void SetActiveCamera(int32_t id);
    static void DestroyCamera(int32_t id);
    static CCamera* GetScratchCamera();
    static CCamera* CreateFromRoomView(const CRoomView* view);
    static CCamera* CloneCamera(int32_t id);
    // Places a camera at an id (-1: as CreateCamera), destroying one there.
    static void InsertCamera(CCamera* camera, int32_t id);
    static void RefreshCache();
    // Destroys every camera and forgets the active, scratch and script
    // instance.
    static void Clear();
    // Destroys the room clones at or after the reserved count (room end) and
    // the camera-script instance.
    static void RoomCleanup();
    // Makes the camera-script instance and refreshes the cache (room start).
    static void RoomInit();
    // Slots below the reserved count belong to the rooms' view cameras.
    static void SetReservedCount(int32_t count);
    static int32_t GetReservedCount();
    static int32_t GetLastFoundSlot();
    static int32_t Count();
    static int32_t Capacity();
    // The dummy instance camera (and layer method) scripts run on.
    static CInstance* GetScriptInstance();

    // False when a write did not fit.
    static bool Serialise(IBuffer* buffer);
    // Reads and checks the whole block before anything changes: false,
    // keeping the current cameras, for a damaged block.
    static bool Deserialise(IBuffer* buffer);
    // The two halves of Deserialise: the block read into new cameras (none
    // kept and the position put back when damaged), then the cameras
    // replaced by them (the vector is emptied).
    static bool ReadSaved(IBuffer* buffer, std::vector<CCamera*>* cameras);
    static void ApplySaved(std::vector<CCamera*>* cameras);
};

// The id of the default camera, -1 when none.
extern int32_t g_DefaultCameraId;
// Makes the default camera at data load.
void DefaultCamera_Create();
// The default camera, else the scratch camera.
CCamera* Camera_GetDefaultOrScratch();

// Shows a rectangle through a camera and applies it; 2-D cameras take their
// matrices from a cache of 16 recently set rectangles.
void Camera_SetToRectangle(CCamera* camera, float x, float y, float width, float height, float angle);
// The default (or scratch) camera set to the rectangle and made active;
// returns the camera active before.
CCamera* Camera_SetDefaultToRectangle(float x, float y, float width, float height, float angle);
// Empties the rectangle cache (tests; a new game).
void Camera_ResetRectangleCache();
// The frame stamp the rectangle cache ages its records by.
extern int32_t g_CameraFrameStamp;

// The camera and view built-ins.
void Camera_InitFunctions();
