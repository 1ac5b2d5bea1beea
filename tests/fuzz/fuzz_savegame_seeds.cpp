// Writes the saved-game fuzz target's seed corpus: saves of its running game
// as the game starts, with state on every part a save holds, with a room
// change pending and after the change.
#include "FuzzSaveWorld.h"
#include "FuzzSupport.h"

#include "Camera/Camera_Manager.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Lookup.h"
#include "IO/IO_VirtualKeys.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"
#include "Run/Run_PlatformReport.h"
#include "Runner/Runner_Form.h"

int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "saved-game", &status);
    if (dir.empty()) return status;
    Runner_InstallPlatformReporting();
    fuzz::QuietRuntime();
    if (!fuzz::SaveWorld_Start()) return 1;
    bool ok = fuzz::WriteSeed(dir, "start", fuzz::SaveWorld_Save());

    if (CInstance* a = Instance_FindById(100001)) {
        a->SetPosition(21.5f, -8.0f);
        a->SetAlarm(3, 9);
    }
    RValue_InitString(g_pGlobal->GetOwnVar(2), "global text");
    g_RunState.score = 1234;
    g_RunState.health = 55.5;
    VirtualKey_Add(1, 2, 30, 40, 65);
    if (CCamera* camera = CCameraManager::GetCamera(Run_Room->m_Views[0]->cameraId)) camera->m_viewX = 33.0f;
    ok = fuzz::WriteSeed(dir, "state", fuzz::SaveWorld_Save()) && ok;

    NewRoom = 1;
    ok = fuzz::WriteSeed(dir, "pending", fuzz::SaveWorld_Save()) && ok;
    Run_RoomSwitch();
    if (CInstance* b = Instance_FindById(100012)) {
        b->SetDeactivated(true);
        Run_Room->ApplyActivationChanges();
    }
    ok = fuzz::WriteSeed(dir, "second-room", fuzz::SaveWorld_Save()) && ok;
    fuzz::SaveWorld_End();
    return ok ? 0 : 1;
}
