// Geometry in single precision (dot products of doubles in double), the math
// epsilon, type names and instance-of tests, and weak references.
#include "Function/Function_MathGeometry.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArith.h"
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Object.h"
#include "Object/Object_Main.h"
#include "Base/GameFile.h"
#include "Script/Script_Main.h"
#include "Base/Function_Result.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Turns script arguments into geometry results, type names, instance-of answers and weak reference
// objects, each handed back through the result slot. The direction and lengthdir built-ins only
// unpack arguments and pass them to the Direct functions, so both routes give the same numbers.
// The instance-of test works on names: a helper first turns the constructor argument into a name,
// which is then compared with the names the object answers to. Several functions return early
// without writing the result, so what the caller put there beforehand stands as the answer. The
// epsilon is the one global setting changed here.
constexpr float kPi = 3.1415927f;

// Overwrites the value in place and frees nothing the result held before.
inline void SetBool(RValue& result, bool value) {
    result.val = value ? 1.0 : 0.0;
    result.flags = 0;
    result.kind = KIND_BOOL;
}

// The object of an object value, null for any other value.
inline CObjectBase* ObjectOf(const RValue* value) { return KindOf(*value) == KIND_OBJECT ? value->pObj : nullptr; }

// A fraction closer to zero than this is dropped from a lengthdir result, so
// that right angles give whole numbers despite the float sine and cosine.
float SnapNearWhole(float v) {
    float whole;
    // modf truncates toward zero and gives the fraction the sign of v, hence the fabs. A length of
    // 100 at 90 degrees has a cosine term of about -0.000004, which snaps to zero, while 70.7107
    // keeps its fraction and is returned unchanged.
    float fraction = std::modf(v, &whole);
    return std::fabs(fraction) < 0.0001f ? whole : v;
}

// The class name instanceof reports for a struct.
const char* StructClassName(const CObjectBase* object) {
    // An object with a prototype is named by the prototype alone; its own class name is not a
    // fallback when the prototype has none.
    const char* text = object->m_prototype ? object->m_prototype->m_class : object->m_class;
    if (!text) return object == g_pGlobal ? "global" : "<unknown>";
    // Compiled constructors carry the script prefix; the test looks at its
    // first ten characters and the prefix is eleven long.
    if (std::strncmp(text, "zkc_Script_", 10) == 0) text += std::min<size_t>(11, std::strlen(text));
    // Has to follow the prefix step, so that an anonymous struct's name is recognised with or
    // without the script prefix. A name such as zkc_Script_Point has already become Point here.
    if (std::strncmp(text, "___struct___", 12) == 0) return "struct";
    return text;
}

// The name of the script a method object runs.
const char* MethodScriptName(const CMethodObject* method) {
    const Script_Class* script = static_cast<const Script_Class*>(method->m_script);
    // The script record wins; the search by compiled function is only for methods without one. A
    // method with neither yields null.
    if (script == nullptr && method->m_compiled != nullptr) script = Script_FindByFunction(method->m_compiled);
    return script != nullptr ? script->m_pName : nullptr;
}

// The name of the script a function number names: script ids from 100000,
// smaller numbers code indexes.
const char* ScriptNameByNumber(uint32_t low) {
    // 100003 gives index 3 in the name table. The subtraction is unsigned, which is sound only
    // because this test has ruled out smaller numbers.
    if (low >= static_cast<uint32_t>(FUNCTION_ID_SCRIPT_BASE)) {
        uint32_t index = low - static_cast<uint32_t>(FUNCTION_ID_SCRIPT_BASE);
        if (index >= static_cast<uint32_t>(Script_Main_number) || !Script_Main_names) return nullptr;
        return Script_Main_names[index];
    }
    const Script_Class* script = Script_FindByCodeIndex(static_cast<int32_t>(low));
    return script != nullptr ? script->m_pName : nullptr;
}

