// The instructions that move values between the value stack and variables:
// push (constants and variables of every target), push.l, push.g, push.b,
// push.i, pop and popv, the local-store fast path, the stack rotation,
// popz and the break instruction's sub-operations.
#include "Code/VM_ExecInternal.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainCodeObject.h"
#include "Code/Code_MainConvert.h"
#include "Code/Code_MainObject.h"
#include "Code/Code_Variable.h"
#include "Code/VM_Exec.h"
#include "Code/VM_ExecWith.h"
#include "Base/VM_ExecError.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "Instance/ScriptObjectInternal.h"
#include "Base/GameFile.h"
#include "Script/Script_Main.h"
#include "Variable/Variable_BuiltIn.h"

using ScriptObjectDetail::AsObject;

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Negative targets choose a place to look, while a target of 0 or above is an id and takes the
// default case of Read and Write. The values must match the signed low 16 bits of the instruction
// word: 0xFFF9 there is -7, the test VM_Push uses for its direct path to locals.
constexpr int32_t kTargetSelf = -1, kTargetOther = -2, kTargetAll = -3, kTargetNoone = -4, kTargetGlobal = -5,
                  kTargetBuiltin = -6, kTargetLocal = -7, kTargetLocalOrSelf = -8, kTargetStack = -9,
                  kTargetKey = -10, kTargetScope = -13, kTargetUnset = -14, kTargetArgument = -15,
                  kTargetStatic = -16;
// Layout of a reference operand: bits 0 to 26 are the slot, the bits above are flags. kRefNoIndex
// is a negative flag, so an index lies on the stack when bit 31 is clear. 0xA0000005 has bits 31
// and 29 set: slot 5, whole variable, target taken from the instruction word.
constexpr uint32_t kRefChained = 1u << 28, kRefImmediateTarget = 1u << 29, kRefAddScriptBase = 1u << 30,
                   kRefNoIndex = 1u << 31, kRefSlotMask = 0x07FFFFFFu;
// First index the chkindex sub-operation reports, so 31999 passes and 32000 does not. The other
// array operations here leave the range to the array functions.
constexpr int32_t kArrayIndexLimit = 32000;
constexpr uint32_t kFirstStringRef = 0x01000000u;
// Slot in a code's static object that marks its statics as initialised. setstatic stores 1 there
// and isstaticok tests whether the slot exists, not what it holds.
constexpr int32_t kStaticInitialisedSlot = 99999;

// A decoded variable reference; the stack parts it takes are consumed.
struct VarRef {
    int32_t target;
    int32_t slot;
    // ARRAY_INDEX_WHOLE when the variable is meant as a whole and not one element of it.
    int32_t index;
    bool chained;
    RValue holder;  // the value of target -9, the container of -10
    RValue key;     // the key of -10
};

// Only a target in the instruction takes the -9 value or the -10 container
// and key from the stack: a target taken from the stack, or one without an
// operand, finds them undefined. The load check counts each instruction's
// items from its words, which cannot show a target computed at run time.
uint8_t* Decode(uint32_t word, uint8_t* sp, const uint8_t* operand, VarRef* ref) {
    // Both start undefined because ReleaseRef goes by the target alone. A -9 that came from the
    // stack fills no holder, and freeing an undefined value then releases nothing.
    RValue_SetUndefined(&ref->holder);
    RValue_SetUndefined(&ref->key);
    // Without an operand word there is no slot and nothing is taken from the stack; -1 marks the
    // missing slot.
    if (!(word & VMWord::OperandBit)) {
        ref->target = VMWord::Immediate(word);
        ref->slot = -1;
        ref->index = ARRAY_INDEX_WHOLE;
        ref->chained = false;
        return sp;
    }
    const uint32_t op = VM_Read<uint32_t>(operand);
    ref->slot = static_cast<int32_t>(op & kRefSlotMask);
    ref->chained = (op & kRefChained) != 0;
    ref->index = ARRAY_INDEX_WHOLE;
    // The stack grows downwards and is read from the top in a fixed order: index, target, then
    // holder and key. An indexed reference with its target on the stack takes 4 + 4 = 8 bytes; an
    // indexed -10 given in the instruction takes 4 + 32 = 36.
    if (!(op & kRefNoIndex)) {
        ref->index = VM_Read<int32_t>(sp);
        sp += 4;
    }
    const bool immediate = (op & kRefImmediateTarget) != 0;
    if (immediate) {
        ref->target = VMWord::Immediate(word);
    } else {
        ref->target = VM_Read<int32_t>(sp);
        sp += 4;
    }
    // Added before the -9 and -10 tests below, so these look at the final target. An immediate of
    // 3 with this flag becomes FUNCTION_ID_SCRIPT_BASE + 3.
    if (op & kRefAddScriptBase) ref->target += FUNCTION_ID_SCRIPT_BASE;
    if (!immediate) return sp;
    if (ref->target == kTargetStack) {
        // A move of raw bits, not a counted copy: the reference that the stack item held now
        // belongs to ref. The caller continues with the advanced sp and must call ReleaseRef
        // exactly once.
        std::memcpy(&ref->holder, sp, 16);
        sp += 16;
    } else if (ref->target == kTargetKey) {
        std::memcpy(&ref->holder, sp, 16);
        std::memcpy(&ref->key, sp + 16, 16);
        sp += 32;
    }
    return sp;
}

// Releases what the reference took off the stack.
void ReleaseRef(VarRef* ref) {
    // Decides by ref->target, so the target must stay as Decode left it until the release. VM_Push
    // therefore changes a separate copy when it wants another number in its message.
    if (ref->target == kTargetStack) RValue_Free(&ref->holder);
    if (ref->target == kTargetKey) {
        RValue_Free(&ref->holder);
        RValue_Free(&ref->key);
    }
}

// A user slot declared global: -6 and the store of -8 reach the global variable.
bool GlobalSlot(int32_t slot) { return Variable_Global_IsSet(slot); }

// Target -13: the running call's argument (depth 0) or a cell of an
// enclosing scope: d steps up the locals' parent links, that object's slot 0
// holds an object whose slot 1 holds the scope. Null when a link is missing.
CObjectBase* SlotObject(CObjectBase* object, int32_t slot) {
    // Accepts a null object and passes null on, which lets ScopeCell nest two calls without a test
    // between them.
    const RValue* cell = object ? object->FindOwnVar(slot) : nullptr;
    return cell && KindOf(*cell) == KIND_OBJECT ? cell->pObj : nullptr;
}
RValue* ScopeCell(const VarRef& ref, VMFrame* frame) {
    // The slot packs two bytes here: the low one is the cell's index, the next one the depth. Slot
    // 0x0203 means cell 3, two parent links up from the frame's locals. The mask keeps the index
    // from being negative, so the argument case needs only the upper bound.
    const int32_t index = ref.slot & 0xFF, depth = (ref.slot >> 8) & 0xFF;
    if (depth == 0) return index < frame->m_argCount ? &frame->m_argBase[index] : nullptr;
    CObjectBase* object = frame->m_locals;
    for (int32_t d = 0; d < depth && object; ++d) object = object->m_prototype;
    CObjectBase* scope = SlotObject(SlotObject(object, 0), 1);
    return scope ? scope->GetOwnVar(index) : nullptr;
}

