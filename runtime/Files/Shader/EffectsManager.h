// Layer effects: effect definitions (from the FEDS chunk, "_info" globals or
// the name alone) in one registry, the FX objects scripts hold, the filter
// host that runs a layer or the whole target through a shader, and the
// manager that creates, steps and notifies the effects of room layers and
// pools their temporary surfaces.
#pragma once
#include "Instance/Instance_Object.h"

#include <cstdint>

class CRoom;
class CLayer;

constexpr int32_t OBJECT_KIND_FILTER_HOST = 21;
constexpr int32_t OBJECT_KIND_EFFECT_OBJECT = 22;

// Definition and parameter types.
enum EffectType : int32_t { EFFECT_TYPE_NONE = 0, EFFECT_TYPE_FILTER = 1, EFFECT_TYPE_EFFECT = 2 };
enum EffectParamType : int32_t {
    EFFECT_PARAM_NONE = 0,
    EFFECT_PARAM_FLOAT = 1,
    EFFECT_PARAM_INT = 2,
    EFFECT_PARAM_BOOL = 3,
    EFFECT_PARAM_SAMPLER = 4,
};
// More entries than this (elements x array size) make a parameter malformed.
constexpr int32_t kEffectParamMaxEntries = 1024;

// One parameter of a definition. Blocks hold entries of the type's width:
// float, int32, one byte, or an owned text (a sprite name) for samplers.
struct EffectParamInfo {
    char* name;
    char* displayName;
    float timeModulation;
    int32_t type;
    int32_t elements;
    int32_t arraySize;
    void* defaults;
    void* minimum;
    void* maximum;
    uint8_t repeat;
    uint8_t filter;

    // elements x max(array size, 1).
    int32_t EntryCount() const { return elements * (arraySize > 0 ? arraySize : 1); }
    // Frees the texts and the blocks that exist.
    static void Free(EffectParamInfo* param);
};

struct EffectInfo {
    char* name;
    char* displayName;
    char* shaderName;  // filters: the shader; effects: the constructor script
    int32_t type;
    int32_t paramCount;
    EffectParamInfo* params;

    // Fills a zeroed definition from a JSON description; false (the
    // definition left empty) when the text does not parse.
    static bool Parse(EffectInfo* info, const char* json);
    static void Free(EffectInfo* info);
    const EffectParamInfo* FindParam(const char* paramName) const;
};

// The definition registry: open addressing with Robin Hood displacement.
struct EffectRegistry {
    struct Slot {
        char* key;
        EffectInfo* value;
        uint32_t hash;  // 0: empty
    };
    int32_t capacity = 0, count = 0, mask = 0, growThreshold = 0;
    Slot* slots = nullptr;
};

// The script-visible handle of a layer effect.
class EffectObject : public CObjectBase {
public:
    EffectObject(CObjectBase* host, EffectInfo* info);
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(uint32_t flags) override;
    void FreeDeferred(uint32_t flags, GCReleaseList* list) override;
    void ClearWeakRefs() override;

    // Stores typed values as the host's member of that name (see the .cpp).
    static void SetParam(EffectObject* effect, const char* name, int32_t type, int32_t count, const void* values);

    CObjectBase* m_host;
    EffectInfo* m_info;
    int32_t m_lastStepFrame = -1;
};

struct Matrix;

class FilterHost : public CObjectBase {
public:
    FilterHost(int32_t shader, EffectInfo* info);
    ~FilterHost() override;
    void Free(uint32_t flags) override;
    void FreeDeferred(uint32_t flags, GCReleaseList* list) override;

    void Step();
    void LayerBegin();
    void LayerEnd();
    bool SingleLayer();

    int32_t m_shader;
    EffectInfo* m_info;
    int32_t m_tempSurface = -1;
    int64_t m_startTime = -1;
    int64_t m_elapsed = 0;
    int32_t m_engineUniforms[6];
    int32_t* m_paramHandles = nullptr;
    int32_t* m_dimensionHandles = nullptr;
    int32_t* m_texelHandles = nullptr;
    float m_savedWorld[16];
    float m_savedView[16];
    float m_redirectedProjection[16];
};

class EffectsManager {
public:
    static void Init();
    static void Shutdown();
    static void Step(CRoom* room);
    static void NotifyLayers(const char* method, CRoom* room, bool visibleOnly);

    static EffectInfo* GetEffectInfo(const char* name);
    static void RegisterEffectInfo(const char* name, EffectInfo* info);
    static EffectObject* CreateEffect(const char* name);
    static void CreateLayerEffect(CRoom* room, CLayer* layer);
    static void SetLayerEffect(CLayer* layer, const RValue& value);
    static bool CallHostMethod(CObjectBase* host, const char* method, int32_t argc, RValue* args, RValue* result);
    static bool IsEffectObject(const RValue& value);
    static CObjectBase* GetFilterHost(const RValue& value);
    static int32_t GetTempSurface(int32_t width, int32_t height);
    static void ReleaseTempSurface(int32_t id);
    static RValue* GetStructMember(CObjectBase* object, const char* name, bool* found);

    // For tests and the benchmark.
    static const EffectRegistry& Registry();
    static int32_t PoolCount();
    static int32_t FrameCounter();
    static CInstance* RootInstance();
    // Frees every registered definition (process exit, a new data file).
    static void ClearRegistry();
};

// Forgets the shared prototype (the collector released its globals).
void FilterHost_ForgetPrototype();

// The FEDS chunk reader; false (with the loader's error) for a damaged chunk.
bool EffectsManager_LoadDefs(uint8_t* body, uint32_t size, uint8_t* fileBase);
// The layer built-ins (Function_ResourceFx.cpp).
void Function_ResourceFx_Register();

struct RValue;
// The effect value's filter host calls one of its methods with the layer id;
// false when the value has no host.
bool Room_CallEffectHost(const RValue& effect, const char* method, int32_t layerId);
// Layer effects: start, the room_start and room_end notices, shutdown, and
// the step of every effect.
void EffectsManager_Init();
void EffectsManager_NotifyLayers(CRoom* room, const char* event);
void EffectsManager_Shutdown();
void LayerEffects_Step();
