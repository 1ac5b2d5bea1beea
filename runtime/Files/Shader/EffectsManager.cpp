// The layer effect manager: FX objects and their hosts, the effects of room
// layers (made at game start, stepped each game step, told of room start and
// end), the layer drawing's calls into a host, and the temporary-surface pool.
//   ---- State
//   ---- FX objects
//   ---- Creating effects
//   ---- Layers
//   ---- Stepping and notifications
//   ---- The temporary-surface pool
//   ---- The runner's entry points
#include "Shader/EffectsManager.h"

#include "Code/Code_Main.h"
#include "Code/Code_Function.h"
#include "Base/Code_Value.h"
#include "Code/VM_ExecCall.h"
#include "Graphics/Graphics_Surface.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_GC.h"
#include "Instance/ScriptObject.h"
#include "Instance/ScriptObjectInternal.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Base/Debug_Console.h"
#include "MemoryManager.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Room/Room_Main.h"
#include "Base/Run_Main.h"
#include "Script/Script_Main.h"
#include "Shader/Shader_Main.h"

#include <cstring>

// ---------------------------------------------------------------------------
// State

namespace {

// One pooled surface, handed out again only to a request for exactly the same width and height.
// Each entry is its own allocation and the pool array holds pointers, so entries stay put when the
// array grows.
struct PoolEntry {
    int32_t width, height, surface;
    int32_t releaseFrame;  // -1 before the first release
    bool inUse;
};

// Shutdown resets every field here except frame, so the counter keeps rising if Init runs again.
struct ManagerState {
    CInstance* root = nullptr;  // self of effect constructors; a collector root
    // Advanced once at the end of Step. It serves both as the stamp that stops an effect from
    // being stepped twice and as the clock by which released surfaces age.
    int32_t frame = 0;
    PoolEntry** pool = nullptr;
    int32_t poolCount = 0, poolCapacity = 0;
    bool initialised = false;
};
ManagerState s_manager;

// Enters a newly built object in the collector's tables. The handle and generation have to be
// stored first, because both are passed on to the tracking call.
void Register(CObjectBase* object) {
    object->m_handle = GCObjectTable::Add(&g_GCObjectTable, object);
    object->m_generation = GC_GetCurrentGeneration();
    GC_TrackHandle(object->m_generation, object->m_handle);
}

// A null pointer, as comes back from a failed member lookup, is accepted and gives false. The kind
// is tested before pObj is read, since the payload holds a pointer only for objects.
bool IsMethod(const RValue* value) {
    return value && KindOf(*value) == KIND_OBJECT && value->pObj && JS_IsFunctionObject(value->pObj);
}

void SetMemberInt32(CObjectBase* object, const char* name, int32_t value) {
    RValue v;
    // Clears all eight payload bytes, since the write to v32 covers only four of them.
    v.v64 = 0;
    v.v32 = value;
    v.flags = 0;
    v.kind = KIND_INT32;
    object->SetVarValue(name, &v, 0);
}

// Converts nothing: it only lets a plain struct be passed where the call interface takes a
// CInstance.
CInstance* AsSelf(CObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

}  // namespace

// ---------------------------------------------------------------------------
// FX objects

EffectObject::EffectObject(CObjectBase* host, EffectInfo* info) : CObjectBase(0, KIND_UNSET), m_host(host), m_info(info) {
    // IsEffectObject tests this tag, and the static_casts to EffectObject elsewhere rely on that
    // test.
    m_objectKind = OBJECT_KIND_EFFECT_OBJECT;
    m_flags |= OBJECT_FLAG_ALIVE;
    m_class = "EffectObject";
    m_getOwnProperty = JS_DefaultGetOwnProperty;
    Register(this);
    GC_WriteBarrier(this, host);
}

bool EffectObject::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    // m_host is a native field and not a script variable, so it is marked by hand, wrapped in a
    // value because GC_MarkValue takes one. Without this the host could be collected while its
    // effect is still in use.
    if (m_host) {
        RValue host;
        host.pObj = m_host;
        host.flags = 0;
        host.kind = KIND_OBJECT;
        GC_MarkValue(&host, this);
    }
    return true;
}

