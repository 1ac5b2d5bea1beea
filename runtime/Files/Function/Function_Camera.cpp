// The camera and view built-ins: cameras of the camera manager by id, and
// the current room's eight views (camera, port, visibility, surface).
#include "Camera/Camera_Manager.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"
#include "Variable/Variable_Global.h"

#include <cmath>

namespace {

using Args = RValue*;

// Frees what result holds before overwriting it, because the payload and kind are then written
// straight into the value and an old string or array would be lost. Casting index to uint32_t
// keeps a negative index from sign-extending over the type, which sits in the upper 32 bits of
// v64.
void SetRefResult(RValue& result, int32_t type, int32_t index) {
    RValue_Free(&result);
    result.v64 = RefType_Encode(type, static_cast<uint32_t>(index));
    result.flags = 0;
    result.kind = KIND_REF;
}

// -1 first; false after the wrong-count message.
bool Start(RValue& result, int argc, int wanted, const char* name) {
    // Set before the count is tested, so a caller that returns early, here or later for an unknown
    // camera, has already answered -1.
    Result_SetReal(result, -1.0);
    if (argc == wanted) return true;
    RuntimeError_Printf("%s() - wrong number of arguments", name);
    return false;
}

// Null when no camera has the id. The callers then just return, leaving Start's -1 as the answer
// and printing nothing. Each caller checks the argument count first, so argument 0 is there to
// read.
CCamera* CameraArg(int argc, Args args) { return CCameraManager::GetCamera(QBGetInt32(argc, args, 0)); }

// Hands the script a flat array of 16 reals in the order of Matrix::m, the same order MatrixArg
// reads, so a matrix got from one camera can be passed to another. Widening float to double loses
// nothing.
void MatrixResult(RValue& result, const Matrix& m) {
    double values[16];
    for (int32_t i = 0; i < 16; ++i) values[i] = static_cast<double>(m.m[i]);
    RValue_SetRealArray(&result, 16, values);
}

// The 16 entries of an array argument; raises the two messages otherwise.
bool MatrixArg(int argc, Args args, const char* name, Matrix* out) {
    const RValue* value = QBGetArgument(argc, args, 1);
    // The kind is tested before pArray because the payload is a union: only for KIND_ARRAY is
    // pArray a pointer that may be followed.
    if (KindOf(*value) != KIND_ARRAY || !value->pArray) {
        RuntimeError_Printf("%s() - array invalid (has it been created properly?)", name);
        return false;
    }
    // Exactly 16 entries are wanted; 15 or 17 are refused, so the loop below stays within both
    // arrays.
    if (value->pArray->m_length != 16) {
        RuntimeError_Printf("%s() - must be 16 entries in array", name);
        return false;
    }
    // Each entry goes through RValue_ToReal and is then narrowed to float, so a script's double
    // keeps only about seven significant digits.
    for (int32_t i = 0; i < 16; ++i) out->m[i] = static_cast<float>(RValue_ToReal(&value->pArray->m_pArray[i]));
    return true;
}

// Null when there is no current room. An index outside 0 to 7 falls back to view 0 and isn't
// refused, so both -1 and 8 reach the first view.
CRoomView* ViewArg(int argc, Args args) {
    if (!Run_Room) return nullptr;
    int32_t index = QBGetInt32(argc, args, 0);
    if (index < 0 || index > 7) index = 0;
    return Run_Room->m_Views[index];
}

// Sets the result twice: -1 covers the wrong-count return, and the new camera's id replaces it on
// success. No camera is made when arguments are passed.
void F_CameraCreate(RValue& result, CInstance*, CInstance*, int argc, Args) {
    Result_SetReal(result, -1.0);
    if (argc != 0) {
        RuntimeError_Printf("camera_create() - doesn't take any arguments");
        return;
    }
    Result_SetReal(result, CCameraManager::CreateCamera()->m_id);
}

// The first four arguments are required and the rest optional by position, so a later one can be
// given only with all those before it. With six arguments the angle and target are set, while both
// speeds stay -1 and both borders 0. The count is checked before CreateCamera, so a refused call
// leaves no camera behind.
void F_CameraCreateView(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    Result_SetReal(result, -1.0);
    if (argc < 4) {
        RuntimeError_Printf("camera_create_view() - must have at least 4 arguments");
        return;
    }
    CCamera* c = CCameraManager::CreateCamera();
    c->m_viewX = QBGetFloat(argc, args, 0);
    c->m_viewY = QBGetFloat(argc, args, 1);
    c->m_viewWidth = QBGetFloat(argc, args, 2);
    c->m_viewHeight = QBGetFloat(argc, args, 3);
    c->m_viewAngle = argc > 4 ? QBGetFloat(argc, args, 4) : 0.0f;
    c->m_targetInstance = argc > 5 ? QBGetInt32(argc, args, 5) : -1;
    c->m_speedX = argc > 6 ? QBGetFloat(argc, args, 6) : -1.0f;
    c->m_speedY = argc > 7 ? QBGetFloat(argc, args, 7) : -1.0f;
    c->m_borderX = argc > 8 ? QBGetFloat(argc, args, 8) : 0.0f;
    c->m_borderY = argc > 9 ? QBGetFloat(argc, args, 9) : 0.0f;
    // Build2D takes the centre of the view, while the fields hold its top left corner. A view at
    // (100, 50) of size 640 by 480 gives 100 + 320 = 420 and 50 + 240 = 290. This must come after
    // the fields are filled in, as the centre is worked out from them.
    c->Build2D(c->m_viewX + c->m_viewWidth / 2.0f, c->m_viewY + c->m_viewHeight / 2.0f);
    Result_SetReal(result, c->m_id);
}

void F_CameraDestroy(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "camera_destroy")) return;
    CCamera* c = CameraArg(argc, args);
    if (!c) return;
    // The active camera is dropped before it is destroyed, so the manager isn't left with an
    // active camera that no longer exists. Destroying any other camera leaves the active one as it
    // is.
    if (CCameraManager::GetActiveCamera() == c) CCameraManager::SetActiveCamera(-1);
    CCameraManager::DestroyCamera(c->m_id);
}

