// The collision and position built-ins of the game registrar: collision_*
// with their list forms, place_free, place_empty, place_meeting and the
// position_* built-ins. Targets are numbers, object, instance and tilemap
// references, or arrays of them.
#include "Function/Function_GameCollision.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_Object.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Room/Room_Types.h"
#include "Support/Support_Data_StructuresList.h"

#include <algorithm>
#include <vector>

namespace {

// Tests points, shapes and placed instances against targets and reports what they meet. The shape
// built-ins pack their coordinates into a ShapeCall and hand it to Collision, which reads the
// remaining arguments and goes through TestTargets and TestOne to the engine commands. Single
// forms return the first hit. List forms gather hits in a scratch list, which CollisionList_Fill
// turns into references, sorts on request and appends to the script's list. The place and position
// tests bypass that path: they use Collision_PlaceTarget, a loop of their own or a direct command,
// and the file keeps no state between calls.
constexpr const char* kTestMessage = "Collision test being called with handle that isn't a tilemap, instance or object %d\n";

// A reference holds its type in the upper 32 bits of v64 and its index or id in the lower 32. The
// shift is done unsigned so that no sign bit is dragged down; the index comes back signed, so low
// bits of 0xFFFFFFFF read as -1.
inline int32_t RefTypeOf(const RValue& value) { return static_cast<int32_t>(static_cast<uint64_t>(value.v64) >> 32); }
inline int32_t RefIndexOf(const RValue& value) { return static_cast<int32_t>(static_cast<uint32_t>(value.v64)); }

// Overwrites result with an instance reference. The old value is released first, since the raw
// field writes below would otherwise drop whatever it held. The instance must not be null.
void SetInstance(RValue& result, const CInstance* instance) {
    RValue_Free(&result);
    result.v64 = RefType_Encode(REFTYPE_INSTANCE, static_cast<uint32_t>(instance->i_id));
    result.flags = 0;
    result.kind = KIND_REF;
}

// Null counts as no instance. The kind check is needed because self can be another kind of object,
// which has no instance fields to read.
inline bool IsInstance(const CInstance* self) {
    return self && ObjectBase_GetObjectKind(self) == OBJECT_KIND_INSTANCE;
}

enum class Shape { Point, Rectangle, Ellipse, Line };

// One test, ready to run. A point uses only x1 and y1, and a circle is stored as the ellipse of
// its bounding box. The precise and notMe fields stay false until Collision reads them from the
// arguments.
struct ShapeCall {
    Shape shape;
    float x1, y1, x2, y2;
    bool precise, notMe;
    const char* message;  // for a reference of the wrong type
};

// One target that is not an array: true when it met something; the single
// forms then take `hit` as their result.
bool TestOne(const ShapeCall& c, CInstance* self, const RValue& target, CDS_List* list, RValue* hit) {
    int32_t number;
    if (KindOf(target) == KIND_REF) {
        const int32_t type = RefTypeOf(target);
        // Tilemaps have their own tests, which take the whole reference instead of a number. The
        // notMe flag is not passed to them, and the point test takes no precise flag either.
        if (type == REFTYPE_TILEMAP) {
            bool met = false;
            switch (c.shape) {
                case Shape::Point: met = Tilemap_PointPlace(&target, list, c.x1, c.y1); break;
                case Shape::Rectangle: met = Tilemap_CollisionRect(&target, list, c.precise, c.x1, c.y1, c.x2, c.y2); break;
                case Shape::Ellipse: met = Tilemap_CollisionEllipse(&target, list, c.precise, c.x1, c.y1, c.x2, c.y2); break;
                case Shape::Line: met = Tilemap_CollisionLine(&target, list, c.precise, c.x1, c.y1, c.x2, c.y2); break;
            }
            // A tilemap hit returns the very reference that the script passed in, whereas an
            // instance hit gets a newly built one.
            if (met && hit) RValue_Assign(hit, &target);
            return met;
        }
        if (type != REFTYPE_INSTANCE && type != REFTYPE_OBJECT) {
            RuntimeError_Printf(c.message, type);
            return false;
        }
        number = RefIndexOf(target);
    } else {
        // The lone value is read as an argument list of length 1 at index 0, which gives it the
        // same number conversion as a real argument. The cast is there only because the reader
        // takes a mutable pointer.
        number = QBGetInt32(1, const_cast<RValue*>(&target), 0);
    }
    CInstance* found = nullptr;
    switch (c.shape) {
        case Shape::Point: found = Command_CollisionPoint(self, number, c.precise, c.notMe, list, c.x1, c.y1); break;
        case Shape::Rectangle:
            found = Command_CollisionRectangle(self, number, c.precise, c.notMe, list, c.x1, c.y1, c.x2, c.y2);
            break;
        case Shape::Ellipse:
            found = Command_CollisionEllipse(self, number, c.precise, c.notMe, list, c.x1, c.y1, c.x2, c.y2);
            break;
        case Shape::Line:
            found = Command_CollisionLine(self, number, c.precise, c.notMe, list, c.x1, c.y1, c.x2, c.y2);
            break;
    }
    // With hit null, as in the list forms, the commands have already been given the list and only
    // the yes or no answer is left to return.
    if (found && hit) SetInstance(*hit, found);
    return found != nullptr;
}

// Every target of an array in order (the single forms stop at the first hit).
void TestTargets(const ShapeCall& c, CInstance* self, const RValue& targets, CDS_List* list, RValue* hit) {
    if (KindOf(targets) != KIND_ARRAY) {
        TestOne(c, self, targets, list, hit);
        return;
    }
    const RValueArray* array = targets.pArray;
    // A null array simply yields no tests, so the caller's preset result stands. Elements go
    // straight to TestOne, so an array inside the array is not walked. With a list the loop must
    // run to the end, or hits of later targets would be missing.
    for (int32_t i = 0; array && i < array->m_length; ++i)
        if (TestOne(c, self, array->m_pArray[i], list, hit) && !list) return;
}

// The arguments after the shape: target, precise, not me [, list, ordered].
void Collision(RValue& result, CInstance* self, int argc, RValue* args, ShapeCall c, int targetArg, bool listForm,
               float orderX, float orderY) {
    // The flags sit at fixed offsets from the target. For a rectangle the target is argument 4, so
    // precise is 5, notMe 6, the list 7 and ordered 8; for a point, with the target at 2, they are
    // 3, 4, 5 and 6.
    c.precise = QBGetBool(argc, args, targetArg + 1);
    // Leaving out self makes sense only when self is an instance, so the flag is dropped for any
    // other caller.
    c.notMe = QBGetBool(argc, args, targetArg + 2) && IsInstance(self);
    const RValue& targets = *QBGetArgument(argc, args, targetArg);
    if (!listForm) {
        // Set before the tests, which write the result only on a hit; a miss therefore answers -4.
        Result_SetReal(result, -4.0);
        TestTargets(c, self, targets, nullptr, &result);
        return;
    }
    Result_SetReal(result, 0.0);
    CDS_List* list = DS_GetList(QBGetInt32(argc, args, targetArg + 3));
    // Without a list to fill, the answer stays 0 and no test is run.
    if (!list) return;
    const bool ordered = QBGetBool(argc, args, targetArg + 4);
    // Hits go to a scratch list first, so that sorting covers only this call's hits and leaves
    // entries already in the script's list where they are.
    CDS_List scratch;
    TestTargets(c, self, targets, &scratch, nullptr);
    // The answer is the number of hits added by this call, not the length of the list, which may
    // have held entries before.
    Result_SetReal(result, CollisionList_Fill(&scratch, list, ordered, orderX, orderY));
}

// Takes arguments 0 to 3 as the two corners, or the two ends of a line, exactly as given: the
// corners are not put in order here.
ShapeCall Rect4(int argc, RValue* args, Shape shape, const char* message) {
    return ShapeCall{shape, QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                     QBGetFloat(argc, args, 3), false, false, message};
}

// A number target's -1 and -2 as self's and other's ids (when they are instances).
const CInstance* SelfOrOther(int32_t number, CInstance* self, CInstance* other) {
    // Null tells the caller to keep the number as it is, both for ordinary numbers and for a self
    // or other that is not an instance.
    const CInstance* who = number == -1 ? self : number == -2 ? other : nullptr;
    return who && IsInstance(who) ? who : nullptr;
}

// Number targets -1 and -2 become self's and other's ids (written back).
void ResolveSelfOther(RValue* target, CInstance* self, CInstance* other) {
    // References already name their target. Arrays are left alone too, so a -1 inside an array is
    // not replaced here.
    if (KindOf(*target) == KIND_ARRAY || KindOf(*target) == KIND_REF) return;
    if (const CInstance* who = SelfOrOther(QBGetInt32(1, target, 0), self, other)) Result_SetReal(*target, who->i_id);
}

}  // namespace