// Ends with delete this, so neither this method nor its caller may touch the object afterwards.
void EffectObject::Free(uint32_t flags) {
    ClearWeakRefs();
    FreeVariables(flags, nullptr);
    delete this;
}

void EffectObject::FreeDeferred(uint32_t flags, GCReleaseList* list) {
    CObjectBase::FreeDeferred(flags, list);
    delete this;
}

// The host is dropped and not freed, as it belongs to the collector. Code that reaches a host
// through an effect therefore has to test for null.
void EffectObject::ClearWeakRefs() {
    m_host = nullptr;
    CObjectBase::ClearWeakRefs();
}

bool EffectsManager::IsEffectObject(const RValue& value) {
    return KindOf(value) == KIND_OBJECT && value.pObj && value.pObj->m_objectKind == OBJECT_KIND_EFFECT_OBJECT;
}

// Null covers both a value that is no effect object and an effect whose host has been cleared, so
// callers need only one test.
CObjectBase* EffectsManager::GetFilterHost(const RValue& value) {
    return IsEffectObject(value) ? static_cast<EffectObject*>(value.pObj)->m_host : nullptr;
}

// Returns the member itself and not a copy, so a caller about to run script has to copy it first.
// When found is given it is written on every path, including the early return.
RValue* EffectsManager::GetStructMember(CObjectBase* object, const char* name, bool* found) {
    if (found) *found = false;
    if (!object || !name || !object->HasVariable(name)) return nullptr;
    RValue* member = object->FindVariable(name);
    if (found) *found = member != nullptr;
    return member;
}

// Returns false when the host has no callable member of that name, which callers treat as normal:
// a host implements only the events it cares about. True means the method was called and says
// nothing about its result. At most four arguments are passed on.
bool EffectsManager::CallHostMethod(CObjectBase* host, const char* method, int32_t argc, RValue* args,
                                    RValue* result) {
    bool found = false;
    RValue* member = GetStructMember(host, method, &found);
    if (!found || !IsMethod(member)) return false;
    RValue callee;
    RValue_Copy(&callee, member);  // the member may be replaced while it runs
    RValue ignored;
    // Gives the spare result a valid value, so freeing it at the end is correct even when the
    // caller supplied its own result and this one is never written.
    RValue_SetUndefined(&ignored);
    RValue* out = result ? result : &ignored;
    RValue* pointers[4];
    for (int32_t i = 0; i < argc && i < 4; ++i) pointers[i] = &args[i];
    // Frees the copies on scope exit, also when the call leaves by an exception. A result passed
    // in by the caller is not freed here and stays the caller's to release.
    struct Release {
        RValue* a;
        RValue* b;
        ~Release() {
            RValue_Free(a);
            RValue_Free(b);
        }
    } release{&callee, &ignored};
    CallMethodValue(AsSelf(host), AsSelf(host), out, argc < 4 ? argc : 4, &callee, pointers);
    return true;
}

// ---------------------------------------------------------------------------
// Creating effects