// Applies the camera's matrices at once; the script gets -1 whether or not the camera was found.
void F_CameraApply(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "camera_apply")) return;
    if (CCamera* c = CameraArg(argc, args)) c->ApplyMatrices();
}

// Unlike the other camera setters, this one prints a message for an unknown camera, with separate
// texts for destination and source. Nothing is written until both are found and differ, so a
// refused call changes neither camera.
void F_CameraCopyTransforms(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 2, "camera_copy_transforms")) return;
    CCamera* to = CCameraManager::GetCamera(QBGetInt32(argc, args, 0));
    CCamera* from = CCameraManager::GetCamera(QBGetInt32(argc, args, 1));
    if (!to) {
        RuntimeError_Printf("camera_copy_transforms() - camera to copy to doesn't exist");
        return;
    }
    if (!from) {
        RuntimeError_Printf("camera_copy_transforms() - camera to copy from doesn't exist");
        return;
    }
    if (to == from) {
        RuntimeError_Printf("camera_copy_transforms() - source and destination cameras are the same");
        return;
    }
    // Copies the placement, speed, border and angle fields. The target instance and the three
    // scripts aren't copied, so the destination keeps its own.
    to->m_viewX = from->m_viewX;
    to->m_viewY = from->m_viewY;
    to->m_viewWidth = from->m_viewWidth;
    to->m_viewHeight = from->m_viewHeight;
    to->m_speedX = from->m_speedX;
    to->m_speedY = from->m_speedY;
    to->m_borderX = from->m_borderX;
    to->m_borderY = from->m_borderY;
    to->m_viewAngle = from->m_viewAngle;
    // The matrices go through the setters and not by plain assignment as the fields above do, so
    // whatever SetViewMat and SetProjMat do besides storing also happens here.
    to->SetViewMat(from->m_view);
    to->SetProjMat(from->m_proj);
}

// Ignores its arguments and answers -1 when no camera is active.
void F_CameraGetActive(RValue& result, CInstance*, CInstance*, int, Args) {
    const CCamera* c = CCameraManager::GetActiveCamera();
    Result_SetReal(result, c ? c->m_id : -1);
}

