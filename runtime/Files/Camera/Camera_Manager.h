// Cameras and the camera manager: one table of cameras addressed by id. The
// rooms' view definitions make cameras when the game data loads; a live room
// clones the cameras its views use.
#pragma once
#include <cstdint>

struct CRoomView;

class CCamera {
public:
    float m_viewX = 0.0f, m_viewY = 0.0f, m_viewWidth = 0.0f, m_viewHeight = 0.0f;
    float m_speedX = 0.0f, m_speedY = 0.0f;
    float m_borderX = 0.0f, m_borderY = 0.0f;
    float m_viewAngle = 0.0f;
    int32_t m_targetInstance = -1;
    int32_t m_id = -1;
    uint8_t m_roomClone = 0;
    uint8_t m_keep = 0;
};

class CCameraManager {
public:
    static CCamera* CreateCamera();
    static CCamera* GetCamera(int32_t id);
    static void DestroyCamera(int32_t id);
    static CCamera* CreateFromRoomView(const CRoomView* view);
    static CCamera* CloneCamera(int32_t id);
    // Destroys every camera and forgets the reserved count.
    static void Clear();
    // Destroys the room clones at or after the reserved count (room end).
    static void RoomCleanup();
    // The current room's cameras are made ready (room start).
    static void RoomInit();
    // Slots below the reserved count belong to the rooms' view cameras.
    static void SetReservedCount(int32_t count);
    static int32_t GetReservedCount();
    static int32_t GetLastFoundSlot();
    static int32_t Count();
};

// The id of the default camera, -1 when none.
extern int32_t g_DefaultCameraId;
// Makes the default camera at data load.
void DefaultCamera_Create();

// A room position as window pixels through the camera of the view being drawn.
void View_RoomToWindow(float x, float y, int32_t* windowX, int32_t* windowY);