namespace {

// The "@@Dispose@@" of an effect struct: its own "cleanup", when it has one.
void EffectStructDispose(RValue&, CInstance* self, CInstance*, int, RValue*) {
    // Here self is the struct being disposed of. A struct without "cleanup" is no error, so the
    // return value is ignored.
    auto* object = reinterpret_cast<CObjectBase*>(self);
    EffectsManager::CallHostMethod(object, "cleanup", 0, nullptr, nullptr);
}

// Finds the constructor script by the name in info->shaderName, then has the "@@NewZKCObject@@"
// builtin construct an object from it. A missing script, a missing builtin or a result that is no
// object each give null.
CObjectBase* ConstructEffectStruct(const EffectInfo* info) {
    const int32_t script = Script_FindIndex(info->shaderName);
    if (script < 0) return nullptr;
    int row = -1;
    if (!FindFunctionId("@@NewZKCObject@@", &row) || row < 0) return nullptr;
    RValue result;
    RValue_SetUndefined(&result);
    RValue arg;
    arg.val = static_cast<double>(script);
    arg.flags = 0;
    arg.kind = KIND_NUMBER;
    // The constructor runs with the manager's root as self, which is why Init creates the root
    // before it builds any layer effects.
    CInstance* self = s_manager.root;
    CallBuiltinRow(row, result, self, self, 1, &arg);
    if (KindOf(result) != KIND_OBJECT || !result.pObj) {
        RValue_Free(&result);
        return nullptr;
    }
    CObjectBase* object = result.pObj;
    RValue dispose;
    dispose.pObj = JS_CreateNativeFunction(EffectStructDispose, 0, false);
    dispose.flags = 0;
    dispose.kind = KIND_OBJECT;
    object->SetVarValue("@@Dispose@@", &dispose, 0);
    RValue_Free(&result);  // the effect object holds it from here on
    return object;
}

}  // namespace

// A filter gets a native FilterHost around a shader; an effect gets a struct built by its script.
// Any other type, a missing shader or a failed constructor returns null, and no EffectObject is
// made.
EffectObject* EffectsManager::CreateEffect(const char* name) {
    EffectInfo* info = GetEffectInfo(name);
    CObjectBase* host = nullptr;
    if (info->type == EFFECT_TYPE_FILTER) {
        const int32_t shader = Shader_Find(info->shaderName);
        if (shader < 0) return nullptr;
        host = new FilterHost(shader, info);
    } else if (info->type == EFFECT_TYPE_EFFECT) {
        host = ConstructEffectStruct(info);
    }
    if (!host) return nullptr;
    auto* effect = new EffectObject(host, info);
    // Defaults go in first, so the values a layer record sets afterwards win. Parameters without
    // defaults are left alone.
    for (int32_t i = 0; i < info->paramCount; ++i) {
        const EffectParamInfo& p = info->params[i];
        if (p.defaults) EffectObject::SetParam(effect, p.name, p.type, p.EntryCount(), p.defaults);
    }
    SetMemberInt32(host, "zkAffectsSingleLayerOnly", 0);
    return effect;
}

// ---------------------------------------------------------------------------
// Layers

namespace {

// Case-sensitive, and 7 is the length of either prefix: "filter_glow" passes, "Filter_glow" does
// not.
bool HasEffectPrefix(const char* name) {
    return name && (std::strncmp(name, "effect_", 7) == 0 || std::strncmp(name, "filter_", 7) == 0);
}

char* Underscored(const char* name) {
    const size_t n = std::strlen(name);
    // Two extra bytes: the leading underscore and the terminator, which the copy of n + 1 bytes
    // brings along. "filter_a" has 8 characters and takes 10 bytes as "_filter_a". The caller
    // releases the result with MM_FREE.
    auto* out = static_cast<char*>(MM_ALLOC(n + 2));
    out[0] = '_';
    std::memcpy(out + 1, name, n + 1);
    return out;
}

void SetEffect(CRoom* room, CLayer* layer, EffectObject* effect) {
    RValue value;
    value.pObj = effect;
    value.flags = 0;
    value.kind = KIND_OBJECT;
    EffectsManager::SetLayerEffect(layer, value);
    // Step, NotifyLayers and Shutdown walk the room's list of layer ids, so a layer missing from
    // it would never have its effect stepped, notified or released.
    room->AddLayerWithEffect(layer->m_id);
}

}  // namespace

