// The objects the instance and frame benchmarks share: o_Mover (index 0),
// whose compiled Step event is x += hspeed, and o_Plain (index 1) with no
// events, written by the packing tool and read back by the object loader.
#pragma once
#include "Code/VM_ExecGC.h"
#include "Code/ZK_Kit.h"
#include "Instance/Instance_Main.h"
#include "MainThread.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Pack_Game.h"
#include "Room/Room_Types.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormCompiled.h"
#include "Variable/Variable_BuiltIn.h"
#include "Base/Runner_FormLayout.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

ZK_DECLARE_EVENT(o_Mover, Step, 0);

namespace bench {

constexpr int32_t kMover = 0;
constexpr int32_t kPlain = 1;

// Writes the two objects into `image` (kept: the loader points into it) and
// loads them; aborts when either step fails.
inline void LoadMoverObjects(std::vector<uint8_t>* image) {
    Pack::Game game;
    Pack::Object mover;
    mover.name = "o_Mover";
    mover.events = {Pack::ObjectEvent{EVENT_STEP, 0, zkc_Object_o_Mover_Step_0_code.CodeIndex(), true}};
    Pack::Object plain;
    plain.name = "o_Plain";
    game.objects = {mover, plain};
    std::string error;
    if (!Pack::WriteGameFile(game, image, &error) || !LoadGameHeader(image->data(), static_cast<uint32_t>(image->size())))
        std::abort();
    uint32_t at = 8;
    for (;;) {
        uint32_t tag, size;
        std::memcpy(&tag, &(*image)[at], 4);
        std::memcpy(&size, &(*image)[at + 4], 4);
        if (tag == FormLayout::Tag::OBJT) {
            Object_Init();
            if (!Object_Load(image->data() + at + 8, size, image->data())) std::abort();
            return;
        }
        at += 8 + size;
    }
}

// The compiled game bound as the loader binds it, the two objects loaded, a
// current room and a frame driver that does not wait. The collector's step is
// left out: instances made directly are not known to it as roots.
struct MoverWorld {
    CompiledGameDescriptor descriptor{};
    std::vector<uint8_t> image;
    CRoom room;

    MoverWorld() {
        Thread_MarkMainThread();
        Variable_BuiltIn_Init();
        CompiledGame_Describe(&descriptor);
        g_pCompiledGame = &descriptor;
        for (int32_t i = 0; CompiledVariable* v = descriptor.m_variables[i]; ++i) v->m_slot = Variable_BuiltIn_Find(v->m_name);
        LoadMoverObjects(&image);
        ObjectLists();
        Run_Room = &room;
        NewRoom = -1;
        FrameClock_SetFPS(60);
        Run_ResetFrameTiming();
        g_FrameTiming.waitEnabled = false;
        GameRunning = true;
        g_GCCollect.m_automatic = false;
    }

    // An instance of the object entered into the room, moving right.
    CInstance* Add(int32_t object, float x) {
        auto* instance = new CInstance(Instance_NextId++, object, true, x, 0.0f);
        instance->i_hspeed = 1.5f;
        room.AddExistingInstance(instance);
        return instance;
    }
};

}  // namespace bench
