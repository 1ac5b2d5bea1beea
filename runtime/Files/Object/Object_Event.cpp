// Event records, event dispatch with its nesting limit and current-event
// state, the room-change filter, time-line moments and the names of events.
#include "Object/Object_Event.h"

#include "Code/Code_MainCodeObject.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Instance/Instance_Types.h"
#include "Object/Object_Class.h"
#include "Object/Object_Layout.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Base/GameFile.h"
#include "Runner/Runner_FormCompiled.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"
#include "Script/Script_Main.h"
#include "TimeLine/TimeLine_Main.h"

#include <cstdio>

// Loads the code of events and runs it for instances, with globals that tell the running code
// which event it is in. The dispatch functions apply the room-change filter and then call
// PerformEvent, which finds the record in the object's completed table and runs it. Small scope
// objects restore the globals on return and on exceptions, so events can nest.
// PerformEventOnInstance reports script exceptions itself; the other dispatchers let them through
// to the caller. Time-line moments use neither the table nor the filter. The name functions reuse
// static buffers, so a returned text may change with the next call.
int32_t g_EventObject = -1;
int32_t g_EventType = 0;
int32_t g_EventNumber = 0;
// The number of PerformEvent calls now running inside one another. Time-line moments do not add to
// it, but events performed from their code do.
int32_t g_EventDepth = 0;
uint8_t g_ArgumentRelative = 0;

// ---------------------------------------------------------------------------
// Event records

CEvent::~CEvent() {
    // Bytecode that lay in the game data image belongs to the image, which
    // may be gone by now.
    if (m_pCode && m_codeInImage && m_pCode->m_pBytecode) m_pCode->m_pBytecode->m_bytecode = nullptr;
    delete m_pCode;
}

// Only the first action of the list is used. An empty list, a zero action offset and code index -1
// all succeed and leave the event without code; such an event still occupies its key in the table.
bool CEvent::LoadFromActions(uint32_t actionListOffset) {
    using namespace FormLayout;
    if (!GameFile_CheckRange(actionListOffset, kListCountSize, "event action list")) return false;
    const uint32_t count = FormView::U32(g_pGameFileBase + actionListOffset);
    if (count == 0) return true;
    if (!GameFile_CheckRange(uint64_t{actionListOffset} + kListCountSize, kListEntrySize, "event action list"))
        return false;
    const uint32_t action = FormView::U32(g_pGameFileBase + actionListOffset + kListCountSize);
    if (action == 0) return true;
    if (!GameFile_CheckRange(action, Objt::ActionRecordSize, "event action")) return false;
    const int32_t codeIndex = FormView::I32(g_pGameFileBase + action + Objt::ActionCodeIndex);
    if (codeIndex == -1) return true;
    // -1 was accepted above as no code, so any other negative index counts as damage.
    if (codeIndex < 0) {
        GameFile_Error("Event action names code index %d", codeIndex);
        return false;
    }
    m_pCode = new CCode(codeIndex, false);
    // Settled now, while the image is loaded, because the destructor may run after the image has
    // gone.
    m_codeInImage = m_pCode->m_pBytecode && GameData_Contains(m_pCode->m_pBytecode->m_bytecode);
    return true;
}

// The result of the code is thrown away, but it must be released on both ways out, as the code may
// have stored a value that holds memory.
void CEvent::Run(CInstance* self, CInstance* other) {
    if (!m_pCode) return;
    RValue scratch;
    RValue_SetUndefined(&scratch);
    try {
        Code_Execute(self, other, m_pCode, &scratch, 0);
    } catch (...) {
        RValue_Free(&scratch);
        throw;
    }
    RValue_Free(&scratch);
}

// ---------------------------------------------------------------------------
// Dispatch