// Converts raw hits to script values and appends them to target, returning how many there were.
// Each scratch entry is added, so an instance gathered twice appears twice. The point (x, y)
// matters only when ordered is set.
int32_t CollisionList_Fill(CDS_List* scratch, CDS_List* target, bool ordered, float x, float y) {
    struct Entry {
        RValue value;
        float distance;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(scratch->Size()));
    for (int32_t i = 0; i < scratch->Size(); ++i) {
        RValue value = *scratch->Get(i);
        float px = 0.0f, py = 0.0f;
        // Instance hits arrive as raw pointers and must become references before a script sees
        // them. The position is read now, while the pointer is still at hand.
        if (KindOf(value) == KIND_PTR) {
            const auto* instance = static_cast<const CInstance*>(value.ptr);
            px = instance->i_x;
            py = instance->i_y;
            value.v64 = RefType_Encode(REFTYPE_INSTANCE, static_cast<uint32_t>(instance->i_id));
            value.flags = 0;
            value.kind = KIND_REF;
        } else if (KindOf(value) == KIND_REF && RefTypeOf(value) == REFTYPE_TILEMAP && ordered) {
            // A tilemap reference carries no position, so its layer element is looked up, and only
            // when sorting needs it. If there is no room, no matching element or no tile data, the
            // position stays (0, 0) and the entry is sorted as if it lay there.
            CLayerElementBase* element = Run_Room ? CLayerManager::GetElementFromID(Run_Room, RefIndexOf(value)) : nullptr;
            if (element && element->m_type == LAYER_ELEMENT_TILEMAP) {
                const auto* tilemap = static_cast<const CLayerTilemapElement*>(element);
                if (tilemap->m_pTiles) {
                    px = tilemap->m_x;
                    py = tilemap->m_y;
                }
            }
        }
        // Squared distance gives the same order as true distance without a square root. Seen from
        // (10, 20), an instance at (13, 24) gets 9 + 16 = 25.
        const float dx = px - x, dy = py - y;
        entries.push_back(Entry{value, dx * dx + dy * dy});
    }
    // Unordered hits keep the order in which they were gathered. The sort is not stable, so
    // entries at equal distance may come out in either order.
    if (ordered)
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.distance < b.distance; });
    for (const Entry& e : entries) target->Add(&e.value);
    return static_cast<int32_t>(entries.size());
}