// Turns a key into text. The result points into the string that holder owns, so it is valid until
// holder is freed. Null means that the conversion failed, while a string without text gives "".
// The caller frees holder in either case.
const char* KeyText(const RValue& key, RValue* holder) {
    RValue_SetUndefined(holder);
    if (JS_ToString(holder, &key) != JS_OK || KindOf(*holder) != KIND_STRING) return nullptr;
    return holder->pRefString && holder->pRefString->m_text ? holder->pRefString->m_text : "";
}

// A key's text, released on every way out (also when a read raises).
struct KeyName {
    // Must stay declared before name: members are initialised in declaration order, and the
    // initialiser of name writes into text.
    RValue text;
    const char* name;
    explicit KeyName(const RValue& key) : name(KeyText(key, &text)) {}
    ~KeyName() { RValue_Free(&text); }
    // A copy would own the same string and free it a second time.
    KeyName(const KeyName&) = delete;
    KeyName& operator=(const KeyName&) = delete;
};

bool ReadOnHolder(const RValue& holder, int32_t slot, const char* name, const VarRef& ref, VMFrame* frame,
                  RValue* out);

// Target -10 read: an array's element, a struct's member by key, or the
// variable of that name on the instance an id designates.
bool ReadByKey(const VarRef& ref, VMFrame* frame, RValue* out) {
    const RValue& c = ref.holder;
    switch (KindOf(c)) {
    case KIND_ARRAY:
        // The key is cut to a whole number, so 2.9 reads element 2. The result counts as read
        // whatever RValue_ArrayGet returns, which keeps VM_Push out of its failed-read branch; an
        // element left unset is still reported there as not set.
        return RValue_ArrayGet(out, const_cast<RValue*>(&c), nullptr, static_cast<int32_t>(RValue_ToReal(&ref.key)), false, false) || true;
    case KIND_OBJECT:
    case KIND_PTR: {
        // A working copy whose kind is set to object, so that a pointer container goes through the
        // same keyed lookup. It is not freed here, because ref still owns what the container
        // holds.
        RValue value = c;
        value.kind = KIND_OBJECT;
        // The member the key names; one the struct lacks or holds unset is
        // looked for along the property chain.
        if (!JS_GetByKey(&value, &ref.key, out) || KindOf(*out) == KIND_UNSET) {
            const KeyName key(ref.key);
            if (key.name) JS_Get(static_cast<CObjectBase*>(c.ptr), out, key.name);
        }
        // A member found nowhere reads as undefined. Left unset, it would make VM_Push raise its
        // "not set before reading it" error.
        if (KindOf(*out) == KIND_UNSET) RValue_SetUndefined(out);
        return true;
    }
    case KIND_UNDEFINED:
    case KIND_UNSET: {
        char text[256];
        std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.", "<undefined>",
                      Variable_GetName(0, ref.slot), ref.slot, 0);
        // An unset container gives a reference error, an undefined one a runtime error. Unlike
        // Unresolved, this does not look at g_VM.lenientTargets.
        if (KindOf(c) == KIND_UNSET) JS_ThrowReferenceError(text);
        else JS_RuntimeError(text);
        RValue_SetUndefined(out);
        return true;
    }
    default: {
        // The variable the key names, on what the container designates.
        const KeyName key(ref.key);
        // The name is looked up as a variable slot first. With a slot below 0, ReadOnHolder fails
        // for a container that stands for an id, but still asks an object for the member by name.
        const int32_t slot = key.name ? Variable_FindSlot(nullptr, key.name) : -1;
        return key.name && ReadOnHolder(c, slot, key.name, ref, frame, out);
    }
    }
}

// Stores through a container and key. Every path returns true, since failures are raised here, and
// false would make VM_Pop add its "read only variable?" error. Structs and arrays are the
// containers it can write to; an id, which ReadByKey accepts, ends in the error at the bottom, or
// in a dropped store when g_VM.lenientTargets is set.
bool WriteByKey(const VarRef& ref, const RValue* value) {
    RValue& c = const_cast<RValue&>(ref.holder);
    if (KindOf(c) == KIND_OBJECT && c.pObj) {
        RValue text;
        const char* name = KeyText(ref.key, &text);
        if (!name) {
            // Freed ahead of the error, because an error that unwinds would skip a later release.
            RValue_Free(&text);
            JS_RuntimeError("could not convert array-style access key to a string");
            return true;
        }
        JS_Put(c.pObj, value, name, false);
        RValue_Free(&text);
        return true;
    }
    if (KindOf(c) == KIND_ARRAY) {
        RValue_ArraySet(&c, value, nullptr, static_cast<int32_t>(RValue_ToReal(&ref.key)));
        return true;
    }
    if (!g_VM.lenientTargets) {
        RValue text;
        const char* name = KeyText(ref.key, &text);
        char message[256];
        std::snprintf(message, sizeof message, "Variable %s[%s](%d, %d) cannot be resolved.", "<unknown>",
                      name ? name : "", ref.slot, 0);
        // The name points into text, so the message is formatted before the text is freed, and the
        // text is freed before the error can leave the function.
        RValue_Free(&text);
        JS_RuntimeError(message);
    }
    return true;
}

CObjectBase* Self(VMFrame* frame) { return AsObject(frame->m_self); }

// Gives the owner's name for the "not set" message of VM_Push. It does not look at where the value
// was searched, so -6 and -8 are both shown as "self" even if a global or local slot was involved.
const char* TargetName(const VarRef& ref, VMFrame* frame) {
    switch (ref.target) {
    case kTargetSelf: return "self";
    case kTargetOther: return "other";
    case kTargetGlobal: return "global";
    case kTargetLocal: return "local";
    case kTargetBuiltin:
    case kTargetLocalOrSelf: return "self";
    case kTargetArgument: return "argument";
    default: return ref.target >= 0 ? Variable_TargetTypeName(ref.target, frame->m_self, frame->m_other) : "<unknown>";
    }
}

// The first of the argument built-ins; the table keeps its order, so the
// slot is looked up once it exists.
int32_t BuiltinArgumentSlot() {
    static int32_t slot = -1;
    if (slot < 0) slot = Variable_BuiltIn_Find("argument_relative");
    return slot;
}

// "Variable <undefined>.name(slot, 0) cannot be resolved." for an undefined
// holder (none with the lenient-target switch) or an unset one (a reference
// error a script can catch).
void Unresolved(const RValue& holder, int32_t slot) {
    char text[256];
    std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.", "<undefined>",
                  Variable_GetName(0, slot), slot, 0);
    if (KindOf(holder) == KIND_UNSET) JS_ThrowReferenceError(text);
    else if (!g_VM.lenientTargets) JS_RuntimeError(text);
}

