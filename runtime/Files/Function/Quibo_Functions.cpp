// The platform and device built-ins: the virtual keys and the input
// recorder's built-ins, and the window helpers the gestures use.
#include "Function/Quibo_Functions.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Function/Function_Result.h"
#include "IO/IO_Main.h"
#include "IO/IO_MainRecord.h"
#include "IO/IO_VirtualKeys.h"
#include "Run/Run_GUI.h"
#include "Run/Run_Registrars.h"

void IO_WindowToGUI(float x, float y, float* gx, float* gy) {
    const float* m = GUI_WindowToGUIMatrix();
    *gx = m[12] + x * m[0] + y * m[4];
    *gy = m[13] + x * m[1] + y * m[5];
}

int32_t IO_GetDeviceWindowX(int32_t device) {
    return device >= 0 && device < IO_DEVICE_COUNT ? IO_State.deviceX[device] : 0;
}
int32_t IO_GetDeviceWindowY(int32_t device) {
    return device >= 0 && device < IO_DEVICE_COUNT ? IO_State.deviceY[device] : 0;
}

namespace {

void F_VirtualKeyAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, VirtualKey_Add(QBGetInt32(argc, args, 0), QBGetInt32(argc, args, 1),
                                          QBGetInt32(argc, args, 2), QBGetInt32(argc, args, 3),
                                          QBGetInt32(argc, args, 4)));
}
void F_VirtualKeyDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    VirtualKey_Delete(QBGetInt32(argc, args, 0));
}
void F_VirtualKeyShow(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    VirtualKey_Show(QBGetInt32(argc, args, 0), true);
}
void F_VirtualKeyHide(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    VirtualKey_Show(QBGetInt32(argc, args, 0), false);
}

}  // namespace

// Stands in for the rest of the platform and device built-ins until they
// exist: only the virtual-key and input-recording ones are registered.
void Quibo_InitFunctions() {
    RegisterBuiltinFunction("virtual_key_add", F_VirtualKeyAdd, 5);
    RegisterBuiltinFunction("virtual_key_delete", F_VirtualKeyDelete, 1);
    RegisterBuiltinFunction("virtual_key_show", F_VirtualKeyShow, 1);
    RegisterBuiltinFunction("virtual_key_hide", F_VirtualKeyHide, 1);
    InputRecorder_RegisterBuiltins();
}
