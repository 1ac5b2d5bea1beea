// The compiled-code kit: object events, written once. An event defined with
// ZK_EVENT(object, Event) registers itself with its object by name; the
// packing tool builds each object's event table from these registrations, so
// no second list of events exists to forget a row in.
//
//   // Room Start
//   ZK_EVENT(o_GameManager, RoomStart) { ... }
//   ZK_EVENT(o_GameManager, Alarm(0)) { ... }
//   ZK_EVENT(o_Player, Collision(o_Wall)) { ... }    // needs Game_Assets.h
//
// Event names (zk::ev) stand for the runtime's own event numbers: Create,
// Destroy, CleanUp, PreCreate, Step, BeginStep, EndStep, Alarm(n), Draw,
// DrawGui, DrawBegin, DrawEnd, DrawGuiBegin, DrawGuiEnd, PreDraw, PostDraw,
// the Other events (OutsideRoom, IntersectBoundary, GameStart, GameEnd,
// RoomStart, RoomEnd, NoMoreLives, AnimationEnd, AnimationUpdate, EndOfPath,
// NoMoreHealth, CloseButton, User(n), OutsideView(v), BoundaryView(v)), the
// asynchronous events (AsyncHttp, AsyncDialog, AsyncSocial, AsyncSaveLoad,
// AsyncSystem ...), Collision(object), Keyboard(key), KeyPress(key),
// KeyRelease(key), Mouse(subtype) and Gesture(subtype). A number out of range
// (Alarm(12), User(16)) does not compile.
//
// The compiled function keeps the name the data file, error reports and the
// debugger show: zkc_Object_<object>_<Type>_<subtype>, the subtype a number
// (zkc_Object_o_GameManager_Other_4 for Room Start).
//
// A room's creation code registers itself with its room the same way, and
// runs when the room is first entered, with a struct of its own as self:
//
//   ZK_ROOM_CREATION(init) { ... }    // zkc_Room_init_Create
//
// The three-argument form ZK_EVENT(object, Type, subtype) (ZK_KitCall.h)
// defines event code without registering it with an object, for fixtures
// that build their objects by hand.
#pragma once
#include "Code/ZK_KitAssets.h"
#include "Code/ZK_KitCall.h"
#include "Instance/Instance_Types.h"
#include "Object/Object_Class.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zk {

// An event: type and subtype.
struct EventId {
    int32_t type;
    int32_t subtype;
    constexpr bool operator==(const EventId&) const = default;
};

namespace detail {
// Reached only in constant evaluation, where it stops the build.
inline void EventNumberOutOfRange() {}
constexpr int32_t InRange(int32_t n, int32_t count) {
    if (n < 0 || n >= count) EventNumberOutOfRange();
    return n;
}
}  // namespace detail