// Reads the variable of a slot, or the member a name gives, on what a -9
// value or a -10 container of another kind designates: the first active
// instance of an id, a struct or pointer's object, else the instance the id
// resolves to. True with out undefined after an error raised here.
bool ReadOnHolder(const RValue& holder, int32_t slot, const char* name, const VarRef& ref, VMFrame* frame,
                  RValue* out) {
    const uint32_t kind = KindOf(holder);
    if (kind == KIND_UNDEFINED || kind == KIND_UNSET) {
        Unresolved(holder, slot);
        RValue_SetUndefined(out);
        return true;
    }
    CObjectBase* object = nullptr;
    if (kind == KIND_OBJECT || kind == KIND_PTR) {
        object = static_cast<CObjectBase*>(holder.ptr);
        // A null pointer fails without a message of its own, and VM_Push then reports it as a
        // general read error.
        if (!object) return false;
    } else if (VM_KindStandsForId(kind)) {
        const int32_t id = RValue_ToInt32(&holder);
        if (slot < 0) return false;  // a name no variable has
        if (Variable_GetOnInstanceRef(id, slot, ref.index, out, ref.chained, false)) return true;
        // The flag separates two failures. When it is set, no instance was found: the error is
        // raised here, the flag cleared and true returned, so that VM_Push does not report it
        // again. When it is clear, false leaves the message to VM_Push.
        if (!g_VariableNotFound) return false;
        g_VariableNotFound = 0;
        VM_Error(frame, "Unable to find instance for object index %d", id);
        RValue_SetUndefined(out);
        return true;
    } else {
        const int32_t id = RValue_ToInt32(&holder);
        object = AsObject(Instance_ResolveTarget(frame->m_self, frame->m_other, id));
        if (!object) {
            VM_Error(frame, "Unable to get object for index %d\n", id);
            RValue_SetUndefined(out);
            return true;
        }
    }
    // The name is null when the call comes from target -9, but it is not used then: the slot of
    // such a reference is masked to 0 or above. The one -9 with slot -1 has no operand, so its
    // holder is undefined and was dealt with at the top.
    if (slot >= 0) return Variable_GetValueDirect(object, slot, ref.index, out, ref.chained, false);
    JS_Get(object, out, name);
    return true;
}

// Reads an argument through its built-in slot. The slot after the base is the array form, where
// the index picks the argument; the numbered names follow it. With a base of 10, slot 11 with
// index 3 is argument 3, and slot 14 is 14 - 10 - 2 = argument 2. Slots up to the base are no
// arguments and fail.
bool ReadArgument(const VarRef& ref, RValue* out) {
    const int32_t base = BuiltinArgumentSlot();
    int32_t number = ref.slot == base + 1 ? ref.index : ref.slot - base - 2;
    if (ref.slot <= base) return false;
    RValue_SetUndefined(out);
    // An argument that was not passed reads as undefined without an error. Write treats the same
    // case as a failed store.
    if (number < 0 || number >= g_ScriptArgumentCount) return true;
    // In the array form the index has already been used to pick the argument, so the value is
    // copied whole. With a numbered name an index still applies, to the array that the argument
    // holds.
    if (ref.slot == base + 1 || ref.index == ARRAY_INDEX_WHOLE) {
        RValue_Copy(out, &g_pScriptArguments[number]);
        return true;
    }
    return RValue_ArrayGet(out, &g_pScriptArguments[number], nullptr, ref.index, false, false) || true;
}

// Reads the variable; false when the read failed (out unset).
bool Read(const VarRef& ref, VMFrame* frame, RValue* out) {
    // Starting as unset lets VM_Push tell a read that succeeded but found no value from one that
    // delivered something.
    out->v64 = 0;
    out->flags = 0;
    out->kind = KIND_UNSET;
    switch (ref.target) {
    case kTargetSelf:
    case kTargetOther: {
        CObjectBase* object = AsObject(ref.target == kTargetSelf ? frame->m_self : frame->m_other);
        return object && Variable_GetValueDirect(object, ref.slot, ref.index, out, ref.chained, false);
    }
    case kTargetGlobal: return Variable_Global_Get(ref.slot, ref.index, out, ref.chained);
    case kTargetBuiltin:
        // The order matters: a user slot declared global wins, then the built-ins that belong to
        // no instance, and whatever is left is read from self and fails if there is none.
        if (GlobalSlot(ref.slot)) return Variable_Global_Get(ref.slot, ref.index, out, ref.chained);
        if (ref.slot < VARIABLE_SLOT_USER && ref.slot >= g_BuiltinVariableFirstGlobal)
            return Variable_BuiltIn_Get(frame->m_self, ref.slot, ref.index, out);
        return frame->m_self && Variable_GetValueDirect(Self(frame), ref.slot, ref.index, out, ref.chained, false);
    case kTargetKey: return ReadByKey(ref, frame, out);
    case kTargetScope: {
        const RValue* cell = ScopeCell(ref, frame);
        if (!cell) return false;
        RValue_Copy(out, cell);
        return true;
    }
    // Succeeds with out still unset, so VM_Push reports the variable as not set and pushes
    // undefined.
    case kTargetUnset: return true;
    case kTargetLocal:
        return frame->m_locals &&
               Variable_GetValueDirect(frame->m_locals, ref.slot, ref.index, out, ref.chained, false);
    case kTargetLocalOrSelf:
        // User slots are tried in the locals first and fall through to self when that lookup
        // fails; built-in slots go straight to self. The matching store in Write does not touch
        // the locals.
        if (ref.slot >= VARIABLE_SLOT_USER && frame->m_locals &&
            Variable_GetValueDirect(frame->m_locals, ref.slot, ref.index, out, false, false))
            return true;
        return frame->m_self && Variable_GetValueDirect(Self(frame), ref.slot, ref.index, out, ref.chained, false);
    case kTargetArgument:
        if (!ReadArgument(ref, out)) return false;
        return true;
    case kTargetStatic: {
        CObjectBase* statics = frame->m_code ? VM_GetCodeStatic(frame->m_code) : nullptr;
        return statics && Variable_GetValueDirect(statics, ref.slot, ref.index, out, ref.chained, false);
    }
    case kTargetStack: return ReadOnHolder(ref.holder, ref.slot, nullptr, ref, frame, out);
    // Setting the flag makes VM_Push choose its "Unable to find any instance" message over the
    // general one.
    case kTargetNoone: g_VariableNotFound = 1; return false;
    default: return Variable_GetOnInstanceRef(ref.target, ref.slot, ref.index, out, ref.chained, false);
    }
}

