// One camera: building and applying its matrices, following a target, its
// script hooks and its saved-game record.
#include "Camera/Camera_Manager.h"

#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/VM_ExecCall.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Object.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"
#include "Script/Script_Main.h"

#include <cmath>

namespace {

constexpr float kDegToRad = 3.14159265f / 180.0f;

// The value of an unset hook: ScriptIndexOf turns it into -1, which RunScript answers with false.
RValue MinusOne() {
    RValue v;
    v.val = -1.0;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    return v;
}

bool IsMethod(const RValue& value) {
    return KindOf(value) == KIND_OBJECT && value.pObj && value.pObj->m_objectKind == OBJECT_KIND_METHOD;
}

// The look-at and up vector every rebuild uses.
void BuildView(Matrix* view, float cx, float cy, float distance, float angle) {
    // The camera looks along +z at the point (cx, cy) on the plane z = 0. Angle 0 gives the up
    // vector (0, 1, 0); angle 90 gives about (-1, 0, 0).
    const float radians = -angle * kDegToRad;
    const float eye[3] = {cx, cy, -distance};
    const float at[3] = {cx, cy, 0.0f};
    const float up[3] = {std::sin(radians), std::cos(radians), 0.0f};
    Matrix_BuildLookAt(view, eye, at, up);
}

// True when the projection neither mixes axes nor has a perspective term in m[11], and the view
// does not let x or y change depth. The translation entries are not tested, so a panned or rolled
// camera still counts as 2D.
bool Is2DPair(const Matrix& proj, const Matrix& view) {
    const float* p = proj.m;
    const float* v = view.m;
    return p[1] == 0.0f && p[2] == 0.0f && p[4] == 0.0f && p[6] == 0.0f && p[8] == 0.0f && p[9] == 0.0f &&
           p[11] == 0.0f && v[2] == 0.0f && v[6] == 0.0f;
}

Matrix Inverse(const Matrix& m) {
    Matrix out = m;
    Matrix_Invert(&out);
    return out;
}

// Instances a camera can follow: not destroyed, deactivated or being destroyed.
constexpr uint32_t kNotFollowable = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_DESTROY_PENDING;

CInstance* FindTarget(int32_t target) {
    // Larger numbers are instance ids. Anything up to 99999 is an object index, for which the
    // first followable instance in the object's list is taken.
    if (target > 99999) {
        CInstance* instance = Instance_FindById(target);
        return instance && !(instance->m_Instflags & kNotFollowable) ? instance : nullptr;
    }
    const CGameObject* object = Object_Data(target);
    if (!object) return nullptr;
    for (const ObjectInstanceNode* node = object->m_instances.m_pFirst; node; node = node->m_pNext)
        if (node->m_pInstance && !(node->m_pInstance->m_Instflags & kNotFollowable)) return node->m_pInstance;
    return nullptr;
}

// One axis of following: borders, then the room clamp is done by the caller.
float FollowAxis(float position, float view, float size, float border) {
    // When the two borders fill the view there is no free zone, so the target is centred.
    // Otherwise the view moves just enough to keep the border: view 0, size 640, border 100 and
    // position 600 give 600 + 100 - 640 = 60, while position 300 leaves it at 0.
    if (size <= 2.0f * border) return position - size / 2.0f;
    if (position - border < view) return position - border;
    if (position + border > view + size) return position + border - size;
    return view;
}

// A hook value other than a method read as a script index; -1 for none.
int32_t ScriptIndexOf(const RValue& value) {
    switch (KindOf(value)) {
    case KIND_NUMBER:
    case KIND_BOOL: return static_cast<int32_t>(value.val);
    case KIND_INT32: return value.v32;
    case KIND_INT64: return static_cast<int32_t>(value.v64);
    // A reference keeps its index in the low 32 bits; StoreScript checks the type in the high 32.
    case KIND_REF: return static_cast<int32_t>(value.v64 & 0xFFFFFFFF);
    default: return -1;
    }
}

float LimitSpeed(float from, float to, float speed) {
    // A negative speed means no limit. With speed 25, a move from 100 to 180 stops at 125, and
    // speed 0 holds the view still.
    if (speed < 0.0f) return to;
    if (to < from - speed) return from - speed;
    if (to > from + speed) return from + speed;
    return to;
}

}  // namespace

CCamera::CCamera() {
    Matrix_Identity(&m_proj);
    // The identity is its own inverse and product, so all six matrices agree from the start.
    m_view = m_viewProj = m_invProj = m_invView = m_invViewProj = m_proj;
    m_beginScript = m_endScript = m_updateScript = MinusOne();
}