namespace ev {

inline constexpr EventId Create{EVENT_CREATE, 0};
inline constexpr EventId Destroy{EVENT_DESTROY, 0};
inline constexpr EventId CleanUp{EVENT_CLEANUP, 0};
inline constexpr EventId PreCreate{EVENT_PRECREATE, 0};

inline constexpr EventId Step{EVENT_STEP, STEP_NORMAL};
inline constexpr EventId BeginStep{EVENT_STEP, STEP_BEGIN};
inline constexpr EventId EndStep{EVENT_STEP, STEP_END};
constexpr EventId Alarm(int32_t n) { return {EVENT_ALARM, detail::InRange(n, INSTANCE_ALARM_COUNT)}; }

inline constexpr EventId Draw{EVENT_DRAW, DRAW_EVENT_DRAW};
inline constexpr EventId DrawGui{EVENT_DRAW, DRAW_EVENT_GUI};
inline constexpr EventId DrawBegin{EVENT_DRAW, DRAW_EVENT_BEGIN};
inline constexpr EventId DrawEnd{EVENT_DRAW, DRAW_EVENT_END};
inline constexpr EventId DrawGuiBegin{EVENT_DRAW, DRAW_EVENT_GUI_BEGIN};
inline constexpr EventId DrawGuiEnd{EVENT_DRAW, DRAW_EVENT_GUI_END};
inline constexpr EventId PreDraw{EVENT_DRAW, DRAW_EVENT_PRE};
inline constexpr EventId PostDraw{EVENT_DRAW, DRAW_EVENT_POST};

inline constexpr EventId OutsideRoom{EVENT_OTHER, OTHER_OUTSIDE_ROOM};
inline constexpr EventId IntersectBoundary{EVENT_OTHER, OTHER_INTERSECT_BOUNDARY};
inline constexpr EventId GameStart{EVENT_OTHER, OTHER_GAME_START};
inline constexpr EventId GameEnd{EVENT_OTHER, OTHER_GAME_END};
inline constexpr EventId RoomStart{EVENT_OTHER, OTHER_ROOM_START};
inline constexpr EventId RoomEnd{EVENT_OTHER, OTHER_ROOM_END};
inline constexpr EventId NoMoreLives{EVENT_OTHER, OTHER_NO_MORE_LIVES};
inline constexpr EventId AnimationEnd{EVENT_OTHER, OTHER_ANIMATION_END};
inline constexpr EventId EndOfPath{EVENT_OTHER, OTHER_END_OF_PATH};
inline constexpr EventId NoMoreHealth{EVENT_OTHER, OTHER_NO_MORE_HEALTH};
inline constexpr EventId CloseButton{EVENT_OTHER, OTHER_CLOSE_BUTTON};
inline constexpr EventId AnimationUpdate{EVENT_OTHER, OTHER_ANIMATION_UPDATE};
constexpr EventId User(int32_t n) { return {EVENT_OTHER, OTHER_USER0 + detail::InRange(n, OTHER_USER_COUNT)}; }
constexpr EventId OutsideView(int32_t view) { return {EVENT_OTHER, OTHER_OUTSIDE_VIEW0 + detail::InRange(view, 8)}; }
constexpr EventId BoundaryView(int32_t view) { return {EVENT_OTHER, OTHER_BOUNDARY_VIEW0 + detail::InRange(view, 8)}; }

inline constexpr EventId AsyncImageLoaded{EVENT_OTHER, OTHER_ASYNC_IMAGE_LOADED};
inline constexpr EventId AsyncSoundLoaded{EVENT_OTHER, OTHER_ASYNC_SOUND_LOADED};
inline constexpr EventId AsyncHttp{EVENT_OTHER, OTHER_ASYNC_HTTP};
inline constexpr EventId AsyncDialog{EVENT_OTHER, OTHER_ASYNC_DIALOG};
inline constexpr EventId AsyncCloud{EVENT_OTHER, OTHER_ASYNC_CLOUD};
inline constexpr EventId AsyncNetworking{EVENT_OTHER, OTHER_ASYNC_NETWORKING};
inline constexpr EventId AsyncSteam{EVENT_OTHER, OTHER_ASYNC_STEAM};
inline constexpr EventId AsyncSocial{EVENT_OTHER, OTHER_ASYNC_SOCIAL};
inline constexpr EventId AsyncPush{EVENT_OTHER, OTHER_ASYNC_PUSH};
inline constexpr EventId AsyncSaveLoad{EVENT_OTHER, OTHER_ASYNC_SAVE_LOAD};
inline constexpr EventId AsyncAudioRecording{EVENT_OTHER, OTHER_ASYNC_AUDIO_RECORDING};
inline constexpr EventId AsyncAudioPlayback{EVENT_OTHER, OTHER_ASYNC_AUDIO_PLAYBACK};
inline constexpr EventId AsyncSystem{EVENT_OTHER, OTHER_ASYNC_SYSTEM};
inline constexpr EventId AsyncAudioPlaybackEnded{EVENT_OTHER, OTHER_ASYNC_AUDIO_PLAYBACK_ENDED};

constexpr EventId Collision(ObjectId other) { return {EVENT_COLLISION, detail::InRange(other.index, 1 << 24)}; }
constexpr EventId Keyboard(int32_t key) { return {EVENT_KEYBOARD, detail::InRange(key, 256)}; }
constexpr EventId KeyPress(int32_t key) { return {EVENT_KEYPRESS, detail::InRange(key, 256)}; }
constexpr EventId KeyRelease(int32_t key) { return {EVENT_KEYRELEASE, detail::InRange(key, 256)}; }
constexpr EventId Mouse(int32_t subtype) { return {EVENT_MOUSE, detail::InRange(subtype, 256)}; }
constexpr EventId Gesture(int32_t subtype) { return {EVENT_GESTURE, detail::InRange(subtype, 256)}; }

}  // namespace ev

// The word of an event type in compiled names ("Other" for type 7).
constexpr const char* EventTypeName(int32_t type) {
    constexpr const char* kNames[] = {"Create", "Destroy", "Alarm",      "Step",    "Collision",
                                      "Keyboard", "Mouse", "Other",      "Draw",    "KeyPress",
                                      "KeyRelease", "Trigger", "CleanUp", "Gesture", "PreCreate"};
    return type >= 0 && type < static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0])) ? kNames[type] : "Event";
}

// One event of an object, registered at static initialisation: the game it
// belongs to, its object's name, the event, and its compiled function under
// its compiled name.
class EventRegistration {
public:
    EventRegistration(const char* group, const char* object, EventId event, CompiledEventFunction function)
        : m_group(group), m_object(object), m_event(event), m_code(FormatName(m_name, object, event), function) {
        List().Append(this);
    }
    EventRegistration(const EventRegistration&) = delete;
    EventRegistration& operator=(const EventRegistration&) = delete;

    const char* Group() const { return m_group; }
    const char* Object() const { return m_object; }
    EventId Event() const { return m_event; }
    const zk::Code& Code() const { return m_code; }

    static detail::Registry<EventRegistration>& List() {
        static detail::Registry<EventRegistration> list;
        return list;
    }