namespace {

// Puts the current-event state back when the event ends, also when a script
// exception leaves it (a script may catch it and go on).
struct EventStateScope {
    // The members copy the globals when the scope is constructed, so it has to be declared before
    // the globals are given their new values.
    int32_t object = g_EventObject;
    int32_t type = g_EventType;
    int32_t number = g_EventNumber;
    ~EventStateScope() {
        g_EventObject = object;
        g_EventType = type;
        g_EventNumber = number;
    }
};

// Tied to a scope so that the count also drops on the early return at the depth limit and when an
// exception passes.
struct DepthScope {
    DepthScope() { ++g_EventDepth; }
    ~DepthScope() { --g_EventDepth; }
};

// An event starts with the relative setting off, and the code that triggered it gets its own
// setting back afterwards.
struct ArgumentRelativeScope {
    uint8_t saved = g_ArgumentRelative;
    ArgumentRelativeScope() { g_ArgumentRelative = 0; }
    ~ArgumentRelativeScope() { g_ArgumentRelative = saved; }
};

inline bool IsInstance(const CInstance* self) { return ObjectBase_GetObjectKind(self) == OBJECT_KIND_INSTANCE; }

// Event types that still run on persistent instances or in a persistent
// room while a room change is pending: create, destroy, alarm, other, pre-create.
inline bool RunsDuringRoomChange(int32_t type) { return type >= 0 && type <= 14 && ((0x4087 >> type) & 1); }

// The room-change filter for one instance; false drops the event.
bool PassesFilter(CInstance* self, int32_t type) {
    // Clean-up events ignore a pending room change and are dropped only once g_EvaluationFailed is
    // set.
    if (type == EVENT_CLEANUP) return !g_EvaluationFailed;
    if (NewRoom == -1) return true;
    // The kind is tested before the flags are read, because PerformEventOfObject can pass
    // something that is not an instance. Run_Room is read without a test, so callers check it
    // first.
    const bool persistent = (IsInstance(self) && (self->m_Instflags & INSTANCE_PERSISTENT)) || Run_Room->m_persistent;
    // The mask has one bit for each type. An alarm (2) gives 0x4087 >> 2 = 0x1021, whose low bit
    // is set, so it runs; a step (3) gives 0x810 and is dropped.
    return persistent && RunsDuringRoomChange(type);
}

// The check for something that is not an instance; false when the error
// report returned (errors silenced).
bool CheckInstance(CInstance* self) {
    if (IsInstance(self)) return true;
    RuntimeError_Printf("Attempt to dispatch event on non-instance object");
    return false;
}

}  // namespace

// Applies no filter and makes no check of self. The object index is passed separately, so an
// instance can run the event of an object other than its own. An unknown object or a missing event
// returns quietly.
void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    CGameObject* object = Object_Data(objectIndex);
    if (!object) return;
    CEvent* event = object->GetEvent(type, subtype);
    if (!event) return;
    DepthScope depth;
    // The scope above has already counted this call, so EVENT_MAX_DEPTH nested events run and the
    // next one is refused.
    if (g_EventDepth > EVENT_MAX_DEPTH) {
        RuntimeError_Printf("PerformEvent recursion depth failure - check for infinite loops, check objects for "
                            "parenting");
        return;
    }
    EventStateScope state;
    // The owner is the object that defined the event, so for an inherited event this is the
    // ancestor and not objectIndex.
    g_EventObject = event->m_owner;
    g_EventType = type;
    g_EventNumber = subtype;
    if (event->m_pCode) {
        ArgumentRelativeScope relative;
        event->Run(self, other);
    }
}

void PerformEventOfObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    // Only reports: when the report returns, the event goes on for a self that is not an instance,
    // unlike in PerformEventOnInstance.
    CheckInstance(self);
    // The room is tested first because the filter reads its persistent flag.
    if (!Run_Room || !PassesFilter(self, type)) return;
    PerformEvent(self, other, objectIndex, type, subtype);
}

void PerformEventOnInstance(CInstance* self, CInstance* other, int32_t type, int32_t subtype) {
    // Every way of destroying an instance runs these events before marking
    // it, so the sweeps between phases walk again after any of them.
    if (type == EVENT_DESTROY || type == EVENT_CLEANUP) ++g_InstanceDestroyMarks;
    // Comes after the counter, so the mark is made even when no event runs.
    if (!self) return;
    // A struct has no object to take the event from.
    if (!CheckInstance(self)) return;
    if (!Run_Room || !PassesFilter(self, type)) return;
    try {
        PerformEvent(self, other, self->i_objectindex, type, subtype);
    } catch (const QBZKCException& exception) {
        // By now the scopes in PerformEvent have restored the globals. The exception ends here and
        // the caller goes on; exceptions of other types are not caught.
        VM_ReportUnhandledException(exception);
    }
}