// Writes the variable; false when the store failed.
bool Write(const VarRef& ref, VMFrame* frame, const RValue* value) {
    switch (ref.target) {
    case kTargetSelf:
    case kTargetOther: {
        CObjectBase* object = AsObject(ref.target == kTargetSelf ? frame->m_self : frame->m_other);
        return object && Variable_SetValueDirect(object, ref.slot, ref.index, value);
    }
    // The result is true even for a refused index. That failure travels through g_ArrayIndexError,
    // which VM_Pop checks before it looks at the return value.
    case kTargetGlobal: Variable_Global_Set(ref.slot, ref.index, value); return true;
    case kTargetBuiltin:
        if (GlobalSlot(ref.slot)) {
            Variable_Global_Set(ref.slot, ref.index, value);
            return true;
        }
        if (ref.slot < VARIABLE_SLOT_USER && ref.slot >= g_BuiltinVariableFirstGlobal)
            return Variable_BuiltIn_Set(frame->m_self, ref.slot, ref.index, const_cast<RValue*>(value));
        return frame->m_self && Variable_SetValueDirect(Self(frame), ref.slot, ref.index, value);
    case kTargetKey: return WriteByKey(ref, value);
    case kTargetScope: {
        RValue* cell = ScopeCell(ref, frame);
        if (!cell) {
            VM_Error(frame, "Unable to find any instance for argument scope '%d / %d'", ref.slot & 0xFF,
                     (ref.slot >> 8) & 0xFF);
            // Already reported, so true keeps VM_Pop from raising a second error. The other cases
            // that raise their own error do the same.
            return true;
        }
        // The cell needs a reference of its own, as VM_Pop frees value once the store is done. The
        // copy is then moved into the cell as raw bits and must not be freed afterwards.
        RValue copy;
        RValue_Copy(&copy, value);
        RValue_Free(cell);
        std::memcpy(cell, &copy, 16);
        return true;
    }
    case kTargetLocal: {
        CObjectBase* locals = VM_Locals(frame);
        // Without a locals object the store is dropped silently.
        if (!locals) return true;
        GCContextScope scope(locals);
        RValue_ArraySet(locals->GetOwnVar(ref.slot), value, locals, ref.index);
        return true;
    }
    case kTargetLocalOrSelf:
        // Differs from the read of -8: a slot declared global goes to the global variable, any
        // other to self, and the locals are not considered.
        if (GlobalSlot(ref.slot)) {
            Variable_Global_Set(ref.slot, ref.index, value);
            return true;
        }
        return frame->m_self && Variable_SetValueDirect(Self(frame), ref.slot, ref.index, value);
    case kTargetArgument: {
        const int32_t base = BuiltinArgumentSlot();
        // Same numbering as in ReadArgument, but an argument beyond those passed is an error here:
        // false makes VM_Pop report a failed store.
        const int32_t number = ref.slot == base + 1 ? ref.index : ref.slot - base - 2;
        if (ref.slot <= base || number < 0 || number >= g_ScriptArgumentCount) return false;
        RValue_ArraySet(&g_pScriptArguments[number], value, nullptr,
                        ref.slot == base + 1 ? static_cast<int32_t>(ARRAY_INDEX_WHOLE) : ref.index);
        return true;
    }
    case kTargetStatic: {
        CObjectBase* statics = frame->m_code ? VM_GetCodeStatic(frame->m_code) : nullptr;
        if (!statics) return true;
        // An existing static is written in place, with the statics object as the collector's
        // context. A slot it does not have yet goes through the general setter below.
        if (RValue* cell = statics->FindOwnVar(ref.slot)) {
            GCContextScope scope(statics);
            RValue_ArraySet(cell, value, statics, ref.index);
            return true;
        }
        return Variable_SetValueDirect(statics, ref.slot, ref.index, value);
    }
    case kTargetStack: {
        // Numbers and references name instances; a text names none.
        const RValue& holder = ref.holder;
        const uint32_t kind = KindOf(holder);
        // A null pointer counts as written, so the store is dropped without an error.
        if (kind == KIND_OBJECT || kind == KIND_PTR)
            return !holder.ptr ||
                   Variable_SetValueDirect(static_cast<CObjectBase*>(holder.ptr), ref.slot, ref.index, value);
        if (kind != KIND_STRING && VM_KindStandsForId(kind))
            return Variable_SetOnId(RValue_ToInt32(&holder), ref.slot, ref.index, value);
        if (!g_VM.lenientTargets) {
            char text[256];
            std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.",
                          kind == KIND_UNDEFINED || kind == KIND_UNSET ? "<undefined>" : "<unknown>",
                          Variable_GetName(0, ref.slot), ref.slot, 0);
            JS_RuntimeError(text);
        }
        return true;
    }
    case kTargetAll:
    case kTargetNoone:
    case kTargetUnset:
    case -11:
    case -12:
        VM_Error(frame, "Pop :: Execution Error - Variable references invalid object (%d).%s", ref.target,
                 Variable_GetName(0, ref.slot));
        return true;
    default: return Variable_SetOnId(ref.target, ref.slot, ref.index, value);
    }
}

// Makes a new string record that the caller owns; pushed on the stack, it belongs to that stack
// item. A null text becomes an empty string. The copy includes the terminator: "abc" has length 3
// and moves 4 bytes.
RefString* StringRecord(const char* text) {
    if (!text) text = "";
    const size_t length = std::strlen(text);
    RefString* record = RefString_Alloc(length);
    std::memcpy(RefString_Text(record), text, length + 1);
    return record;
}

}  // namespace

// Returns the object that holds a code's static variables, creating it on first use. Code and
// script record end up pointing at the same object, and later calls must return that one: a second
// object would lose the statics and the initialised mark that isstaticok looks for.
CObjectBase* VM_GetCodeStatic(CCode* code) {
    // The script record of the code's index holds it once one is made.
    Script_Class* script = Script_FindByCodeIndex(code->m_index);
    if (script && script->m_pStatic) return script->m_pStatic;
    if (!code->m_pStatic) {
        code->m_pStatic = Method_CreateObject();
        code->m_pStatic->m_class = code->m_name;
    }
    if (script) script->m_pStatic = code->m_pStatic;
    return code->m_pStatic;
}