    EventRegistration* m_next = nullptr;

private:
    static const char* FormatName(char* out, const char* object, EventId event) {
        const int written = std::snprintf(out, kNameSize, "zkc_Object_%s_%s_%d", object, EventTypeName(event.type),
                                          static_cast<int>(event.subtype));
        if (written < 0 || written >= kNameSize) {
            std::fprintf(stderr, "compiled event name too long: object %s\n", object);
            std::abort();
        }
        return out;
    }

    static constexpr int kNameSize = 128;
    char m_name[kNameSize];
    const char* m_group;
    const char* m_object;
    EventId m_event;
    zk::Code m_code;
};

// A room's creation code, registered at static initialisation: the game it
// belongs to, the room's name, and its compiled function under its compiled
// name.
class RoomCodeRegistration {
public:
    RoomCodeRegistration(const char* group, const char* room, const char* name, CompiledEventFunction function)
        : m_group(group), m_room(room), m_code(name, function) {
        List().Append(this);
    }
    RoomCodeRegistration(const RoomCodeRegistration&) = delete;
    RoomCodeRegistration& operator=(const RoomCodeRegistration&) = delete;

    const char* Group() const { return m_group; }
    const char* Room() const { return m_room; }
    const zk::Code& Code() const { return m_code; }

    static detail::Registry<RoomCodeRegistration>& List() {
        static detail::Registry<RoomCodeRegistration> list;
        return list;
    }

    RoomCodeRegistration* m_next = nullptr;

private:
    const char* m_group;
    const char* m_room;
    zk::Code m_code;
};

}  // namespace zk

// The game an event or room creation code belongs to: the game's own ("game"), unless a file of
// another game compiled into the same program says otherwise after its
// includes (#undef ZK_EVENT_GROUP, #define ZK_EVENT_GROUP "sample"). The
// packing tool joins each game's content with its own events only.
#ifndef ZK_EVENT_GROUP
#define ZK_EVENT_GROUP "game"
#endif

#define ZK_CAT2_(a, b) a##b
#define ZK_CAT_(a, b) ZK_CAT2_(a, b)

// ZK_EVENT(object, Event): see the top of this file. `n` makes the names of
// the definition's pieces unique within the file.
#define ZK_EVENT_REGISTERED_(object, n, ...)                                                                 \
    static void ZK_CAT_(zk_event_body_, n)(::zk::Call & fn);                                                  \
    static void ZK_CAT_(zk_event_, n)(CInstance * self, CInstance * other);                                  \
    static constexpr ::zk::EventId ZK_CAT_(zk_event_id_, n) = [] {                                           \
        using namespace ::zk::ev;                                                                             \
        using namespace ::obj;                                                                                \
        return ::zk::EventId(__VA_ARGS__);                                                                    \
    }();                                                                                                      \
    static ::zk::EventRegistration ZK_CAT_(zk_event_registration_, n){ZK_EVENT_GROUP, #object,                \
                                                                      ZK_CAT_(zk_event_id_, n),              \
                                                                      ZK_CAT_(zk_event_, n)};                \
    static void ZK_CAT_(zk_event_, n)(CInstance * self, CInstance * other) {                                 \
        ::zk::Value result = ::zk::Value::Undefined();                                                        \
        ::zk::Call fn(ZK_CAT_(zk_event_registration_, n).Code(), self, other, result, 0, nullptr);           \
        ZK_CAT_(zk_event_body_, n)(fn);                                                                       \
    }                                                                                                         \
    static void ZK_CAT_(zk_event_body_, n)(::zk::Call & fn)
#define ZK_EVENT_OF_(object, ...) ZK_EVENT_REGISTERED_(object, __COUNTER__, __VA_ARGS__)

// ZK_ROOM_CREATION(room): see the top of this file.
#define ZK_ROOM_CREATION_(room, n)                                                                          \
    static void ZK_CAT_(zk_room_body_, n)(::zk::Call & fn);                                                  \
    static void ZK_CAT_(zk_room_, n)(CInstance * self, CInstance * other);                                  \
    static ::zk::RoomCodeRegistration ZK_CAT_(zk_room_registration_, n){ZK_EVENT_GROUP, #room,               \
                                                                        "zkc_Room_" #room "_Create",         \
                                                                        ZK_CAT_(zk_room_, n)};               \
    static void ZK_CAT_(zk_room_, n)(CInstance * self, CInstance * other) {                                 \
        ::zk::Value result = ::zk::Value::Undefined();                                                        \
        ::zk::Call fn(ZK_CAT_(zk_room_registration_, n).Code(), self, other, result, 0, nullptr);            \
        ZK_CAT_(zk_room_body_, n)(fn);                                                                        \
    }                                                                                                         \
    static void ZK_CAT_(zk_room_body_, n)(::zk::Call & fn)
#define ZK_ROOM_CREATION(room) ZK_ROOM_CREATION_(room, __COUNTER__)
