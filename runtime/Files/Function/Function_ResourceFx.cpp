// The layer effect built-ins: FX objects made from definitions, their
// parameters read and written by name, and FX objects put on, read from,
// cleared from and enabled on room layers.
#include "Shader/EffectsManager.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Function/Function_Layer.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_GC.h"
#include "Instance/ScriptObject.h"
#include "Layer/Layer_Types.h"
#include "Room/Room_Types.h"

#include <cstring>

namespace {

// The preset, then the count: false after raising the message.
bool Begin(RValue& result, int argc, bool countOk, const char* message, double preset = -1.0) {
    // The preset is written before the count is tested, so every later early return leaves a
    // defined result. With the default, a failed call answers -1, and a handler that returns
    // nothing useful also answers -1 when it succeeds.
    Result_SetReal(result, preset);
    if (countOk) return true;
    // The message goes through "%s" so that a percent sign in it is printed as text and not read
    // as a format directive.
    RuntimeError_Printf("%s", message);
    return false;
}

// The FX object argument, or null after raising the message.
EffectObject* FxArg(int argc, RValue* args, int index, const char* message) {
    const RValue* value = QBGetArgument(argc, args, index);
    // The kind test must come before the cast, since static_cast checks nothing at run time. The
    // pointer returned is the argument's own object, not a copy, so the setters below change the
    // FX object that the script still holds.
    if (EffectsManager::IsEffectObject(*value)) return static_cast<EffectObject*>(value->pObj);
    RuntimeError_Printf("%s", message);
    return nullptr;
}

// The host's member of a declared parameter, created as undefined when absent.
RValue* ParamCell(EffectObject* fx, const char* name) {
    // Reading can write: a declared parameter with no member yet is added to the host as
    // undefined, then looked up again to get its cell. The second lookup may still give null, so
    // callers test the result. Callers must also make sure that m_host is set and that the name is
    // declared, otherwise a misspelled name would become a new member.
    bool found = false;
    RValue* cell = EffectsManager::GetStructMember(fx->m_host, name, &found);
    if (found && cell) return cell;
    RValue undefined;
    RValue_SetUndefined(&undefined);
    fx->m_host->SetVarValue(name, &undefined, 0);
    return EffectsManager::GetStructMember(fx->m_host, name, &found);
}

void StoreParam(EffectObject* fx, const char* name, const RValue* value) {
    // A name that the effect does not declare is dropped without a message, which keeps stray
    // members off the host. For example, setting "foo" on an effect that declares only "bar"
    // changes nothing, and the script still gets -1.
    if (!fx->m_host || !fx->m_info->FindParam(name)) return;
    fx->m_host->SetVarValue(name, value, 0);
}

void CopyTo(RValue& result, const RValue* value) {
    // The old value is released first, because freeing after the copy would release the new value
    // instead. The source must therefore not be result itself; callers pass a host cell or a
    // layer's effect.
    RValue_Free(&result);
    RValue_Copy(&result, value);
}

void SetFlag(CObjectBase* host, bool on) {
    RValue flag;
    // The full 64-bit payload is cleared before the 32-bit part is set, so no stale bits remain
    // beside the 0 or 1. F_FxGetSingleLayer reads the same member back by this exact name, so the
    // two strings must change together. The host is not tested here, which leaves that to the
    // caller.
    flag.v64 = 0;
    flag.v32 = on ? 1 : 0;
    flag.flags = 0;
    flag.kind = KIND_INT32;
    host->SetVarValue("zkAffectsSingleLayerOnly", &flag, 0);
}

// A plain struct with a prototype of its own, class "EffectParameterObject".
void NewParameterStruct(RValue* out) {
    // The struct is built first, then its prototype is filled in completely before the two are
    // joined. Only the struct's own class name lacks the double brackets; the prototype's carries
    // them.
    JS_ConstructObject(out);
    CObjectBase* prototype = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_PROTOTYPE, false);
    prototype->m_flags |= OBJECT_FLAG_ALIVE;
    prototype->m_class = "[[EffectParameterObject]]";
    // The chain ends here, so nothing is inherited from a general object prototype. That is why
    // toString is placed on this prototype directly below.
    prototype->m_prototype = nullptr;
    prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
    prototype->SetVarObject("toString", JS_CreateNativeFunction(JS_Object_ToString, 0, false), 0);
    CObjectBase::SetPrototype(out->pObj, prototype);
    // The collector is told about the new reference from the struct to its prototype. Without the
    // barrier, it could miss that link and reclaim a prototype still in use.
    GC_WriteBarrier(out->pObj, prototype);
    out->pObj->m_class = "EffectParameterObject";
}