// Does nothing at all when a room change is already pending, even for persistent instances. A
// change that begins during the walk is handled by the filter, instance by instance.
void PerformEventOnAll(int32_t type, int32_t subtype) {
    if (NewRoom != -1 || !Run_Room) return;
    CRoom* room = Run_Room;
    for (CInstance* instance = room->m_active.m_pFirst; instance;) {
        // Read before the event runs, since the event may take this instance out of the list.
        CInstance* next = instance->m_pNext;
        // Checked again for each instance because an earlier event may have changed things: once
        // Run_Room is another room, the rest of the old list gets no events.
        if (!(instance->m_Instflags & INSTANCE_SKIP_EVENTS) && CheckInstance(instance) && Run_Room == room &&
            PassesFilter(instance, type))
            PerformEvent(instance, instance, instance->i_objectindex, type, subtype);
        instance = next;
    }
}

// The word returned for a moment is either a script index or a pointer to an event, told apart by
// its lowest bit; zero means nothing to run.
void PerformTimelineEvent(CInstance* self, CInstance* other, int32_t timelineIndex, int32_t momentIndex) {
    // Unlike the instance events, moments have no exception for persistent instances: all are
    // dropped while a room change is pending.
    if (NewRoom != -1) return;
    CTimeline* timeline = Timeline_GetData(timelineIndex);
    if (!timeline) return;
    const uintptr_t word = timeline->GetEvent(momentIndex);
    if (!word) return;
    EventStateScope state;
    // During a moment this global holds a time-line index and not an object index, so code that
    // reads it must look at the type as well.
    g_EventObject = timelineIndex;
    // None of the event types has this value, so EventType answers "<Unknown Event>" for it.
    g_EventType = 100000;
    g_EventNumber = timeline->GetMomentTime(momentIndex);
    // A set low bit marks a script, with its index in the bits above: 7 stands for script 3. An
    // event pointer has the bit clear because of its alignment.
    if (word & 1) {
        RValue scratch;
        RValue_SetUndefined(&scratch);
        try {
            // A script with nothing to run runs nothing.
            Script_Run(static_cast<int32_t>(word >> 1), self, other, 0, &scratch, nullptr);
        } catch (...) {
            RValue_Free(&scratch);
            throw;
        }
        RValue_Free(&scratch);
    } else {
        // The moment's code may clear or delete its own time line: the event
        // object stays alive until it returns.
        auto* event = reinterpret_cast<CEvent*>(word);
        // The destructor pairs each Timeline_MomentBegin with a Timeline_MomentEnd, also when the
        // code leaves by an exception.
        struct Running {
            CEvent* event;
            explicit Running(CEvent* e) : event(e) { Timeline_MomentBegin(e); }
            ~Running() { Timeline_MomentEnd(event); }
        } running(event);
        event->Run(self, other);
    }
}

// ---------------------------------------------------------------------------
// Names