CCamera::~CCamera() {
    RValue_Free(&m_beginScript);
    RValue_Free(&m_endScript);
    RValue_Free(&m_updateScript);
    if (m_pScriptRoot) {
        // The collector reclaims the root once nothing roots it.
        GC_RemoveRoot(m_pScriptRoot);
        m_pScriptRoot = nullptr;
    }
}

// Refreshes what depends on both matrices. It leaves m_invView and m_invProj alone, so whoever
// changes a matrix must update its inverse as well.
void CCamera::UpdateProducts() {
    Matrix_Multiply(&m_viewProj, m_view, m_proj);
    m_invViewProj = Inverse(m_viewProj);
    m_is2D = Is2DPair(m_proj, m_view) ? 1 : 0;
}

void CCamera::Build2D(float cx, float cy) {
    // With the eye at z = -16000 and a depth range of 0 to 32000, the visible world runs from z =
    // -16000 to 16000.
    BuildView(&m_view, cx, cy, 16000.0f, m_viewAngle);
    Matrix_BuildProjectionOrtho(&m_proj, m_viewWidth, m_viewHeight, 0.0f, 32000.0f);
    m_invView = Inverse(m_view);
    m_invProj = Inverse(m_proj);
    UpdateProducts();
    // The matrices now match the view fields, so the next ApplyMatrices need not rebuild.
    m_dirty = 0;
}

void CCamera::BuildPerspective(float cx, float cy) { BuildPerspective(cx, cy, m_viewWidth, m_viewHeight, m_viewAngle); }

void CCamera::BuildPerspectiveFor(float x, float y, float w, float h, float angle) {
    BuildPerspective(x + w / 2.0f, y + h / 2.0f, w, h, angle);
}

void CCamera::BuildPerspective(float cx, float cy, float w, float h, float angle) {
    // The eye stands w away from the plane z = 0. A projection 1 wide at distance 1 is w wide
    // there, so the plane shows the same w by h area as in 2D.
    BuildView(&m_view, cx, cy, w, angle);
    // A zero width would divide by zero, so the aspect falls back to 1.
    const float aspect = w != 0.0f ? h / w : 1.0f;
    Matrix_BuildProjectionPerspective(&m_proj, 1.0f, -aspect, 1.0f, 32000.0f);
    m_invView = Inverse(m_view);
    m_invProj = Inverse(m_proj);
    UpdateProducts();
    m_dirty = 0;
}

void CCamera::Rebuild() {
    const float cx = m_viewX + m_viewWidth / 2.0f;
    const float cy = m_viewY + m_viewHeight / 2.0f;
    // m[11] is the perspective term, 0 in an orthographic projection. The current projection thus
    // decides which kind is built again, and a projection set through SetProjMat keeps its kind
    // but not its exact values.
    if (m_proj.m[11] != 0.0f) BuildPerspective(cx, cy);
    else Build2D(cx, cy);
}

Matrix CCamera::GetProjectionForGPU() const {
    // The flip negates the y scale in a copy only; m_proj stays unflipped for the inverses and the
    // saved record.
    if (g_Graphics.verticalFlip == -1) return m_proj;
    Matrix flip;
    Matrix_Identity(&flip);
    flip.m[5] = -1.0f;
    Matrix out;
    Matrix_Multiply(&out, m_proj, flip);
    return out;
}

void CCamera::ApplyMatrices() {
    // The rebuild must come first, since both calls below hand out the stored matrices.
    if (m_dirty) Rebuild();
    GR_UpdateViewFromMatrices(m_view, m_proj, &m_invView, &m_invViewProj);
    const Matrix projection = GetProjectionForGPU();
    GR_SetMatrices(nullptr, &m_view, &projection);
}

void CCamera::SetViewMat(const Matrix& m) {
    m_view = m;
    m_invView = Inverse(m_view);
    UpdateProducts();
}

void CCamera::SetProjMat(const Matrix& m) {
    m_proj = m;
    m_invProj = Inverse(m_proj);
    UpdateProducts();
}

// Copies the view rectangle, angle and matrices only. The id, target, speeds, borders, hooks and
// m_dirty of this camera stay as they were.
void CCamera::CopyTransforms(const CCamera& s) {
    m_viewX = s.m_viewX;
    m_viewY = s.m_viewY;
    m_viewWidth = s.m_viewWidth;
    m_viewHeight = s.m_viewHeight;
    m_viewAngle = s.m_viewAngle;
    m_proj = s.m_proj;
    m_view = s.m_view;
    m_viewProj = s.m_viewProj;
    m_invProj = s.m_invProj;
    m_invView = s.m_invView;
    m_invViewProj = s.m_invViewProj;
    m_is2D = s.m_is2D;
}