// ---------------------------------------------------------------------------
// FX objects

void F_FxCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Begin(result, argc, argc == 1, "fx_create() - wrong number of arguments")) return;
    EffectObject* fx = EffectsManager::CreateEffect(QBGetString(argc, args, 0));
    // When no effect can be made for the name, the preset -1 stays as the answer and this handler
    // raises no message of its own. A script can tell the cases apart by checking for -1 before
    // using the value.
    if (!fx) return;
    RValue_Free(&result);
    // The new object goes straight into result without a further copy. Payload, flags and kind are
    // all set, since a leftover kind would make the pointer be read as another type.
    result.pObj = fx;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

void F_FxGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Begin(result, argc, argc == 1, "fx_get_name() - wrong number of arguments")) return;
    EffectObject* fx = FxArg(argc, args, 0, "fx_get_name() - parameter should be an FX object");
    if (!fx) return;
    RValue_Free(&result);
    // A definition without a name answers an empty string, because the null pointer must not reach
    // the string constructor.
    RValue_InitString(&result, fx->m_info->name ? fx->m_info->name : "");
}

void F_FxGetParameterNames(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Begin(result, argc, argc == 1, "fx_get_parameter_names() - wrong number of arguments")) return;
    EffectObject* fx = FxArg(argc, args, 0, "fx_get_parameter_names() - parameter should be an FX object");
    // An effect that declares no parameters answers -1, not an empty array, so scripts must check
    // before taking a length. The same holds for a missing host.
    if (!fx || !fx->m_host || fx->m_info->paramCount == 0) return;
    const int32_t n = fx->m_info->paramCount;
    RValueArray* array = Array_New(n);
    for (int32_t i = 0; i < n; ++i) {
        // Each slot is released before it is overwritten. A null name still fills its slot with an
        // empty string, so position i in the array always matches params[i]: names "a", null, "b"
        // give "a", "", "b".
        RValue_Free(&array->m_pArray[i]);
        RValue_InitString(&array->m_pArray[i], fx->m_info->params[i].name ? fx->m_info->params[i].name : "");
    }
    Array_SetResult(result, array);
}

void F_FxGetParameter(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Begin(result, argc, argc == 2, "fx_get_parameter() - wrong number of arguments")) return;
    EffectObject* fx = FxArg(argc, args, 0, "fx_get_parameter() - first parameter should be an FX object");
    if (!fx || !fx->m_host) return;
    const char* name = QBGetString(argc, args, 1);
    // The declared test comes before ParamCell, which would otherwise create the member. An
    // undeclared name therefore answers -1, while a declared parameter that was never set answers
    // undefined.
    if (!fx->m_info->FindParam(name)) return;
    if (RValue* cell = ParamCell(fx, name)) CopyTo(result, cell);
}

void F_FxGetParameters(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Begin(result, argc, argc == 1, "fx_get_parameters() - wrong number of arguments")) return;
    EffectObject* fx = FxArg(argc, args, 0, "fx_get_parameters() - parameter should be an FX object");
    if (!fx || !fx->m_host || fx->m_info->paramCount == 0) return;
    RValue out;
    RValue_SetUndefined(&out);
    // The values go into a fresh struct, so assigning a member of it later does not set the
    // parameter on the FX object. The script has to pass the struct to fx_set_parameters for that.
    NewParameterStruct(&out);
    for (int32_t i = 0; i < fx->m_info->paramCount; ++i) {
        const char* name = fx->m_info->params[i].name;
        // A null name is skipped because a struct member needs a name. The struct can thus have
        // fewer members than paramCount, unlike the array from F_FxGetParameterNames, which keeps
        // a slot for it.
        if (!name) continue;
        if (RValue* cell = ParamCell(fx, name)) out.pObj->SetVarValue(name, cell, 0);
    }
    RValue_Free(&result);
    // The struct passes to result by this assignment, which is why out is not freed afterwards as
    // the temporary in F_FxSetParameter is.
    result = out;
}