// Tests self at (x, y) against one target or an array of them and stops at the first hit. The hit
// parameter may be null; it is written only when something was met, so a caller that needs a value
// for a miss must set it beforehand.
bool Collision_PlaceTarget(CInstance* self, const RValue& targets, float x, float y, RValue* hit) {
    const auto one = [&](const RValue& target) {
        if (KindOf(target) == KIND_REF) {
            const int32_t type = RefTypeOf(target);
            if (type == REFTYPE_TILEMAP) {
                if (!Tilemap_InstancePlace(self, &target, nullptr, true, x, y)) return false;
                if (hit) RValue_Assign(hit, &target);
                return true;
            }
            if (type != REFTYPE_INSTANCE && type != REFTYPE_OBJECT) {
                RuntimeError_Printf(kTestMessage, type);
                return false;
            }
        }
        const int32_t number =
            KindOf(target) == KIND_REF ? RefIndexOf(target) : QBGetInt32(1, const_cast<RValue*>(&target), 0);
        CInstance* found = Command_InstancePlace(self, number, nullptr, x, y);
        if (found && hit) SetInstance(*hit, found);
        return found != nullptr;
    };
    // A single target and an array element go through the same lambda, so both accept the same
    // kinds of value.
    if (KindOf(targets) != KIND_ARRAY) return one(targets);
    const RValueArray* array = targets.pArray;
    for (int32_t i = 0; array && i < array->m_length; ++i)
        if (one(array->m_pArray[i])) return true;
    return false;
}