// The constructor name is_instanceof compares with; null when there is none.
const char* ConstructorName(int argc, RValue* args) {
    const RValue* constructor = QBGetArgument(argc, args, 1);
    if (KindOf(*constructor) == KIND_OBJECT) {
        // The cast yields null for a null object as well as for an object of another class, so
        // both end up without a name.
        auto* method = dynamic_cast<CMethodObject*>(constructor->pObj);
        if (!method || method->m_objectKind != OBJECT_KIND_METHOD) return nullptr;
        return MethodScriptName(method);
    }
    int32_t number = QBGetInt32(argc, args, 1);
    // Only the low 24 bits index a table. -1 would give 0xFFFFFF, so it is excluded by hand from
    // the built-in test and then stopped by the bit 24 test. The order matters: 0x1000005 still
    // names built-in 5 when the table is that long, because built-ins are tried before bit 24 is
    // looked at.
    uint32_t low = static_cast<uint32_t>(number) & 0xFFFFFFu;
    if (number != -1 && low < static_cast<uint32_t>(g_BuiltinFunctionCount)) return g_BuiltinFunctions[low].m_name;
    if (static_cast<uint32_t>(number) & 0x1000000u) return nullptr;
    return ScriptNameByNumber(low);
}

// Null matches nothing, not even another null, so an unnamed class in a prototype chain is passed
// over.
inline bool SameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Direct entries

float point_direction_Direct(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1;
    float dy = y2 - y1;
    // Vertical lines are answered exactly, without float rounding, and two equal points give 0.
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    float a = std::atan2(dy, dx) * 180.0f / kPi;
    // Screen y points down, so the atan2 angle is mirrored to count counter-clockwise. From (0,0)
    // to (1,1) a is 45 and the result 315; to (1,-1) a is -45 and the result 45.
    return a > 0.0f ? 360.0f - a : -a;
}

float lengthdir_x_Direct(float length, float direction) {
    return SnapNearWhole(length * std::cos(direction * kPi / 180.0f));
}

float lengthdir_y_Direct(float length, float direction) {
    // The negated pi flips the sign for y pointing down: length 10 at 90 degrees gives -10, which
    // is upwards.
    return SnapNearWhole(length * std::sin(direction * -kPi / 180.0f));
}

// ---------------------------------------------------------------------------
// Distances, directions and dot products

void F_PointDistance(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    float dx = QBGetFloat(argc, args, 2) - QBGetFloat(argc, args, 0);
    float dy = QBGetFloat(argc, args, 3) - QBGetFloat(argc, args, 1);
    Result_SetReal(result, std::sqrt(dx * dx + dy * dy));
}

void F_PointDistance3D(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The arguments are two whole points, x1 y1 z1 x2 y2 z2, so matching coordinates lie three
    // apart.
    float dx = QBGetFloat(argc, args, 3) - QBGetFloat(argc, args, 0);
    float dy = QBGetFloat(argc, args, 4) - QBGetFloat(argc, args, 1);
    float dz = QBGetFloat(argc, args, 5) - QBGetFloat(argc, args, 2);
    Result_SetReal(result, std::sqrt(dx * dx + dy * dy + dz * dz));
}

void F_PointDirection(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Separate locals fix the order in which arguments are read and converted; C++ leaves the
    // order open inside a single call's argument list.
    float x1 = QBGetFloat(argc, args, 0);
    float y1 = QBGetFloat(argc, args, 1);
    float x2 = QBGetFloat(argc, args, 2);
    float y2 = QBGetFloat(argc, args, 3);
    Result_SetReal(result, point_direction_Direct(x1, y1, x2, y2));
}

void F_LengthDirX(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    float length = QBGetFloat(argc, args, 0);
    float direction = QBGetFloat(argc, args, 1);
    Result_SetReal(result, lengthdir_x_Direct(length, direction));
}

void F_LengthDirY(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    float length = QBGetFloat(argc, args, 0);
    float direction = QBGetFloat(argc, args, 1);
    Result_SetReal(result, lengthdir_y_Direct(length, direction));
}

void F_DotProduct(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double x1 = QBGetReal(argc, args, 0);
    double y1 = QBGetReal(argc, args, 1);
    double x2 = QBGetReal(argc, args, 2);
    double y2 = QBGetReal(argc, args, 3);
    Result_SetReal(result, x1 * x2 + y1 * y2);
}