void F_FxGetSingleLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The preset is 0 and not -1 because the answer is a yes or no, and -1 could be taken for true
    // in a script's test.
    if (!Begin(result, argc, argc == 1, "fx_get_single_layer() - wrong number of arguments", 0.0)) return;
    EffectObject* fx = FxArg(argc, args, 0, "fx_get_single_layer() - parameter should be an FX object");
    if (!fx) return;
    bool found = false;
    RValue* flag = EffectsManager::GetStructMember(fx->m_host, "zkAffectsSingleLayerOnly", &found);
    // The && terms bind before the ?:, so the whole test picks the number. A missing member or one
    // that converts to false gives 0, and a stored 1 gives 1.
    Result_SetReal(result, found && flag && RValue_ToBool(flag) ? 1.0 : 0.0);
}

void F_FxSetParameter(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // At least one value must follow the object and the name, and there is no upper limit here.
    if (!Begin(result, argc, argc >= 3, "fx_set_parameter() - wrong number of arguments")) return;
    EffectObject* fx = FxArg(argc, args, 0, "fx_set_parameter() - first parameter should be an FX object");
    if (!fx) return;
    const char* name = QBGetString(argc, args, 1);
    if (argc == 3) {
        // A single value is stored as it is, so a plain number does not turn into an array of one
        // element.
        StoreParam(fx, name, &args[2]);
        return;
    }
    RValue values;
    RValue_SetUndefined(&values);
    // Several values become one array parameter. With fx, "c", 1, 2, 3 the count is 5, so the
    // array has 5 - 2 = 3 slots, and args[2] to args[4] land in slots 0 to 2.
    RValueArray* array = Array_New(argc - 2);
    for (int i = 2; i < argc; ++i) RValue_Copy(&array->m_pArray[i - 2], &args[i]);
    Array_SetResult(values, array);
    StoreParam(fx, name, &values);
    // The temporary is released only after the store has read it. It holds the array built above,
    // so skipping this would leave that hold behind on every call with several values.
    RValue_Free(&values);
}

void F_FxSetParameters(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Begin(result, argc, argc == 2, "fx_set_parameters() - wrong number of arguments")) return;
    EffectObject* fx = FxArg(argc, args, 0, "fx_set_parameters() - first parameter should be an FX object");
    if (!fx) return;
    const RValue* given = QBGetArgument(argc, args, 1);
    // Both the kind and the pointer are tested before the struct is searched, so a number or an
    // empty object reference ends in the message.
    if (KindOf(*given) != KIND_OBJECT || !given->pObj) {
        RuntimeError_Printf("fx_set_parameters() - second parameter should be a parameter struct");
        return;
    }
    // The loop follows the declared parameters and not the members of the given struct. Extra
    // members are therefore ignored, and absent ones leave the current value alone: with "a" and
    // "b" declared, a struct holding "b" and "z" changes only "b".
    for (int32_t i = 0; i < fx->m_info->paramCount; ++i) {
        const char* name = fx->m_info->params[i].name;
        bool found = false;
        RValue* member = EffectsManager::GetStructMember(given->pObj, name, &found);
        if (found && member) StoreParam(fx, name, member);
    }
}

void F_FxSetSingleLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Begin(result, argc, argc == 2, "fx_set_single_layer() - wrong number of arguments")) return;
    EffectObject* fx = FxArg(argc, args, 0, "fx_set_single_layer() - first parameter should be an FX object");
    // The host is tested here because SetFlag writes to it without looking.
    if (fx && fx->m_host) SetFlag(fx->m_host, QBGetBool(argc, args, 1));
}

// ---------------------------------------------------------------------------
// Layers

void F_LayerSetFx(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Begin(result, argc, argc == 2, "layer_set_fx() - wrong number of arguments")) return;
    // The FX argument is checked before the layer is looked up, so a wrong object raises its
    // message and leaves both the layer and the room untouched.
    EffectObject* fx = FxArg(argc, args, 1, "layer_set_fx() - second parameter should be an FX object");
    if (!fx) return;
    CRoom* room = layerfn::Room();
    CLayer* layer = layerfn::LayerArg(room, argc, args, 0);
    if (!layer) return;
    EffectsManager::SetLayerEffect(layer, args[1]);
    // The room keeps its own record of layers with effects by id. It must be updated together with
    // the layer's value, and F_LayerClearFx undoes both steps in the same order.
    room->AddLayerWithEffect(layer->m_id);
}