// The point fills both corners of the ShapeCall, and the target is argument 2. The trailing zeros
// are the sorting point, which single forms never use.
void F_CollisionPoint(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    Collision(result, self, argc, args,
              ShapeCall{Shape::Point, x, y, x, y, false, false,
                        "collision_point being called with handle that isn't a tilemap, instance or object %d\n"},
              2, false, 0, 0);
}

// Distances for the ordered form are measured from the tested point itself.
void F_CollisionPointList(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    Collision(result, self, argc, args,
              ShapeCall{Shape::Point, x, y, x, y, false, false,
                        "collision_point_list being called with handle that isn't a tilemap, instance or object %d\n"},
              2, true, x, y);
}

void F_CollisionRectangle(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Collision(result, self, argc, args,
              Rect4(argc, args, Shape::Rectangle,
                    "collision_rectangle being called with handle that isn't a tilemap, instance or object %d\n"),
              4, false, 0, 0);
}

void F_CollisionRectangleList(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    const ShapeCall c = Rect4(argc, args, Shape::Rectangle,
                              "collision_rectangle_list being called with handle that isn't a tilemap, instance or "
                              "object %d\n");
    // Hits are sorted by distance from the middle of the rectangle: corners (0, 0) and (10, 20)
    // give (5, 10).
    Collision(result, self, argc, args, c, 4, true, (c.x1 + c.x2) / 2.0f, (c.y1 + c.y2) / 2.0f);
}

void F_CollisionEllipse(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Collision(result, self, argc, args, Rect4(argc, args, Shape::Ellipse, kTestMessage), 4, false, 0, 0);
}

void F_CollisionEllipseList(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    const ShapeCall c = Rect4(argc, args, Shape::Ellipse, kTestMessage);
    Collision(result, self, argc, args, c, 4, true, (c.x1 + c.x2) / 2.0f, (c.y1 + c.y2) / 2.0f);
}

namespace {
// Turns centre and radius into the corners of the bounding box: centre (100, 50) with radius 20
// becomes (80, 30) to (120, 70). From there a circle is tested exactly as an ellipse.
ShapeCall Circle(int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1), r = QBGetFloat(argc, args, 2);
    return ShapeCall{Shape::Ellipse, x - r, y - r, x + r, y + r, false, false, kTestMessage};
}
}  // namespace

void F_CollisionCircle(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Collision(result, self, argc, args, Circle(argc, args), 3, false, 0, 0);
}

void F_CollisionCircleList(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    // With only three shape arguments, the target moves up to argument 3. Sorting uses the centre
    // as passed in, so it need not be worked out again from the box.
    Collision(result, self, argc, args, Circle(argc, args), 3, true, QBGetFloat(argc, args, 0),
              QBGetFloat(argc, args, 1));
}

void F_CollisionLine(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Collision(result, self, argc, args,
              Rect4(argc, args, Shape::Line,
                    "collision_line being called with handle that isn't a tilemap, instance or object %d\n"),
              4, false, 0, 0);
}