// Looks the stored id up again because g_DefaultCameraId is a plain number that can outlast its
// camera; -1 is the answer once the camera is gone.
void F_CameraGetDefault(RValue& result, CInstance*, CInstance*, int, Args) {
    Result_SetReal(result, CCameraManager::GetCamera(g_DefaultCameraId) ? g_DefaultCameraId : -1);
}

// An id without a camera is ignored and the old default stays. The cache is refreshed after the
// new id is stored, so the refresh sees the new default. The result isn't written.
void F_CameraSetDefault(RValue&, CInstance*, CInstance*, int argc, Args args) {
    const int32_t id = QBGetInt32(argc, args, 0);
    if (CCameraManager::GetCamera(id)) {
        g_DefaultCameraId = id;
        CCameraManager::RefreshCache();
    }
}

// Shared body of the view and projection matrix setters. The array is checked in full before the
// camera is touched, so a bad array changes nothing.
void SetMatrix(RValue& result, int argc, Args args, const char* name, bool projection) {
    if (!Start(result, argc, 2, name)) return;
    CCamera* c = CameraArg(argc, args);
    if (!c) return;
    Matrix m;
    if (!MatrixArg(argc, args, name, &m)) return;
    // A pending rebuild is done before the new matrix goes in; done afterwards, it could write
    // over the matrix just set. It also brings the other matrix, which this call doesn't set, up
    // to date.
    if (c->IsDirty()) c->Rebuild();
    if (projection) c->SetProjMat(m);
    else c->SetViewMat(m);
}
void F_CameraSetViewMat(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    SetMatrix(r, argc, args, "camera_set_view_mat", false);
}
void F_CameraSetProjMat(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    SetMatrix(r, argc, args, "camera_set_proj_mat", true);
}

// The CCamera setter is a template argument, so the three script built-ins share one count check
// and camera lookup. The setter receives the script value unconverted, along with the built-in's
// name.
template <void (CCamera::*Setter)(const RValue&, const char*)>
void SetScript(RValue& result, int argc, Args args, const char* name) {
    if (!Start(result, argc, 2, name)) return;
    if (CCamera* c = CameraArg(argc, args)) (c->*Setter)(*QBGetArgument(argc, args, 1), name);
}
void F_CameraSetUpdateScript(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    SetScript<&CCamera::SetUpdateScript>(r, argc, args, "camera_set_update_script");
}
void F_CameraSetBeginScript(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    SetScript<&CCamera::SetBeginScript>(r, argc, args, "camera_set_begin_script");
}
void F_CameraSetEndScript(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    SetScript<&CCamera::SetEndScript>(r, argc, args, "camera_set_end_script");
}

// Setters of two floats (or one) with or without the dirty mark.
template <float CCamera::*A, float CCamera::*B, bool Dirty>
void SetPair(RValue& result, int argc, Args args, const char* name) {
    // The count includes the camera id: three for a pair of floats, two when B is null and only A
    // is set.
    if (!Start(result, argc, B != nullptr ? 3 : 2, name)) return;
    CCamera* c = CameraArg(argc, args);
    if (!c) return;
    c->*A = QBGetFloat(argc, args, 1);
    // The test is made at compile time, so the one-float form contains no access through the null
    // member pointer B.
    if constexpr (B != nullptr) c->*B = QBGetFloat(argc, args, 2);
    // The mark makes the matrix built-ins rebuild before they next read or replace a matrix.
    // Several setters in a row thus cost one rebuild, not one each.
    if (Dirty) c->m_dirty = 1;
}
void F_CameraSetViewPos(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    SetPair<&CCamera::m_viewX, &CCamera::m_viewY, true>(r, argc, args, "camera_set_view_pos");
}
void F_CameraSetViewSize(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    SetPair<&CCamera::m_viewWidth, &CCamera::m_viewHeight, true>(r, argc, args, "camera_set_view_size");
}
// Speed and border are stored without the dirty mark, so changing them alone asks for no matrix
// rebuild.
void F_CameraSetViewSpeed(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    SetPair<&CCamera::m_speedX, &CCamera::m_speedY, false>(r, argc, args, "camera_set_view_speed");
}
void F_CameraSetViewBorder(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    SetPair<&CCamera::m_borderX, &CCamera::m_borderY, false>(r, argc, args, "camera_set_view_border");
}
// The one-float form of SetPair: B is null, so the call takes the camera and the angle only.
void F_CameraSetViewAngle(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    SetPair<&CCamera::m_viewAngle, nullptr, true>(r, argc, args, "camera_set_view_angle");
}
// Stores the target as a plain instance number and leaves the matrices unmarked.
// camera_get_view_target turns the number back into a reference.
void F_CameraSetViewTarget(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(r, argc, 2, "camera_set_view_target")) return;
    if (CCamera* c = CameraArg(argc, args)) c->m_targetInstance = QBGetInt32(argc, args, 1);
}