// An effect record on the layer takes precedence over the layer's name. The record path replaces
// whatever effect the layer holds, while the name path acts only when the layer's effect is still
// undefined.
void EffectsManager::CreateLayerEffect(CRoom* room, CLayer* layer) {
    if (const CLayerEffectInfo* record = layer->m_pInitialEffectInfo) {
        EffectObject* effect = CreateEffect(record->m_pType);
        if (!effect) return;
        SetEffect(room, layer, effect);
        for (int32_t i = 0; i < record->m_paramCount; ++i) {
            const CLayerEffectParam& p = record->m_pParams[i];
            EffectObject::SetParam(effect, p.m_pName, p.m_type, p.m_count, p.m_pValues);
        }
        if (effect->m_host) SetMemberInt32(effect->m_host, "zkAffectsSingleLayerOnly", record->m_singleLayerOnly);
        return;
    }
    if (!HasEffectPrefix(layer->m_pName) || KindOf(layer->m_effect) != KIND_UNDEFINED) return;
    // The effect type looked up is the layer name with an underscore in front, so a layer
    // "effect_rain" asks for "_effect_rain". The buffer is needed only for the lookup and is freed
    // before the result is tested.
    char* name = Underscored(layer->m_pName);
    EffectObject* effect = CreateEffect(name);
    MM_FREE(name);
    if (!effect) return;
    SetEffect(room, layer, effect);
    if (effect->m_host) SetMemberInt32(effect->m_host, "zkAffectsSingleLayerOnly", 0);
}

// The layer system's collector root marks every layer's values, so a plain
// copy needs no write barrier of its own.
void EffectsManager::SetLayerEffect(CLayer* layer, const RValue& value) {
    // The old effect is released before the new one is copied, so value must not refer to the
    // layer's own m_effect.
    RValue_Free(&layer->m_effect);
    RValue_Copy(&layer->m_effect, &value);
}

// ---------------------------------------------------------------------------
// Stepping and notifications

namespace {

// Run_Room may itself be null, so callers still test the result.
CRoom* RoomOrCurrent(CRoom* room) { return room ? room : Run_Room; }

// Removes an entry by moving the last one into its place. With 3 entries, removing index 0 puts
// entry 2 there and leaves a count of 2. Order is not kept, and a loop has to look at the same
// index again. Only the record is freed; the surface is the caller's concern.
void ReleasePoolEntry(int32_t index) {
    MM_FREE(s_manager.pool[index]);
    s_manager.pool[index] = s_manager.pool[--s_manager.poolCount];
    s_manager.pool[s_manager.poolCount] = nullptr;
}

}  // namespace

// Steps the room's effects, then ages the surface pool, then advances the frame. The last two
// happen even when there is no room.
void EffectsManager::Step(CRoom* room) {
    room = RoomOrCurrent(room);
    if (room) {
        for (int32_t i = 0; i < room->m_effectLayers.m_count; ++i) {
            CLayer* layer = CLayerManager::GetLayerFromID(room, room->m_effectLayers.m_items[i]);
            if (!layer) continue;
            // A requested enable or disable takes hold here, once per step. It comes before the
            // visibility test so that hidden layers stay up to date too.
            layer->m_effectEnabled = layer->m_effectToBeEnabled;
            if (!layer->m_visible || !layer->m_effectEnabled || !IsEffectObject(layer->m_effect)) continue;
            auto* effect = static_cast<EffectObject*>(layer->m_effect.pObj);
            // Several layers may hold the same effect object; it is stepped only for the first one
            // reached in this frame.
            if (effect->m_lastStepFrame == s_manager.frame) continue;
            // Held across the call: a step may clear the layer's effect.
            RValue hold;
            RValue_Copy(&hold, &layer->m_effect);
            // Stamped before the call, so the effect already counts as stepped while its own code
            // runs.
            effect->m_lastStepFrame = s_manager.frame;
            if (effect->m_host) CallHostMethod(effect->m_host, "step", 0, nullptr, nullptr);
            RValue_Free(&hold);
        }
    }
    // The index moves on only past entries that are kept, because a removal puts another entry in
    // the current slot.
    for (int32_t i = 0; i < s_manager.poolCount;) {
        PoolEntry* entry = s_manager.pool[i];
        if (!entry) {
            ReleasePoolEntry(i);
            continue;
        }
        // A surface released in frame 9 survives the steps of frames 9 and 10 (9 >= 8, 9 >= 9) and
        // is freed in that of frame 11 (9 >= 10 fails). One still in use is kept at any age.
        const bool recent = entry->inUse || entry->releaseFrame >= s_manager.frame - 1;
        // An entry whose surface was destroyed elsewhere is dropped even if it is marked in use,
        // as its id no longer names a surface.
        if (recent && Surface_Exists(entry->surface)) {
            ++i;
            continue;
        }
        if (Surface_Exists(entry->surface)) Surface_Free(entry->surface, true);
        ReleasePoolEntry(i);
    }
    ++s_manager.frame;
}