void F_CollisionLineList(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    const ShapeCall c = Rect4(argc, args, Shape::Line,
                              "collision_line_list being called with handle that isn't a tilemap, instance or object "
                              "%d\n");
    // Unlike the rectangle and ellipse lists, hits are sorted from the line's first end and not
    // its middle, so they come out in order of distance from the start.
    Collision(result, self, argc, args, c, 4, true, c.x1, c.y1);
}

// The tests answer the numbers 1 and 0.
inline void SetTest(RValue& result, bool value) { Result_SetReal(result, value ? 1.0 : 0.0); }

void F_PlaceFree(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    SetTest(result, Command_PlaceFree(self, QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1)));
}

// With no third argument the command is asked directly, with -3 as its target. Otherwise the
// answer is the reverse of the placing test, so an empty array counts as empty.
void F_PlaceEmpty(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    if (argc < 3) {
        SetTest(result, Command_PlaceEmpty(self, -3, x, y));
        return;
    }
    SetTest(result, !Collision_PlaceTarget(self, args[2], x, y, nullptr));
}

void F_PlaceMeeting(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    // The answer for a missing target. The count must be checked before args[2] is touched.
    SetTest(result, false);
    if (argc < 3) return;
    // Has to come before the placing test, which passes plain numbers on without translating -1
    // and -2.
    ResolveSelfOther(&args[2], self, other);
    SetTest(result,
            Collision_PlaceTarget(self, args[2], QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), nullptr));
}

// No list is passed, so the command's returned instance is the whole answer: null means that
// nothing is there.
void F_PositionEmpty(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetTest(result, Command_InstancePosition(-3, nullptr, QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1)) ==
                        nullptr);
}

// Follows the same target rules as the shape tests, but resolves -1 and -2 for each array element
// too, and only in a local number. Null lists are passed because a yes or no is all that is
// needed.
void F_PositionMeeting(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    SetTest(result, false);
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    const auto one = [&](const RValue& target) {
        if (KindOf(target) == KIND_REF) {
            const int32_t type = RefTypeOf(target);
            if (type == REFTYPE_TILEMAP) return Tilemap_PointPlace(&target, nullptr, x, y);
            if (type != REFTYPE_INSTANCE && type != REFTYPE_OBJECT) {
                RuntimeError_Printf(
                    "position_meeting being called with handle that isn't a tilemap, instance or object %d\n", type);
                return false;
            }
            // The test is precise and does not leave out self, so an instance asking about its own
            // position can meet itself.
            return Command_CollisionPoint(self, RefIndexOf(target), true, false, nullptr, x, y) != nullptr;
        }
        // -1 and -2 name self and other; the script's value stays as it is.
        int32_t number = QBGetInt32(1, const_cast<RValue*>(&target), 0);
        if (const CInstance* who = SelfOrOther(number, self, other)) number = who->i_id;
        return Command_CollisionPoint(self, number, true, false, nullptr, x, y) != nullptr;
    };
    // The coordinates above are read through the argument helpers, which are given the count, but
    // args[2] is indexed directly and needs this check first.
    if (argc < 3) return;
    const RValue& target = args[2];
    if (KindOf(target) != KIND_ARRAY) {
        SetTest(result, one(target));
        return;
    }
    const RValueArray* array = target.pArray;
    for (int32_t i = 0; array && i < array->m_length; ++i)
        if (one(array->m_pArray[i])) {
            SetTest(result, true);
            return;
        }
}

void F_PositionDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    Command_PositionDestroy(QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1));
}

void F_PositionChange(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The script passes x and y first, while the command wants the object and the flag ahead of
    // them, hence the changed order of indices.
    Command_PositionChange(QBGetInt32(argc, args, 2), QBGetBool(argc, args, 3), QBGetFloat(argc, args, 0),
                           QBGetFloat(argc, args, 1));
}