void F_DotProduct3D(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double x1 = QBGetReal(argc, args, 0);
    double y1 = QBGetReal(argc, args, 1);
    double z1 = QBGetReal(argc, args, 2);
    double x2 = QBGetReal(argc, args, 3);
    double y2 = QBGetReal(argc, args, 4);
    double z2 = QBGetReal(argc, args, 5);
    Result_SetReal(result, x1 * x2 + y1 * y2 + z1 * z2);
}

void F_DotProductNormalised(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    float x1 = QBGetFloat(argc, args, 0);
    float y1 = QBGetFloat(argc, args, 1);
    float x2 = QBGetFloat(argc, args, 2);
    float y2 = QBGetFloat(argc, args, 3);
    // Dividing by the product of both lengths leaves the cosine of the angle between the vectors:
    // (3,4) and (4,3) give 24 / 25 = 0.96. With a zero vector the quotient is 0 / 0, a NaN.
    float lengths = std::sqrt(x1 * x1 + y1 * y1) * std::sqrt(x2 * x2 + y2 * y2);
    Result_SetReal(result, (x1 * x2 + y1 * y2) / lengths);
}

void F_DotProduct3DNormalised(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    float x1 = QBGetFloat(argc, args, 0);
    float y1 = QBGetFloat(argc, args, 1);
    float z1 = QBGetFloat(argc, args, 2);
    float x2 = QBGetFloat(argc, args, 3);
    float y2 = QBGetFloat(argc, args, 4);
    float z2 = QBGetFloat(argc, args, 5);
    float lengths = std::sqrt(x1 * x1 + y1 * y1 + z1 * z1) * std::sqrt(x2 * x2 + y2 * y2 + z2 * z2);
    Result_SetReal(result, (x1 * x2 + y1 * y2 + z1 * z2) / lengths);
}

// Registered with one argument; reads two.
void F_AngleDifference(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    float a = QBGetFloat(argc, args, 0);
    float b = QBGetFloat(argc, args, 1);
    // The inner fmod lies between -360 and 360, so adding 540 keeps the outer operand positive and
    // the result in -180 up to but not including 180. For 10 and 350: -340, then 200, then 20.
    // Opposite angles give -180, whichever comes first.
    Result_SetReal(result, std::fmod(std::fmod(a - b, 360.0f) + 540.0f, 360.0f) - 180.0f);
}

// ---------------------------------------------------------------------------
// The math epsilon

void F_MathSetEpsilon(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    double epsilon = QBGetReal(argc, args, 0);
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(epsilon >= 0.0 && epsilon < 1.0)) return;  // out of range: ignored
    // Zero is accepted but stored as 1e-11, so a later read returns that and not 0.
    g_MathEpsilon = epsilon == 0.0 ? 1e-11 : epsilon;
}

void F_MathGetEpsilon(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, g_MathEpsilon); }

// ---------------------------------------------------------------------------
// Type names and instance-of tests

void F_TypeOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue* value = QBGetArgument(argc, args, 0);
    if (KindOf(*value) == KIND_UNSET) {
        RuntimeError_Printf("typeof : argument is unset");
        return;
    }
    RValue_SetString(&result, RValue_KindName(value));
}

void F_InstanceOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // args[0] is read directly below, so the count must be checked first.
    if (argc != 1) {
        RuntimeError_Printf("too many arguments to instanceof");
        return;
    }
    const CObjectBase* object = ObjectOf(&args[0]);
    // A value that is not an object raises no error and leaves the result as it was.
    if (!object) return;
    const char* name = nullptr;
    switch (object->m_objectKind) {
    case OBJECT_KIND_STRUCT: name = StructClassName(object); break;
    case OBJECT_KIND_INSTANCE: name = "instance"; break;
    case OBJECT_KIND_ACCESSOR: name = "accessor"; break;
    case OBJECT_KIND_METHOD: name = "function"; break;
    case OBJECT_KIND_WEAK_REF: name = "weakref"; break;
    // Leaves before the string is set, since name is still null for other kinds.
    default: return;
    }
    RValue_SetString(&result, name);
}

