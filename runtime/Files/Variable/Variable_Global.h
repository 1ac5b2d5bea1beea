// What the global built-in variables keep of their own: the working directory.
// Score, lives, health, their show flags and captions live in the runner's
// run state (`g_RunState`, Base/Run_Main.h).
#pragma once
#include "Base/Run_Main.h"
#include <cstdint>

struct RValue;
struct RefString;

// The working directory (the data file's folder with its separator), derived
// once when the game file is loaded; the empty text before that.
const char* Variable_WorkingDirectory();

// The accessors of the view variables (view_visible, view_xport, view_yport,
// view_wport, view_hport, view_camera, view_surface_id), which the view
// built-ins share so that both convert alike. view is the view number; any
// other than 0..7 is view 0.
enum class ViewVariable { Visible, XPort, YPort, WPort, HPort, Camera, Surface };
void Variable_GetView(ViewVariable which, int32_t view, RValue* out);
void Variable_SetView(ViewVariable which, int32_t view, const RValue* value);
