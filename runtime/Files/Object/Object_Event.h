// Events: the record that holds an event's code, the one routine that runs
// an event on an instance with its nesting limit and the current-event
// state, the checked entry points of the game step, the instance commands
// and the event built-ins, the runner of time-line moments, and the names of
// events and keys in error reports.
#pragma once
#include <cstdint>

class CCode;
class CInstance;

class CEvent {
public:
    CEvent() = default;
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Fills the code from the first action of the action list at a file
    // offset of the loaded image (a count, then action record offsets); an
    // empty list or a code index of -1 leaves no code. False (with the
    // damage reported) when the list or the action lies outside the image.
    bool LoadFromActions(uint32_t actionListOffset);
    // The time-line table's preparation step: nothing to do.
    bool Prepare() { return true; }
    // Runs the code with self and other into a scratch result; nothing
    // without code.
    void Run(CInstance* self, CInstance* other);

    CCode* m_pCode = nullptr;
    int32_t m_owner = -1;  // index of the object (or time line) that defines it
    bool m_codeInImage = false;  // the code's bytecode lies in the game data image
};

// Current-event state read by event_object, event_type and event_number and
// by the runtime error report.
extern int32_t g_EventObject;
extern int32_t g_EventType;
extern int32_t g_EventNumber;
// Events running inside each other now.
extern int32_t g_EventDepth;
constexpr int32_t EVENT_MAX_DEPTH = 32;
// Cleared while an event's code runs (read by argument_relative).
extern uint8_t g_ArgumentRelative;

// Runs the event (type, subtype) of the object on self.
void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// PerformEvent behind the room-change filter.
void PerformEventOfObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// The event of self's own object behind the room-change filter; a script
// exception leaving the event's code is reported as unhandled here.
void PerformEventOnInstance(CInstance* self, CInstance* other, int32_t type, int32_t subtype);
// The event on every live instance of the current room's active list.
void PerformEventOnAll(int32_t type, int32_t subtype);
// One moment of a time line.
void PerformTimelineEvent(CInstance* self, CInstance* other, int32_t timelineIndex, int32_t momentIndex);

// Names for error reports. Each routine formats into its own static buffer,
// valid until its next call.
const char* EventType(int32_t type, int32_t subtype);
const char* Event_KeyName(int32_t key);
const char* Event_MouseName(int32_t subtype);
const char* Event_OtherName(int32_t subtype);