void F_IsInstanceOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = ConstructorName(argc, args);
    // Set early so that the returns below answer false instead of leaving the result unwritten.
    SetBool(result, false);
    if (!name) return;
    const CObjectBase* object = ObjectOf(QBGetArgument(argc, args, 0));
    if (!object) return;
    bool match = false;
    switch (object->m_objectKind) {
    case OBJECT_KIND_STRUCT:
        // Starts at the prototype, so the struct's own class name is not tested, and climbs until
        // a name matches: a struct also counts as an instance of its ancestors' constructors.
        // Names are compared whole, without the prefix stripping instanceof does.
        for (const CObjectBase* p = object->m_prototype; p && !match; p = p->m_prototype)
            match = SameText(p->m_class, name);
        break;
    case OBJECT_KIND_INSTANCE: {
        const int32_t index = static_cast<const CInstance*>(object)->i_objectindex;
        // The index is checked before it is used to look up a name.
        match = Object_Exists(index) && SameText(Object_GetName(index), name);
        break;
    }
    case OBJECT_KIND_ACCESSOR: match = SameText("accessor", name); break;
    case OBJECT_KIND_METHOD: match = SameText("function", name); break;
    case OBJECT_KIND_WEAK_REF: match = SameText("weakref", name); break;
    default: break;
    }
    SetBool(result, match);
}

// ---------------------------------------------------------------------------
// Weak references

void F_WeakRefCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc != 1) {
        RuntimeError_Printf("incorrect number of arguments to weak_ref_create");
        return;
    }
    CObjectBase* target = ObjectOf(&args[0]);
    if (!target) {
        RuntimeError_Printf("invalid argument passed to weak_ref_create");
        return;
    }
    auto* weakRef = new WeakRef();
    // The link is made in both directions: the reference points at its target, and the target is
    // told of the reference. Liveness is later judged only by whether m_target is null.
    weakRef->SetTarget(target);
    target->AddWeakRef(weakRef);
    result.pObj = weakRef;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

void F_WeakRefAlive(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc != 1) {
        RuntimeError_Printf("incorrect number of arguments to weak_ref_alive");
        return;
    }
    auto* weakRef = dynamic_cast<WeakRef*>(ObjectOf(&args[0]));
    // Anything but a weak reference leaves the result untouched, which keeps it distinct from the
    // false of a dead one.
    if (!weakRef || weakRef->m_objectKind != OBJECT_KIND_WEAK_REF) return;
    SetBool(result, weakRef->m_target != nullptr);
}

void F_WeakRefAnyAlive(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1 || argc > 3) {
        RuntimeError_Printf("incorrect number of arguments to weak_ref_any_alive");
        return;
    }
    if (KindOf(args[0]) != KIND_ARRAY) {
        RuntimeError_Printf("first argument to weak_ref_any_alive is not an array");
        return;
    }
    RValueArray* array = args[0].pArray;
    if (!array || !array->m_pArray) {
        RuntimeError_Printf("array passed to weak_ref_any_alive is invalid");
        return;
    }
    // 64-bit arithmetic keeps the sums of 32-bit script values below from overflowing.
    int64_t arrayLength = array->m_length;
    int64_t index = argc > 1 ? QBGetInt32(argc, args, 1) : 0;
    int64_t length = argc > 2 ? QBGetInt32(argc, args, 2) : arrayLength;
    int64_t start = index > 0 ? index : 0;
    // An empty array leaves here too, as start is then 0 and so is arrayLength.
    if (start >= arrayLength) return;
    // A negative index uses up part of the length before the array begins: index -2 with length 5
    // covers elements 0 to 2. The next line trims the far end: index 8 with length 5 in an array
    // of 10 covers 8 and 9.
    if (index < 0) length += index;
    if (length > arrayLength - start) length = arrayLength - start;
    // An empty range leaves the result unwritten; it does not count as false.
    if (length < 1) return;

    // Every element is looked at: one that is not a weak reference makes the
    // answer undefined, a live one makes it true.
    bool allWeak = true;
    bool anyAlive = false;
    for (int64_t i = start; i < start + length; ++i) {
        auto* weakRef = dynamic_cast<WeakRef*>(ObjectOf(&array->m_pArray[i]));
        if (!weakRef || weakRef->m_objectKind != OBJECT_KIND_WEAK_REF) {
            allWeak = false;
            continue;
        }
        if (weakRef->m_target) anyAlive = true;
    }
    if (allWeak) SetBool(result, anyAlive);
}