// ---------------------------------------------------------------------------
// Hooks

void CCamera::StoreScript(RValue* field, const RValue& value, const char* name, const char* slotName) {
    const uint32_t kind = KindOf(value);
    // Numbers, methods and script references are accepted. Anything else raises the error and
    // leaves the old hook in place.
    bool ok = KindIsNumeric(kind) || IsMethod(value);
    if (kind == KIND_REF && static_cast<uint32_t>(value.v64 >> 32) == static_cast<uint32_t>(REFTYPE_SCRIPT)) ok = true;
    if (!ok) {
        RuntimeError_Printf("%s :: invalid script reference", name);
        return;
    }
    // The root is made once, for the first method stored, and is then shared by the three hooks
    // until the destructor removes it.
    if (IsMethod(value) && !m_pScriptRoot) {
        // A rooted holder keeps method values alive for the collector.
        m_pScriptRoot = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
        GC_AddRoot(m_pScriptRoot);
    }
    RValue_Assign(field, &value);
    // Once the root exists, plain numbers are stored in it too; that overwrites a replaced
    // method's slot, so the root no longer keeps it alive.
    if (m_pScriptRoot) m_pScriptRoot->SetVarValue(slotName, &value, 0);
}

void CCamera::SetBeginScript(const RValue& value, const char* name) { StoreScript(&m_beginScript, value, name, "begin"); }
void CCamera::SetEndScript(const RValue& value, const char* name) { StoreScript(&m_endScript, value, name, "end"); }
void CCamera::SetUpdateScript(const RValue& value, const char* name) {
    StoreScript(&m_updateScript, value, name, "update");
}

// Answers false only when no hook is set, which is what lets Update fall back to following a
// target. While the hook runs, g_EventObject holds this camera's id; the former value is put back
// afterwards, so nested calls are restored in order.
bool CCamera::RunScript(const RValue& hook) {
    const int32_t savedObject = g_EventObject;
    g_EventObject = m_id;
    CInstance* self = CCameraManager::GetScriptInstance();
    RValue result;
    RValue_SetUndefined(&result);
    bool ran = true;
    // The hook may replace itself while it runs: call a copy.
    RValue callee;
    RValue_Copy(&callee, &hook);
    if (IsMethod(callee)) {
        CallMethodValue(self, self, &result, 0, &callee, nullptr);
    } else {
        const int32_t index = ScriptIndexOf(callee);
        if (index == -1) ran = false;
        else if (self) Script_Run(index, self, self, 0, &result, nullptr);
    }
    RValue_Free(&callee);
    RValue_Free(&result);
    g_EventObject = savedObject;
    return ran;
}

bool CCamera::RunBeginScript() { return RunScript(m_beginScript); }
bool CCamera::RunEndScript() { return RunScript(m_endScript); }