// Unlike Step, this ignores the enabled flag and keeps no frame stamp: disabled effects are
// notified too, and an effect shared by two layers is called once for each.
void EffectsManager::NotifyLayers(const char* method, CRoom* room, bool visibleOnly) {
    room = RoomOrCurrent(room);
    if (!room) return;
    for (int32_t i = 0; i < room->m_effectLayers.m_count; ++i) {
        CLayer* layer = CLayerManager::GetLayerFromID(room, room->m_effectLayers.m_items[i]);
        if (!layer || (visibleOnly && !layer->m_visible)) continue;
        if (CObjectBase* host = GetFilterHost(layer->m_effect)) CallHostMethod(host, method, 0, nullptr, nullptr);
    }
}

// Does nothing on a second call until Shutdown has run. Effects are built for the layers of every
// room, not just the one that will run first.
void EffectsManager::Init() {
    if (s_manager.initialised) return;
    if (s_manager.root) {
        GC_RemoveRoot(s_manager.root);
        s_manager.root = nullptr;
    }
    // Without the internal object no root is made, and RootInstance stays null.
    if (Object_Data(InternalObjectIndex)) {
        s_manager.root = new CInstance(-1, InternalObjectIndex, false, 0.0f, 0.0f);
        GC_AddRoot(s_manager.root);
    }
    const int32_t rooms = Room_GetCount();
    for (int32_t r = 0; r < rooms; ++r) {
        CRoom* room = Room_GetData(r);
        if (!room) continue;
        for (CLayer* layer = room->m_pFirstLayer; layer; layer = layer->m_pNext) {
            if (!layer->m_pInitialEffectInfo && HasEffectPrefix(layer->m_pName)) {
                char* name = Underscored(layer->m_pName);
                GetEffectInfo(name);
                MM_FREE(name);
            }
            CreateLayerEffect(room, layer);
        }
    }
    s_manager.initialised = true;
}

// Releases the layers' effects first, then the root, then the pooled surfaces with their entries.
void EffectsManager::Shutdown() {
    const int32_t rooms = Room_GetCount();
    for (int32_t r = 0; r < rooms; ++r) {
        CRoom* room = Room_GetData(r);
        if (!room) continue;
        for (int32_t i = 0; i < room->m_effectLayers.m_count; ++i)
            if (CLayer* layer = CLayerManager::GetLayerFromID(room, room->m_effectLayers.m_items[i])) {
                RValue_Free(&layer->m_effect);
                // Undefined is the state in which CreateLayerEffect builds an effect from a
                // layer's name, so a later Init can do so again.
                RValue_SetUndefined(&layer->m_effect);
            }
        // Comes after the loop, which still needs the list to find the layers.
        room->ClearLayersWithEffect();
    }
    if (s_manager.root) {
        // The root is only unregistered, not deleted; from here on it is left to the collector.
        GC_RemoveRoot(s_manager.root);
        s_manager.root = nullptr;
    }
    for (int32_t i = 0; i < s_manager.poolCount; ++i) {
        PoolEntry* entry = s_manager.pool[i];
        if (entry && Surface_Exists(entry->surface)) Surface_Free(entry->surface, true);
        MM_FREE(entry);
    }
    MM_FREE(s_manager.pool);
    s_manager.pool = nullptr;
    s_manager.poolCount = s_manager.poolCapacity = 0;
    s_manager.initialised = false;
}