void F_CameraGetViewMat(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(r, argc, 1, "camera_get_view_mat")) return;
    CCamera* c = CameraArg(argc, args);
    if (!c) return;
    // Rebuilding first lets a script that has just moved or resized the view read the matrix for
    // the new values and not the old one.
    if (c->IsDirty()) c->Rebuild();
    MatrixResult(r, c->m_view);
}
void F_CameraGetProjMat(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(r, argc, 1, "camera_get_proj_mat")) return;
    CCamera* c = CameraArg(argc, args);
    if (!c) return;
    if (c->IsDirty()) c->Rebuild();
    // The projection is taken through GetProjectionForGPU and not from m_proj, the field
    // camera_copy_transforms reads, so it need not equal the matrix a script passed in.
    MatrixResult(r, c->GetProjectionForGPU());
}

// The script field is a template argument. RValue_Assign replaces the -1 from Start, so -1 comes
// back only for a wrong count or unknown camera, or if the field itself holds it.
template <RValue CCamera::*Field>
void GetScript(RValue& result, int argc, Args args, const char* name) {
    if (!Start(result, argc, 1, name)) return;
    if (const CCamera* c = CameraArg(argc, args)) RValue_Assign(&result, &(c->*Field));
}
void F_CameraGetUpdateScript(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    GetScript<&CCamera::m_updateScript>(r, argc, args, "camera_get_update_script");
}
void F_CameraGetBeginScript(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    GetScript<&CCamera::m_beginScript>(r, argc, args, "camera_get_begin_script");
}
void F_CameraGetEndScript(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    GetScript<&CCamera::m_endScript>(r, argc, args, "camera_get_end_script");
}

// Reads one float field as it stands, with no rebuild. The value was stored as a float, so an x
// set to 0.1 reads back as about 0.10000000149.
template <float CCamera::*Field>
void GetField(RValue& result, int argc, Args args, const char* name) {
    if (!Start(result, argc, 1, name)) return;
    if (const CCamera* c = CameraArg(argc, args)) Result_SetReal(result, static_cast<double>(c->*Field));
}
// Makes one getter function per field, so a new float getter needs one line here and one in
// Camera_InitFunctions. The macro is undefined after its last use.
#define CAMERA_GETTER(fn, field, name) \
    void fn(RValue& r, CInstance*, CInstance*, int argc, Args args) { GetField<&CCamera::field>(r, argc, args, name); }
CAMERA_GETTER(F_CameraGetViewX, m_viewX, "camera_get_view_x")
CAMERA_GETTER(F_CameraGetViewY, m_viewY, "camera_get_view_y")
CAMERA_GETTER(F_CameraGetViewWidth, m_viewWidth, "camera_get_view_width")
CAMERA_GETTER(F_CameraGetViewHeight, m_viewHeight, "camera_get_view_height")
CAMERA_GETTER(F_CameraGetViewSpeedX, m_speedX, "camera_get_view_speed_x")
CAMERA_GETTER(F_CameraGetViewSpeedY, m_speedY, "camera_get_view_speed_y")
CAMERA_GETTER(F_CameraGetViewBorderX, m_borderX, "camera_get_view_border_x")
CAMERA_GETTER(F_CameraGetViewBorderY, m_borderY, "camera_get_view_border_y")
CAMERA_GETTER(F_CameraGetViewAngle, m_viewAngle, "camera_get_view_angle")
#undef CAMERA_GETTER