namespace {

// Separate from s_eventName, because EventType formats a key name into that buffer and the source
// and target of snprintf must not overlap.
char s_keyName[64];
char s_eventName[512];

// Indexed directly by the mouse subtype. The "<unknown>" entries fill gaps and keep later names in
// place, such as "Glob Left Button" at 50 and "Mouse Wheel Up" at 60; removing one would shift all
// names after it.
const char* const kMouseNames[62] = {
    "Left Button", "Right Button", "Middle Button", "No Button", "Left Pressed", "Right Pressed", "Middle Pressed",
    "Left Released", "Right Released", "Middle Released", "Mouse Enter", "Mouse Leave", "<unknown>", "<unknown>",
    "<unknown>", "<unknown>", "Joystick 1 Left", "Joystick 1 Right", "Joystick 1 Up", "Joystick 1 Down",
    "<unknown>", "Joystick 1 Button 1", "Joystick 1 Button 2", "Joystick 1 Button 3", "Joystick 1 Button 4",
    "Joystick 1 Button 5", "Joystick 1 Button 6", "Joystick 1 Button 7", "Joystick 1 Button 8", "<unknown>",
    "<unknown>", "Joystick 2 Left", "Joystick 2 Right", "Joystick 2 Up", "Joystick 2 Down", "<unknown>",
    "Joystick 2 Button 1", "Joystick 2 Button 2", "Joystick 2 Button 3", "Joystick 2 Button 4",
    "Joystick 2 Button 5", "Joystick 2 Button 6", "Joystick 2 Button 7", "Joystick 2 Button 8", "<unknown>",
    "<unknown>", "<unknown>", "<unknown>", "<unknown>", "<unknown>", "Glob Left Button", "Glob Right Button",
    "Glob Middle Button", "Glob Left Pressed", "Glob Right Pressed", "Glob Middle Pressed", "Glob Left Released",
    "Glob Right Released", "Glob Middle Released", "<unknown>", "Mouse Wheel Up", "Mouse Wheel Down",
};

const char* OtherName(int32_t subtype) {
    switch (subtype) {
    case 0: return "Outside Room";
    case 1: return "Intersect Boundary";
    case 2: return "Game Start";
    case 3: return "Game End";
    case 4: return "Room Start";
    case 5: return "Room End";
    case 6: return "No More Lives";
    case 7: return "Animation End";
    case 8: return "End Of Path";
    case 9: return "No More Health";
    case 30: return "Close Button";
    case 58: return "Animation Update";
    default: break;
    }
    // Shared by the three numbered ranges below, so the text lasts only until the next numbered
    // name is asked for.
    static char s_numbered[32];
    // Sixteen user events, numbered from zero in the text: subtype 12 gives "User Defined 2".
    if (subtype >= 10 && subtype <= 25) {
        std::snprintf(s_numbered, sizeof s_numbered, "User Defined %d", subtype - 10);
        return s_numbered;
    }
    if (subtype >= 40 && subtype <= 47) {
        std::snprintf(s_numbered, sizeof s_numbered, "Outside View %d", subtype - 40);
        return s_numbered;
    }
    if (subtype >= 50 && subtype <= 57) {
        std::snprintf(s_numbered, sizeof s_numbered, "Boundary View %d", subtype - 50);
        return s_numbered;
    }
    return "<unknown>";
}

// Asynchronous subtypes 60 to 80.
const char* const kAsyncNames[21] = {
    "Image Loaded", "Sound Loaded", "HTTP", "Dialog", "<unknown>", "<unknown>", "<unknown>", "Cloud",
    "Networking", "Steam", "Social", "Push", "Save-Load", "Audio Recording", "Audio Playback", "System Event",
    "<unknown>", "<unknown>", "<unknown>", "<unknown>", "Audio Playback Ended",
};

}  // namespace

// Fixed names are copied into the buffer as well, so the result points to the same place for any
// key and the next call overwrites it. A caller that needs two names must copy the first.
const char* Event_KeyName(int32_t key) {
    const char* fixed = nullptr;
    switch (key) {
    case 0: fixed = "<no key>"; break;
    case 1: fixed = "<any key>"; break;
    case 8: fixed = "<Backspace>"; break;
    case 9: fixed = "<Tab>"; break;
    case 13: fixed = "<Enter>"; break;
    case 16: fixed = "<Shift>"; break;
    case 17: fixed = "<Ctrl>"; break;
    case 18: fixed = "<Alt>"; break;
    case 27: fixed = "<Escape>"; break;
    case 32: fixed = "<Space>"; break;
    case 33: fixed = "<Page Up>"; break;
    case 34: fixed = "<Page Down>"; break;
    case 35: fixed = "<End>"; break;
    case 36: fixed = "<Home>"; break;
    case 37: fixed = "<Left>"; break;
    case 38: fixed = "<Up>"; break;
    case 39: fixed = "<Right>"; break;
    case 40: fixed = "<Down>"; break;
    case 45: fixed = "<Insert>"; break;
    case 46: fixed = "<Delete>"; break;
    case 106: fixed = "Keypad *"; break;
    case 107: fixed = "Keypad +"; break;
    case 109: fixed = "Keypad -"; break;
    case 110: fixed = "Keypad ."; break;
    case 111: fixed = "Keypad /"; break;
    default: break;
    }
    if (fixed) {
        std::snprintf(s_keyName, sizeof s_keyName, "%s", fixed);
    } else if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) {
        // In these two ranges the key code equals the ASCII code of the digit or capital letter,
        // so it can be printed as a character: 65 gives "A-key".
        std::snprintf(s_keyName, sizeof s_keyName, "%c-key", static_cast<char>(key));
    } else if (key >= 96 && key <= 105) {
        // Codes that would be small letters in ASCII are keypad digits here: 97 gives "Keypad-1",
        // not a letter.
        std::snprintf(s_keyName, sizeof s_keyName, "Keypad-%d", key - 96);
    } else if (key >= 112 && key <= 123) {
        // Function keys count from 1, hence 111: code 112 is F1 and 123 is F12.
        std::snprintf(s_keyName, sizeof s_keyName, "F%d", key - 111);
    } else {
        std::snprintf(s_keyName, sizeof s_keyName, "%s", "<unknown>");
    }
    return s_keyName;
}