// Pushes a constant or a variable and returns the new top. Constants lie on the stack bare, in 4
// or 8 bytes without a kind, so the instruction that takes them must know the type. Variables
// occupy 16 bytes as a full RValue.
uint8_t* VM_Push(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const uint32_t type = VMWord::Type1(word);
    // A constant without its operand pushes nothing (damaged code reads no further).
    if (!(word & VMWord::OperandBit) && type != VM_SHORT && type != VM_VARIABLE) return sp;
    switch (type) {
    case VM_DOUBLE:
    case VM_LONG: sp -= 8; std::memcpy(sp, operand, 8); return sp;
    case VM_FLOAT:
    case VM_INT:
    case VM_BOOL: sp -= 4; std::memcpy(sp, operand, 4); return sp;
    case VM_SHORT: sp -= 4; VM_Write<int32_t>(sp, VMWord::Immediate(word)); return sp;
    case VM_STRING:
        sp -= 8;
        VM_Write<RefString*>(sp, StringRecord(GameFile_GetString(VM_Read<uint32_t>(operand))));
        return sp;
    case VM_DEBUGSTRING: {
        const uint32_t index = VM_Read<uint32_t>(operand);
        // A missing table, an index past its end or an empty text pushes a null pointer, not an
        // empty record. Whatever takes a string off the stack has to allow for null, as VM_PopNull
        // does.
        const char* text = g_VMDebugStrings != nullptr && index < g_VMDebugStringCount ? g_VMDebugStrings[index]
                                                                                        : nullptr;
        sp -= 8;
        VM_Write<RefString*>(sp, text && *text ? StringRecord(text) : nullptr);
        return sp;
    }
    case VM_VARIABLE: break;
    default: return sp;
    }
    // A whole local variable: its cell read directly.
    if ((word & 0xFFFF) == 0xFFF9u && (word & VMWord::OperandBit)) {
        const uint32_t op = VM_Read<uint32_t>(operand);
        // The three flags are tested together: no index, target in the instruction, not chained.
        // 0xA0000003 passes, while 0xB0000003 has the chained bit and takes the general path. An
        // absent or unset cell also continues there, so that the error is raised in one place.
        if ((op & (kRefNoIndex | kRefImmediateTarget | kRefChained)) == (kRefNoIndex | kRefImmediateTarget) &&
            frame->m_locals) {
            const RValue* cell = VM_LocalCell(frame, static_cast<int32_t>(op & kRefSlotMask), false);
            if (cell && KindOf(*cell) != KIND_UNSET) {
                sp -= 16;
                RValue_Copy(reinterpret_cast<RValue*>(sp), cell);
                return sp;
            }
        }
    }
    // No owner for what the read makes (while the collector is enabled).
    GCContextScope context(nullptr);
    VarRef ref;
    sp = Decode(word, sp, operand, &ref);
    // What the reference took goes on every way out, also when a failed read raises.
    struct Release {
        VarRef* ref;
        ~Release() { ReleaseRef(ref); }
    } release{&ref};
    RValue value;
    // Cleared first, since an index error left by an earlier operation would otherwise be blamed
    // on this read.
    g_ArrayIndexError.m_set = 0;
    const bool ok = Read(ref, frame, &value);
    const int32_t shownIndex = ref.index == ARRAY_INDEX_WHOLE ? -1 : ref.index;
    // Every outcome ends with one value on the stack. If VM_Error returns, undefined stands in for
    // the missing value, and the following instructions still find the stack depth they count on.
    if (ok && KindOf(value) == KIND_UNSET) {
        VM_Error(frame, "Variable %s.%s(%d, %d) not set before reading it.", TargetName(ref, frame),
                 Variable_GetName(0, ref.slot), ref.slot, shownIndex);
        RValue_SetUndefined(&value);
    } else if (!ok) {
        // Asked before the other causes, because this record carries the index and length for the
        // most exact message.
        if (g_ArrayIndexError.m_set) {
            g_ArrayIndexError.m_set = 0;
            VM_Error(frame, "Push :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                     g_ArrayIndexError.m_index, g_ArrayIndexError.m_length, ref.target,
                     Variable_GetName(0, ref.slot), ref.slot, shownIndex);
        } else if (g_VariableNotFound) {
            VM_Error(frame, "Unable to find any instance for object index '%d' name '%s'", ref.target,
                     Variable_GetName(0, ref.slot));
        } else {
            // Self is named by its instance's id.
            int32_t target = ref.target;
            if (target == kTargetSelf && frame->m_self &&
                AsObject(frame->m_self)->m_objectKind == OBJECT_KIND_INSTANCE)
                target = Instance_GetId(frame->m_self);
            VM_Error(frame, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", target,
                     Variable_GetName(0, ref.slot), ref.slot, shownIndex);
        }
        RValue_SetUndefined(&value);
    }
    // The stack takes over the value here, which is why it is not freed on the way out.
    return VM_PushValue(sp, value);
}

// Finds a local's cell and remembers its address in the frame's cache. With create set, the locals
// object and the cell are made when missing; otherwise null reports their absence. The cache
// relies on a cell keeping its address for as long as the frame has the same locals object.
RValue* VM_LocalCellMiss(VMFrame* frame, int32_t slot, bool create) {
    CObjectBase* locals = create ? VM_Locals(frame) : frame->m_locals;
    if (!locals) return nullptr;
    if (frame->m_cacheLocals != locals) {
        // The cached addresses point into the previous locals object, so all entries are emptied
        // before the new one is recorded. Slots are masked to 0 or above, so -1 matches none.
        for (VMFrame::LocalCell& e : frame->m_localCache) e = {-1, nullptr};
        frame->m_cacheLocals = locals;
    }
    RValue* cell = create ? locals->GetOwnVar(slot) : locals->FindOwnVar(slot);
    // A miss is not recorded, so a cell created later will be found. A slot that maps to an
    // occupied entry replaces what was there.
    if (cell) frame->m_localCache[VM_LocalCacheEntry(slot)] = {slot, cell};
    return cell;
}

// The direct part looks at the slot and ignores the index, target and chained bits, so it suits
// nothing but a plain reference to a whole local. A missing or unset cell is handed to VM_Push
// with sp unchanged, which raises the error.
uint8_t* VM_PushLocalFast(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const RValue* cell = VM_LocalCell(frame, static_cast<int32_t>(VM_Read<uint32_t>(operand) & kRefSlotMask), false);
    if (!cell || KindOf(*cell) == KIND_UNSET) [[unlikely]]
        return VM_Push(word, sp, operand, frame);
    sp -= 16;
    // A kind that owns a reference needs the counted copy, because the cell keeps its own. For
    // plain kinds the 16 bytes are all there is.
    if (KindIsOwning(cell->kind)) RValue_Copy(reinterpret_cast<RValue*>(sp), cell);
    else std::memcpy(sp, cell, 16);
    return sp;
}

// Maps a built-in slot to the number of the argument it names. With a base of 10, slot 12 gives 0,
// and slot 11, the array form, gives -1, as does any slot while the base is not in the table.
int32_t VM_ArgumentNumber(int32_t slot) {
    const int32_t base = BuiltinArgumentSlot();
    return base < 0 || slot - base - 2 < 0 ? -1 : slot - base - 2;
}

// Like VM_PushLocalFast, this ignores index and target bits in its direct part and suits a
// numbered argument read as a whole.
uint8_t* VM_PushArgumentFast(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const int32_t number = VM_ArgumentNumber(static_cast<int32_t>(VM_Read<uint32_t>(operand) & kRefSlotMask));
    // argument[...] and the names before the numbered ones take the general path.
    if (number < 0) [[unlikely]]
        return VM_Push(word, sp, operand, frame);
    sp -= 16;
    auto* out = reinterpret_cast<RValue*>(sp);
    if (number >= g_ScriptArgumentCount) {
        RValue_SetUndefined(out);
        return sp;
    }
    const RValue& argument = g_pScriptArguments[number];
    // The 16 bytes reserved above are given back first, since VM_Push decodes from the original
    // top and makes its own room.
    if (KindOf(argument) == KIND_UNSET) [[unlikely]]
        return VM_Push(word, sp + 16, operand, frame);
    if (KindIsOwning(argument.kind)) RValue_Copy(out, &argument);
    else std::memcpy(out, &argument, 16);
    return sp;
}