int32_t EffectsManager::PoolCount() { return s_manager.poolCount; }
int32_t EffectsManager::FrameCounter() { return s_manager.frame; }
CInstance* EffectsManager::RootInstance() { return s_manager.root; }

// ---------------------------------------------------------------------------
// The temporary-surface pool

int32_t EffectsManager::GetTempSurface(int32_t width, int32_t height) {
    // Only an exact size match that is free and still exists is reused. Entries with a vanished
    // surface are passed over and left for Step to remove.
    for (int32_t i = 0; i < s_manager.poolCount; ++i) {
        PoolEntry* entry = s_manager.pool[i];
        if (entry && !entry->inUse && entry->width == width && entry->height == height &&
            Surface_Exists(entry->surface)) {
            entry->inUse = true;
            return entry->surface;
        }
    }
    const int32_t surface = Surface_Create(width, height, -1, SURFACE_RGBA8UNORM);
    // Returning before the pool is touched means a failed creation leaves no entry behind.
    if (surface < 0) return -1;
    if (s_manager.poolCount == s_manager.poolCapacity) {
        // Capacity doubles from 1: 1, 2, 4, 8. The first growth reallocates from a null pool.
        s_manager.poolCapacity = s_manager.poolCapacity ? s_manager.poolCapacity * 2 : 1;
        s_manager.pool = static_cast<PoolEntry**>(
            MM_REALLOC(s_manager.pool, sizeof(PoolEntry*) * static_cast<size_t>(s_manager.poolCapacity)));
    }
    auto* entry = static_cast<PoolEntry*>(MM_ALLOC(sizeof(PoolEntry)));
    *entry = {width, height, surface, -1, true};
    s_manager.pool[s_manager.poolCount++] = entry;
    return surface;
}

// The surface is not freed, only made available again and stamped with the current frame; Step
// frees it if nobody takes it in time. An unknown id does nothing. A second release is logged and
// still renews the stamp.
void EffectsManager::ReleaseTempSurface(int32_t id) {
    for (int32_t i = 0; i < s_manager.poolCount; ++i) {
        PoolEntry* entry = s_manager.pool[i];
        if (!entry || entry->surface != id) continue;
        if (!entry->inUse) LogConsole.Output("Temporary surface %d released while not in use\n", id);
        entry->inUse = false;
        entry->releaseFrame = s_manager.frame;
    }
}

// ---------------------------------------------------------------------------
// The runner's entry points

void EffectsManager_Init() { EffectsManager::Init(); }
// Takes its arguments in the opposite order to NotifyLayers, and passes false so that hidden
// layers are notified as well.
void EffectsManager_NotifyLayers(CRoom* room, const char* event) { EffectsManager::NotifyLayers(event, room, false); }
void EffectsManager_Shutdown() { EffectsManager::Shutdown(); }
void LayerEffects_Step() { EffectsManager::Step(Run_Room); }

// Calls the host's method with the layer id as its one argument. False means nothing was called,
// either because the value has no host or because the host lacks that method.
bool Room_CallEffectHost(const RValue& effect, const char* method, int32_t layerId) {
    CObjectBase* host = EffectsManager::GetFilterHost(effect);
    if (!host) return false;
    RValue arg;
    arg.v64 = 0;
    arg.v32 = layerId;
    arg.flags = 0;
    arg.kind = KIND_INT32;
    return EffectsManager::CallHostMethod(host, method, 1, &arg, nullptr);
}