void F_LayerGetFx(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Begin(result, argc, argc == 1, "layer_get_fx() - wrong number of arguments")) return;
    CLayer* layer = layerfn::LayerArg(layerfn::Room(), argc, args, 0);
    // A layer whose effect is undefined, as after layer_clear_fx, fails the test and the answer
    // stays -1.
    if (layer && EffectsManager::IsEffectObject(layer->m_effect)) CopyTo(result, &layer->m_effect);
}

void F_LayerClearFx(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Begin(result, argc, argc == 1, "layer_clear_fx() - wrong number of arguments")) return;
    CRoom* room = layerfn::Room();
    CLayer* layer = layerfn::LayerArg(room, argc, args, 0);
    if (!layer) return;
    RValue undefined;
    RValue_SetUndefined(&undefined);
    // Setting undefined replaces the effect, so IsEffectObject no longer accepts it. The id is
    // then taken out of the room's record, which would otherwise go on listing a layer without an
    // effect.
    EffectsManager::SetLayerEffect(layer, undefined);
    room->RemoveLayerWithEffect(layer->m_id);
}

void F_LayerEnableFx(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Begin(result, argc, argc == 2, "layer_enable_fx() - wrong number of arguments")) return;
    CLayer* layer = layerfn::LayerArg(layerfn::Room(), argc, args, 0);
    // Only the wanted state is written, whether or not the layer has an effect at this moment.
    // F_LayerFxIsEnabled reads the same field, so a script sees its own change at once.
    if (layer) layer->m_effectToBeEnabled = QBGetBool(argc, args, 1) ? 1 : 0;
}

void F_LayerFxIsEnabled(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The preset is 1, so a layer that cannot be found reports as enabled. The answer is thus no
    // proof that the layer exists.
    if (!Begin(result, argc, argc == 1, "layer_fx_is_enabled() - wrong number of arguments", 1.0)) return;
    CLayer* layer = layerfn::LayerArg(layerfn::Room(), argc, args, 0);
    if (layer) Result_SetReal(result, layer->m_effectToBeEnabled ? 1.0 : 0.0);
}

}  // namespace

// The handlers have internal linkage, so taking their addresses here is what makes them reachable
// from outside. Each name should match the one in its handler's messages, and the last number
// repeats the count that the handler tests through Begin.
void Function_ResourceFx_Register() {
    RegisterBuiltinFunction("fx_create", &F_FxCreate, 1);
    RegisterBuiltinFunction("fx_get_name", &F_FxGetName, 1);
    RegisterBuiltinFunction("fx_get_parameter_names", &F_FxGetParameterNames, 1);
    RegisterBuiltinFunction("fx_get_parameter", &F_FxGetParameter, 2);
    RegisterBuiltinFunction("fx_get_parameters", &F_FxGetParameters, 1);
    RegisterBuiltinFunction("fx_get_single_layer", &F_FxGetSingleLayer, 1);
    // This handler takes a variable number of arguments, so the row gives -1 in place of a fixed
    // count, and the lower limit of three is enforced in the handler itself.
    RegisterBuiltinFunction("fx_set_parameter", &F_FxSetParameter, -1);
    RegisterBuiltinFunction("fx_set_parameters", &F_FxSetParameters, 2);
    RegisterBuiltinFunction("fx_set_single_layer", &F_FxSetSingleLayer, 2);
    RegisterBuiltinFunction("layer_set_fx", &F_LayerSetFx, 2);
    RegisterBuiltinFunction("layer_get_fx", &F_LayerGetFx, 1);
    RegisterBuiltinFunction("layer_clear_fx", &F_LayerClearFx, 1);
    RegisterBuiltinFunction("layer_enable_fx", &F_LayerEnableFx, 2);
    RegisterBuiltinFunction("layer_fx_is_enabled", &F_LayerFxIsEnabled, 1);
}