void CCamera::Update() {
    // A hook takes the place of the built-in following: the target is looked at only when
    // RunScript found nothing to run.
    if (!RunScript(m_updateScript) && m_targetInstance >= 0) {
        if (CInstance* instance = FindTarget(m_targetInstance)) {
            if (instance->m_Instflags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(instance, true);
            const float ix = std::floor(instance->i_x), iy = std::floor(instance->i_y);
            const float w = m_viewWidth, h = m_viewHeight;
            float x = FollowAxis(ix, m_viewX, w, m_borderX);
            float y = FollowAxis(iy, m_viewY, h, m_borderY);
            // The left and top edges are clamped before the right and bottom ones, so the latter
            // win when the room is smaller than the view: a room 500 wide with a view of 640 gives
            // x = -140.
            x = std::max(x, 0.0f);
            y = std::max(y, 0.0f);
            if (Run_Room) {
                if (x + w > static_cast<float>(Run_Room->m_width)) x = static_cast<float>(Run_Room->m_width) - w;
                if (y + h > static_cast<float>(Run_Room->m_height)) y = static_cast<float>(Run_Room->m_height) - h;
            }
            // The speed limit comes last and works from the old position, so the view approaches
            // the clamped goal step by step and does not jump to it.
            x = LimitSpeed(m_viewX, x, m_speedX);
            y = LimitSpeed(m_viewY, y, m_speedY);
            m_viewX = x;
            m_viewY = y;
            if (m_proj.m[11] != 0.0f) BuildPerspective(x + w / 2.0f, y + h / 2.0f);
            else Build2D(x + w / 2.0f, y + h / 2.0f);
        }
    }
    // Covers changes that the following above did not already build in, such as those of a camera
    // without a target.
    if (m_dirty) Rebuild();
}

// ---------------------------------------------------------------------------
// Saved-game record

namespace {

bool PutS32(IBuffer* buffer, int32_t value) {
    RValue v;
    // A double holds every 32-bit integer exactly, so passing the value as a number loses nothing.
    v.val = value;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    return buffer->Write(BUFFER_S32, &v) == 0;
}
bool PutF32(IBuffer* buffer, float value) {
    RValue v;
    v.val = value;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    return buffer->Write(BUFFER_F32, &v) == 0;
}
bool GetNumber(IBuffer* buffer, int32_t type, double* out) {
    RValue v;
    RValue_SetUndefined(&v);
    // A read past the end leaves a number too: the status tells.
    if (buffer->Read(type, &v) != 0) return false;
    // Small integer types may come back as integers and floats as numbers; any other kind counts
    // as a failed read.
    if (KindOf(v) == KIND_INT32) *out = v.v32;
    else if (KindOf(v) == KIND_NUMBER) *out = v.val;
    else return false;
    return true;
}
// A method has no script index to store, so it is saved as -1 and the camera loads without that
// hook.
int32_t ScriptIndexForSave(const RValue& value) { return IsMethod(value) ? -1 : ScriptIndexOf(value); }

}  // namespace

// The order of the fields is the record's format and must match Deserialise step by step. Each
// write stands before "&& ok", so one failure does not skip the writes after it.
bool CCamera::Serialise(IBuffer* buffer) const {
    bool ok = PutS32(buffer, m_id);
    for (const Matrix* m : {&m_proj, &m_view, &m_viewProj, &m_invProj, &m_invView, &m_invViewProj})
        for (float f : m->m) ok = PutF32(buffer, f) && ok;
    for (float f : {m_viewX, m_viewY, m_viewWidth, m_viewHeight, m_speedX, m_speedY, m_borderX, m_borderY, m_viewAngle})
        ok = PutF32(buffer, f) && ok;
    ok = PutS32(buffer, m_targetInstance) && ok;
    ok = PutS32(buffer, ScriptIndexForSave(m_beginScript)) && ok;
    ok = PutS32(buffer, ScriptIndexForSave(m_endScript)) && ok;
    ok = PutS32(buffer, ScriptIndexForSave(m_updateScript)) && ok;
    ok = PutS32(buffer, m_is2D ? 1 : 0) && ok;
    ok = PutS32(buffer, m_dirty ? 1 : 0) && ok;
    return ok;
}

// Stops at the first failed read and answers false. The fields read up to then have already been
// replaced, so a failed camera is a mix of old and loaded values.
bool CCamera::Deserialise(IBuffer* buffer) {
    double d = 0.0;
    if (!GetNumber(buffer, BUFFER_S32, &d)) return false;
    m_id = static_cast<int32_t>(d);
    for (Matrix* m : {&m_proj, &m_view, &m_viewProj, &m_invProj, &m_invView, &m_invViewProj})
        for (float& f : m->m) {
            if (!GetNumber(buffer, BUFFER_F32, &d)) return false;
            f = static_cast<float>(d);
        }
    for (float* f : {&m_viewX, &m_viewY, &m_viewWidth, &m_viewHeight, &m_speedX, &m_speedY, &m_borderX, &m_borderY,
                     &m_viewAngle}) {
        if (!GetNumber(buffer, BUFFER_F32, &d)) return false;
        *f = static_cast<float>(d);
    }
    if (!GetNumber(buffer, BUFFER_S32, &d)) return false;
    m_targetInstance = static_cast<int32_t>(d);
    for (RValue* hook : {&m_beginScript, &m_endScript, &m_updateScript}) {
        if (!GetNumber(buffer, BUFFER_S32, &d)) return false;
        // The hook may hold a method, which must be released before the number overwrites it.
        RValue_Free(hook);
        hook->val = d;
        hook->flags = 0;
        hook->kind = KIND_NUMBER;
    }
    if (!GetNumber(buffer, BUFFER_S32, &d)) return false;
    m_is2D = d != 0.0 ? 1 : 0;
    if (!GetNumber(buffer, BUFFER_S32, &d)) return false;
    // The flag is restored last along with the matrices, so a camera saved while dirty is rebuilt
    // at its next use.
    m_dirty = d != 0.0 ? 1 : 0;
    return true;
}