void F_CameraGetViewTarget(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(r, argc, 1, "camera_get_view_target")) return;
    const CCamera* c = CameraArg(argc, args);
    if (!c) return;
    // Any negative target, not just -1, is answered as the real -1. Zero and above come back as an
    // instance reference, so a script gets a reference even where it set a plain number.
    if (c->m_targetInstance < 0) Result_SetReal(r, -1.0);
    else SetRefResult(r, REFTYPE_INSTANCE, c->m_targetInstance);
}

// ---- views

// The view built-ins go through the view variables' accessors: one rounding
// and range rule for both.
template <ViewVariable Which>
void ViewGet(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // The result is freed before it is handed over to be filled in, and there is no -1 default as
    // in the camera getters: the answer is whatever Variable_GetView writes.
    RValue_Free(&r);
    Variable_GetView(Which, QBGetInt32(argc, args, 0), &r);
}
template <ViewVariable Which>
void ViewSet(RValue&, CInstance*, CInstance*, int argc, Args args) {
    // The value is passed on unconverted, so its conversion is left to Variable_SetView. The
    // result isn't written.
    Variable_SetView(Which, QBGetInt32(argc, args, 0), QBGetArgument(argc, args, 1));
}
// Each name is a constant pointer to one instance of the template, so it can be registered just
// like an ordinary function.
constexpr auto F_ViewGetCamera = ViewGet<ViewVariable::Camera>;
constexpr auto F_ViewGetVisible = ViewGet<ViewVariable::Visible>;
constexpr auto F_ViewGetXport = ViewGet<ViewVariable::XPort>;
constexpr auto F_ViewGetYport = ViewGet<ViewVariable::YPort>;
constexpr auto F_ViewGetWport = ViewGet<ViewVariable::WPort>;
constexpr auto F_ViewGetHport = ViewGet<ViewVariable::HPort>;
constexpr auto F_ViewGetSurfaceId = ViewGet<ViewVariable::Surface>;
constexpr auto F_ViewSetCamera = ViewSet<ViewVariable::Camera>;
constexpr auto F_ViewSetVisible = ViewSet<ViewVariable::Visible>;
constexpr auto F_ViewSetXport = ViewSet<ViewVariable::XPort>;
constexpr auto F_ViewSetYport = ViewSet<ViewVariable::YPort>;
constexpr auto F_ViewSetWport = ViewSet<ViewVariable::WPort>;
constexpr auto F_ViewSetHport = ViewSet<ViewVariable::HPort>;
// The surface setter reads its argument itself, so that a refused value is
// reported as argument 2.
void F_ViewSetSurfaceId(RValue&, CInstance*, CInstance*, int argc, Args args) {
    // The surface is read before the view is looked up, so a bad surface argument is dealt with
    // even when there is no current room. The view index follows ViewArg's rule: out of range
    // means view 0.
    const int32_t surface = QBGetRefChecked(argc, args, 1, REFTYPE_SURFACE, nullptr, 1, 0);
    if (CRoomView* v = ViewArg(argc, args)) v->surfaceId = surface;
}

}  // namespace