uint8_t* VM_PushDoubleFast(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame*) {
    sp -= 8;
    std::memcpy(sp, operand, 8);
    return sp;
}

// Reads the cell in the frame's locals object itself, without the cell cache or a property chain.
// An absent or unset local raises an error and still pushes undefined, so the depth stays right if
// the error returns.
uint8_t* VM_PushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const int32_t slot = static_cast<int32_t>(VM_Read<uint32_t>(operand) & kRefSlotMask);
    const RValue* cell = frame->m_locals ? frame->m_locals->FindOwnVar(slot) : nullptr;
    RValue value;
    if (!cell || KindOf(*cell) == KIND_UNSET) {
        VM_Error(frame, "local variable %s(%d) not set before reading it.", Variable_GetName(0, slot), slot);
        RValue_SetUndefined(&value);
    } else {
        RValue_Copy(&value, cell);
    }
    (void)word;
    return VM_PushValue(sp, value);
}

// The same for the global object. While g_pGlobal is null, each global counts as not set.
uint8_t* VM_PushGlobal(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const int32_t slot = static_cast<int32_t>(VM_Read<uint32_t>(operand) & kRefSlotMask);
    const RValue* cell = g_pGlobal ? g_pGlobal->FindOwnVar(slot) : nullptr;
    RValue value;
    if (!cell || KindOf(*cell) == KIND_UNSET) {
        VM_Error(frame, "global variable name '%s' index (%d) not set before reading it.", Variable_GetName(0, slot),
                 slot);
        RValue_SetUndefined(&value);
    } else {
        RValue_Copy(&value, cell);
    }
    return VM_PushValue(sp, value);
}

uint8_t* VM_PushBuiltin(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const int32_t slot = static_cast<int32_t>(VM_Read<uint32_t>(operand) & kRefSlotMask);
    RValue value;
    // Starts as the number 0, so a slot out of range still leaves a valid value to push if the
    // error returns.
    value.val = 0.0;
    value.flags = 0;
    value.kind = KIND_NUMBER;
    // Without an instance only the global built-ins can be read.
    if (slot >= g_BuiltinVariableFirstGlobal && slot < g_BuiltinVariableCount)
        Variable_BuiltIn_Get(nullptr, slot, ARRAY_INDEX_WHOLE, &value);
    else
        VM_Error(frame, "DoPushBuiltin :: variable index is out of range %d max is %d", slot, g_BuiltinVariableCount);
    return VM_PushValue(sp, value);
}

// Pushes the signed 16-bit immediate as four bytes, as VM_Push does for VM_SHORT: low bits 0xFFFF
// push -1.
uint8_t* VM_PushI(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame*) {
    sp -= 4;
    VM_Write<int32_t>(sp, VMWord::Immediate(word));
    return sp;
}

// Stores a 16-byte value into a local. From the top, the stack holds an optional index, an
// optional target and the value. All are consumed, and without a locals object the value is simply
// released.
uint8_t* VM_PopLocalFast(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const uint32_t op = VM_Read<uint32_t>(operand);
    int32_t index = ARRAY_INDEX_WHOLE;
    if (!(op & kRefNoIndex)) {
        index = VM_Read<int32_t>(sp);
        sp += 4;
    }
    // A target on the stack is stepped over unread, as this handler writes to the locals in any
    // case.
    if (!(op & kRefImmediateTarget)) sp += 4;
    auto* value = reinterpret_cast<RValue*>(sp);
    if (CObjectBase* locals = VM_Locals(frame)) {
        RValue* cell = VM_LocalCell(frame, static_cast<int32_t>(op & kRefSlotMask), true);
        // Both sides must be free of references. A bit copy takes none for the new value and
        // releases none of the old, so a number stored over a string has to go through
        // RValue_ArraySet. An index also needs the general store.
        if (index == static_cast<int32_t>(ARRAY_INDEX_WHOLE) && !KindIsOwning(value->kind) && !KindIsOwning(cell->kind)) {
            // A number into a cell that holds no reference: a plain copy.
            RValue_CopyBits(cell, value);
            return sp + 16;
        }
        g_ArrayIndexError.m_set = 0;
        {
            GCContextScope scope(locals);
            RValue_ArraySet(cell, value, locals, index);
        }
        if (g_ArrayIndexError.m_set) {
            // An index the array refuses is reported, as the general store does.
            g_ArrayIndexError.m_set = 0;
            // The value is released before the error, which may not return, and its stack slot is
            // set to undefined so that it no longer refers to what was freed.
            RValue_Free(value);
            RValue_SetUndefined(value);
            VM_Error(frame, "Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                     g_ArrayIndexError.m_index, g_ArrayIndexError.m_length, kTargetLocal,
                     Variable_GetName(0, static_cast<int32_t>(op & kRefSlotMask)),
                     static_cast<int32_t>(op & kRefSlotMask), index);
            return sp + 16;
        }
    }
    (void)word;
    RValue_Free(value);
    return sp + 16;
}