// Both bounds are needed because the subtype indexes the table directly; 61 is its last entry.
const char* Event_MouseName(int32_t subtype) {
    return subtype >= 0 && subtype <= 61 ? kMouseNames[subtype] : "<unknown>";
}

// 58 is the highest subtype OtherName knows. Asynchronous subtypes from 60 on get "<unknown>" here
// and are named by EventType.
const char* Event_OtherName(int32_t subtype) { return subtype >= 0 && subtype <= 58 ? OtherName(subtype) : "<unknown>"; }

// The text is built in one static buffer and cut to fit it, so a very long object name is
// shortened. Copy the result if it must outlast the next call.
const char* EventType(int32_t type, int32_t subtype) {
    char* out = s_eventName;
    const size_t size = sizeof s_eventName;
    switch (type) {
    case EVENT_CREATE: std::snprintf(out, size, "%s", "Create Event"); break;
    case EVENT_DESTROY: std::snprintf(out, size, "%s", "Destroy Event"); break;
    case EVENT_DRAW: std::snprintf(out, size, "%s", "Draw Event"); break;
    case EVENT_PRECREATE: std::snprintf(out, size, "%s", "PreCreate Event"); break;
    case EVENT_ALARM: std::snprintf(out, size, "Alarm Event for alarm %d", subtype); break;
    case EVENT_STEP: std::snprintf(out, size, " Step Event%d", subtype); break;
    // For collisions the subtype is the index of the other object, so that object's name is shown
    // in place of a number.
    case EVENT_COLLISION: std::snprintf(out, size, " Step Event%s", Object_GetName(subtype)); break;
    case EVENT_KEYBOARD: std::snprintf(out, size, "%s%s%s", "Keyboard Event for ", Event_KeyName(subtype), " Key"); break;
    case EVENT_KEYPRESS:
        std::snprintf(out, size, "%s%s%s", "Key Press Event for ", Event_KeyName(subtype), " Key");
        break;
    case EVENT_KEYRELEASE:
        std::snprintf(out, size, "%s%s%s", "Key Release Event for ", Event_KeyName(subtype), " Key");
        break;
    case EVENT_MOUSE: std::snprintf(out, size, "%s%s", "Mouse Event for ", Event_MouseName(subtype)); break;
    case EVENT_OTHER:
        // Subtypes from 60 on index kAsyncNames after subtracting 60: 68 gives entry 8,
        // "Networking". Anything above 80 lies past the table and becomes "<unknown>".
        if (subtype >= 60) {
            const int32_t i = subtype - 60;
            std::snprintf(out, size, "Async Event: %s", i <= 20 ? kAsyncNames[i] : "<unknown>");
        } else {
            std::snprintf(out, size, "%s%s", "Other Event: ", Event_OtherName(subtype));
        }
        break;
    default: std::snprintf(out, size, "%s", "<Unknown Event>"); break;
    }
    return out;
}