// The counts must stay in step with those the functions test themselves through Start, which
// include the camera id: 3 for camera_set_view_pos, 2 for camera_set_view_angle. For
// camera_create_view the 4 is the least number it accepts.
void Camera_InitFunctions() {
    RegisterBuiltinFunction("camera_create", F_CameraCreate, 0);
    RegisterBuiltinFunction("camera_create_view", F_CameraCreateView, 4);
    RegisterBuiltinFunction("camera_destroy", F_CameraDestroy, 1);
    RegisterBuiltinFunction("camera_apply", F_CameraApply, 1);
    RegisterBuiltinFunction("camera_copy_transforms", F_CameraCopyTransforms, 2);
    RegisterBuiltinFunction("camera_get_active", F_CameraGetActive, 0);
    RegisterBuiltinFunction("camera_get_default", F_CameraGetDefault, 0);
    RegisterBuiltinFunction("camera_set_default", F_CameraSetDefault, 1);
    RegisterBuiltinFunction("camera_set_view_mat", F_CameraSetViewMat, 2);
    RegisterBuiltinFunction("camera_set_proj_mat", F_CameraSetProjMat, 2);
    RegisterBuiltinFunction("camera_set_update_script", F_CameraSetUpdateScript, 2);
    RegisterBuiltinFunction("camera_set_begin_script", F_CameraSetBeginScript, 2);
    RegisterBuiltinFunction("camera_set_end_script", F_CameraSetEndScript, 2);
    RegisterBuiltinFunction("camera_set_view_pos", F_CameraSetViewPos, 3);
    RegisterBuiltinFunction("camera_set_view_size", F_CameraSetViewSize, 3);
    RegisterBuiltinFunction("camera_set_view_speed", F_CameraSetViewSpeed, 3);
    RegisterBuiltinFunction("camera_set_view_border", F_CameraSetViewBorder, 3);
    RegisterBuiltinFunction("camera_set_view_angle", F_CameraSetViewAngle, 2);
    RegisterBuiltinFunction("camera_set_view_target", F_CameraSetViewTarget, 2);
    RegisterBuiltinFunction("camera_get_view_mat", F_CameraGetViewMat, 1);
    RegisterBuiltinFunction("camera_get_proj_mat", F_CameraGetProjMat, 1);
    RegisterBuiltinFunction("camera_get_update_script", F_CameraGetUpdateScript, 1);
    RegisterBuiltinFunction("camera_get_begin_script", F_CameraGetBeginScript, 1);
    RegisterBuiltinFunction("camera_get_end_script", F_CameraGetEndScript, 1);
    RegisterBuiltinFunction("camera_get_view_x", F_CameraGetViewX, 1);
    RegisterBuiltinFunction("camera_get_view_y", F_CameraGetViewY, 1);
    RegisterBuiltinFunction("camera_get_view_width", F_CameraGetViewWidth, 1);
    RegisterBuiltinFunction("camera_get_view_height", F_CameraGetViewHeight, 1);
    RegisterBuiltinFunction("camera_get_view_speed_x", F_CameraGetViewSpeedX, 1);
    RegisterBuiltinFunction("camera_get_view_speed_y", F_CameraGetViewSpeedY, 1);
    RegisterBuiltinFunction("camera_get_view_border_x", F_CameraGetViewBorderX, 1);
    RegisterBuiltinFunction("camera_get_view_border_y", F_CameraGetViewBorderY, 1);
    RegisterBuiltinFunction("camera_get_view_angle", F_CameraGetViewAngle, 1);
    RegisterBuiltinFunction("camera_get_view_target", F_CameraGetViewTarget, 1);
    RegisterBuiltinFunction("view_get_camera", F_ViewGetCamera, 1);
    RegisterBuiltinFunction("view_get_visible", F_ViewGetVisible, 1);
    RegisterBuiltinFunction("view_get_xport", F_ViewGetXport, 1);
    RegisterBuiltinFunction("view_get_yport", F_ViewGetYport, 1);
    RegisterBuiltinFunction("view_get_wport", F_ViewGetWport, 1);
    RegisterBuiltinFunction("view_get_hport", F_ViewGetHport, 1);
    RegisterBuiltinFunction("view_get_surface_id", F_ViewGetSurfaceId, 1);
    RegisterBuiltinFunction("view_set_camera", F_ViewSetCamera, 2);
    RegisterBuiltinFunction("view_set_visible", F_ViewSetVisible, 2);
    RegisterBuiltinFunction("view_set_xport", F_ViewSetXport, 2);
    RegisterBuiltinFunction("view_set_yport", F_ViewSetYport, 2);
    RegisterBuiltinFunction("view_set_wport", F_ViewSetWport, 2);
    RegisterBuiltinFunction("view_set_hport", F_ViewSetHport, 2);
    RegisterBuiltinFunction("view_set_surface_id", F_ViewSetSurfaceId, 2);
}