// Has three forms, chosen by the first type. VM_SHORT rotates stack items and stores nothing.
// VM_INT expects the value on top with the reference below it. VM_VARIABLE expects the reference
// on top and the value below. The second type tells how the value is laid out.
uint8_t* VM_Pop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const uint32_t type1 = VMWord::Type1(word), type2 = VMWord::Type2(word);
    if (type1 == VM_SHORT) {
        // Rotation: the top item goes below the n bytes under it; the new top
        // is m bytes up.
        const uint32_t size = type2 <= VM_STRING ? g_VMSlotSize[type2] : 0;
        // Both distances are signed bytes counted in units of four. With 16-byte items, low bits
        // 0x0004 give n = 16 and m = 0: the top item is saved, the next one moves up into its
        // place and the saved one goes below it, which swaps the two.
        const int32_t n = 4 * static_cast<int8_t>(word & 0xFF), m = 4 * static_cast<int8_t>((word >> 8) & 0xFF);
        // Held to the items the running level holds, also for code buffers
        // that arrive after the load check.
        const int64_t depth = VM_LevelBase(frame) - sp;
        if (m < 0 || m > depth || (n > 0 && n + static_cast<int64_t>(size) > depth)) {
            VM_StackRanOut(frame);
            return sp;
        }
        // With n at 0 or below nothing is rotated, and the top just moves by m bytes.
        if (n <= 0) return sp + m;
        uint8_t saved[16];
        std::memcpy(saved, sp, size);
        // The ranges overlap when n is larger than the item, hence memmove.
        std::memmove(sp, sp + size, static_cast<size_t>(n));
        std::memcpy(sp + n, saved, size);
        return sp + m;
    }
    if (type1 != VM_VARIABLE && type1 != VM_INT) {
        VM_Error(frame, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    RValue value;
    uint32_t taken = 0;
    VarRef ref;
    uint8_t* at = sp;
    if (type1 == VM_INT) {
        // The value first, then the reference.
        if (type2 > VM_STRING || type2 == VM_FLOAT) {
            VM_Error(frame, "Pop :: Execution Engine");
            return sp;
        }
        taken = VM_TakeItem(type2, sp, &value);
        if (type2 == VM_LONG) {
            // A 64-bit integer is stored as a double, which is exact up to 2^53; 2^53 + 1 becomes
            // 2^53.
            value.val = static_cast<double>(value.v64);
            value.kind = KIND_NUMBER;
        }
        at = Decode(word, sp + taken, operand, &ref);
    } else {
        at = Decode(word, sp, operand, &ref);
        if (type2 == VM_DELETE) {
            RValue result;
            result.flags = 0;
            result.kind = KIND_BOOL;
            result.val = 0.0;
            // Deleting a local removes nothing. It answers true if the variable is absent or
            // undefined, and false if it holds a value.
            if (ref.target == kTargetLocal && frame->m_locals) {
                const RValue* cell = frame->m_locals->FindOwnVar(ref.slot);
                result.val = !cell || KindOf(*cell) == KIND_UNDEFINED ? 1.0 : 0.0;
            } else if ((ref.target == kTargetKey || ref.target == kTargetStack) && KindOf(ref.holder) == KIND_UNSET) {
                // Released before the throw, because the guard that covers the store further down
                // does not exist yet at this point.
                ReleaseRef(&ref);
                JS_ThrowReferenceError("Cannot find variable to delete");
                // Not unwound (silenced): the delete gives false as its value.
                return VM_PushValue(at, result);
            } else if (ref.target == kTargetKey && KindOf(ref.holder) == KIND_OBJECT && ref.holder.pObj) {
                // The struct's delete hook answers.
                CObjectBase* object = ref.holder.pObj;
                RValue text;
                const char* name = KeyText(ref.key, &text);
                // If the key has no text, no hook is asked and undefined is pushed as the result.
                RValue_SetUndefined(&result);
                if (name) {
                    if (object->m_deleteProperty) object->m_deleteProperty(object, &result, name, false);
                    else JS_DefaultDeleteProperty(object, &result, name, false);
                }
                RValue_Free(&text);
            }
            ReleaseRef(&ref);
            return VM_PushValue(at, result);
        }
        if (type2 == VM_FLOAT || type2 == VM_DEBUGSTRING || (type2 > VM_STRING && type2 != VM_UNDEFINED)) {
            ReleaseRef(&ref);
            VM_Error(frame, "Pop :: Execution Engine");
            return sp;
        }
        taken = VM_TakeItem(type2, at, &value);
        at += taken;
    }
    // The handler owns the value and what the reference took: both go on
    // every way out, also when a failed store raises.
    struct Release {
        VarRef* ref;
        RValue* value;
        ~Release() {
            ReleaseRef(ref);
            RValue_Free(value);
        }
    } release{&ref, &value};
    g_VariableNotFound = 0;
    // Cleared before the store and checked after it whatever Write returns, since several of its
    // branches return true without knowing whether the array took the index.
    g_ArrayIndexError.m_set = 0;
    const bool written = Write(ref, frame, &value);
    if (g_ArrayIndexError.m_set) {
        g_ArrayIndexError.m_set = 0;
        VM_Error(frame, "Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                 g_ArrayIndexError.m_index, g_ArrayIndexError.m_length, ref.target, Variable_GetName(0, ref.slot),
                 ref.slot, ref.index == ARRAY_INDEX_WHOLE ? -1 : ref.index);
    } else if (!written) {
        VM_Error(frame, "Pop :: Execution Error - Variable set failed %s - read only variable?",
                 Variable_GetName(0, ref.slot));
    }
    return at;
}

uint8_t* VM_PopNull(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

namespace {

// Gives the array value that an operation should work on. pushac leaves a pointer to an element on
// the stack, which is followed here; any other value stands for itself. The result can be null if
// the pointer is.
RValue* ArrayHolder(RValue* value) {
    if (KindOf(*value) == KIND_PTR) return static_cast<RValue*>(value->ptr);
    return value;
}

uint8_t* DoBreak(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    switch (word & 0xFFFF) {
    case 0x0000: {
        // A breakpoint word: it stops unless its condition says no, then the
        // instruction it covers runs with every breakpoint taken out.
        const uint8_t* address = frame->m_bytes + frame->m_current;
        uint32_t saved;
        // With no word saved for this address there is nothing to run in its place, so execution
        // continues after these four bytes.
        if (!VM_BreakpointSavedWord(address, &saved)) {
            frame->m_ip = frame->m_current + 4;
            return sp;
        }
        bool stop = true;
        const uint8_t* condition;
        int32_t size;
        if (VM_BreakpointCondition(address, &condition, &size)) {
            g_EvaluationFailed = 0;
            const double value = Debug_EvaluateCondition(condition, size);
            // A condition that cannot be evaluated stops as well. Otherwise a result above 0.5
            // counts as true: 1 stops, 0.5 does not. The failure flag is cleared before and after,
            // so it speaks for this condition alone.
            stop = g_EvaluationFailed != 0 || value > 0.5;
            g_EvaluationFailed = 0;
        }
        frame->m_ip = frame->m_current;
        VM_RemoveBreakpoints();
        if (stop) VM_Stop();
        // Read from the code itself now that the breakpoints are out, so this is the covered
        // instruction and not the breakpoint word.
        saved = VM_Read<uint32_t>(address);
        // Set before the handler runs, so that a handler which changes m_ip has the last word. The
        // breakpoints go back in once it has returned.
        frame->m_ip = frame->m_current + static_cast<int32_t>(VM_InstructionLength(saved));
        uint8_t* top = g_VMHandlers[VMWord::Handler(saved)](saved, sp, address + 4, frame);
        VM_InsertBreakpoints();
        return top;
    }
    case 0xFFF5: {  // pushref
        // The operand's top byte selects the reference type and the low 24 bits are the index.
        // They go to the upper and lower half of the 64-bit value: 0x02000005 gives 5 below and
        // 0x01000002 above.
        const uint32_t op = VM_Read<uint32_t>(operand);
        const uint32_t kind = op >> 24;
        RValue value;
        value.v64 = static_cast<int64_t>(op & 0xFFFFFF) |
                    (static_cast<int64_t>(kind == 14 ? 0x04000001u : kFirstStringRef + kind) << 32);
        value.flags = 0;
        value.kind = KIND_REF;
        return VM_PushValue(sp, value);
    }
    case 0xFFF6: {  // isnullish
        const auto* value = reinterpret_cast<const RValue*>(sp);
        // The tested value stays on the stack, and the answer is pushed on top as a 4-byte
        // integer. An unset value does not count as nullish.
        const bool nullish = KindOf(*value) == KIND_UNDEFINED || (KindOf(*value) == KIND_PTR && value->ptr == nullptr);
        sp -= 4;
        VM_Write<int32_t>(sp, nullish ? 1 : 0);
        return sp;
    }
    // Restores the owner that 0xFFF8 put aside and clears the saved one. There is room for a
    // single owner, so a second save before the restore overwrites the first.
    case 0xFFF7: g_VM.arrayOwner = g_VM.savedArrayOwner; g_VM.savedArrayOwner = nullptr; return sp;
    case 0xFFF8: g_VM.savedArrayOwner = g_VM.arrayOwner; return sp;
    case 0xFFF9: {  // setstatic
        if (CObjectBase* statics = frame->m_code ? VM_GetCodeStatic(frame->m_code) : nullptr) {
            RValue one;
            one.val = 1.0;
            one.flags = 0;
            one.kind = KIND_NUMBER;
            Variable_SetValueDirect(statics, kStaticInitialisedSlot, ARRAY_INDEX_WHOLE, &one);
        }
        return sp;
    }
    case 0xFFFA: {  // isstaticok
        CObjectBase* statics = frame->m_code ? VM_GetCodeStatic(frame->m_code) : nullptr;
        sp -= 4;
        VM_Write<int32_t>(sp, statics && statics->FindOwnVar(kStaticInitialisedSlot) ? 1 : 0);
        return sp;
    }
    // Takes the 4-byte owner off the stack. pushac stamps it on the arrays it creates.
    case 0xFFFB: g_CurrentArrayOwner = VM_Read<int32_t>(sp); return sp + 4;
    case 0xFFFC: {  // pushac
        // Steps into one element for a nested write. The index is on top with the array below it,
        // and the array's slot is overwritten with a pointer to the element. When a check fails,
        // only the index is dropped and the value stays as it was.
        const int32_t index = VM_Read<int32_t>(sp);
        RValue* value = reinterpret_cast<RValue*>(sp + 4);
        RValue* holder = ArrayHolder(value);
        if (!holder || index < 0) {
            RuntimeError_Printf("Variable Index [%d] out of range [%d]", index,
                                holder && KindOf(*holder) == KIND_ARRAY && holder->pArray ? holder->pArray->m_length : 0);
            return sp + 4;
        }
        if (KindOf(*holder) != KIND_ARRAY) {
            RuntimeError_Printf("variable is not an array");
            return sp + 4;
        }
        RValue* element = RValue_PrepareArrayWrite(holder, index);
        if (!element) {
            RuntimeError_Printf("Variable Index [%d] out of range [%d]", index, holder->pArray->m_length);
            return sp + 4;
        }
        CObjectBase* owner = holder->pArray->m_pHolder;
        if (KindOf(*element) != KIND_ARRAY) {
            // A new empty array in the element.
            RValue_Free(element);
            RValueArray* array = RValueArray_Create();
            array->m_owner = g_CurrentArrayOwner;
            element->pArray = array;
            element->flags = 0;
            element->kind = KIND_ARRAY;
            // The outer array now refers to a new one, and the collector has to be told of that
            // link.
            GC_WriteBarrier(owner, array->m_pHolder);
        }
        // Kept for popaf, which writes the element later through a bare pointer and could not tell
        // which array it belongs to.
        g_VM.arrayOwner = owner;
        // If the array itself was on the stack, its reference is given up here. The pointer that
        // replaces it owns nothing, so from now on this stack item does not keep the array alive.
        if (value == holder) RValue_Free(value);
        value->ptr = element;
        value->flags = 0;
        value->kind = KIND_PTR;
        return sp + 4;
    }
    case 0xFFFD: {  // popaf
        // Takes 36 bytes: the 4-byte index, the 16-byte pointer from pushac and the 16-byte value.
        // All three are consumed on each path, also when the pointer is of the wrong kind.
        const int32_t index = VM_Read<int32_t>(sp);
        RValue* pointer = reinterpret_cast<RValue*>(sp + 4);
        RValue* value = reinterpret_cast<RValue*>(sp + 20);
        if (KindOf(*pointer) != KIND_PTR) {
            RValue_Free(pointer);
            RValue_Free(value);
            VM_Error(frame, "Array setup incorrect");
            return sp + 36;
        }
        g_ArrayIndexError.m_set = 0;
        {
            // The array's owner is the collector's context while the element is written.
            std::optional<GCContextScope> context;
            if (g_VM.arrayOwner) context.emplace(g_VM.arrayOwner);
            RValue_ArraySet(static_cast<RValue*>(pointer->ptr), value, nullptr, index);
        }
        // The owner applies to one write. Left in place, it would become the collector's context
        // for an unrelated array.
        g_VM.arrayOwner = nullptr;
        RValue_Free(value);
        if (g_ArrayIndexError.m_set) {
            g_ArrayIndexError.m_set = 0;
            RuntimeError_Printf("Variable Index [%d] out of range [%d]", g_ArrayIndexError.m_index,
                                g_ArrayIndexError.m_length);
        }
        return sp + 36;
    }
    case 0xFFFE: {  // pushaf
        const int32_t index = VM_Read<int32_t>(sp);
        RValue* value = reinterpret_cast<RValue*>(sp + 4);
        // Read into a temporary first, because freeing the container below could destroy the
        // element with it. It stays undefined if the read delivers nothing.
        RValue element;
        RValue_SetUndefined(&element);
        g_ArrayIndexError.m_set = 0;
        if (!RValue_ArrayGet(&element, ArrayHolder(value), nullptr, index, false, false) && g_ArrayIndexError.m_set) {
            g_ArrayIndexError.m_set = 0;
            RuntimeError_Printf("Variable Index [%d] out of range [%d]", g_ArrayIndexError.m_index,
                                g_ArrayIndexError.m_length);
        }
        // A pointer owns nothing and is just overwritten; any other container gives up its
        // reference. The element then takes its place in the same 16 bytes.
        if (KindOf(*value) != KIND_PTR) RValue_Free(value);
        std::memcpy(value, &element, 16);
        return sp + 4;
    }
    case 0xFFFF: {  // chkindex
        // Only checks: the index stays on the stack for the instruction that uses it.
        const int32_t index = VM_Read<int32_t>(sp);
        if (index < 0) VM_Error(frame, "Array index must be positive");
        else if (index >= kArrayIndexLimit) VM_Error(frame, "Array index must be < %d", kArrayIndexLimit);
        return sp;
    }
    default: VM_Error(frame, "Unhandled break instruction %08x", word); return sp;
    }
}

}  // namespace

// Drops the top item and releases what it owns. The type must match the item that was pushed, as
// it alone decides how many bytes go. Opcode 0xFF shares this handler and is passed on to DoBreak.
uint8_t* VM_PopNull(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    if (VMWord::Opcode(word) == 0xFF) return DoBreak(word, sp, operand, frame);
    switch (VMWord::Type1(word)) {
    case VM_DOUBLE:
    case VM_LONG: return sp + 8;
    case VM_FLOAT:
    case VM_INT:
    case VM_BOOL: return sp + 4;
    case VM_STRING:
        if (RefString* text = VM_Read<RefString*>(sp)) RefString_Release(text);
        return sp + 8;
    case VM_VARIABLE: {
        auto* value = reinterpret_cast<RValue*>(sp);
        if (KindOf(*value) == KIND_UNSET) JS_ThrowReferenceError("DoPopNull : Could not find variable");
        RValue_Free(value);
        return sp + 16;
    }
    default: return sp;
    }
}
