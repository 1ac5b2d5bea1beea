// The GUI layer's size settings that display_set_gui_size and
// display_set_gui_maximise keep.
#include "Run/Run_GUI.h"

GuiSizeSettings g_GuiSize;

int32_t GUI_GetWidth() { return g_GuiSize.width; }
int32_t GUI_GetHeight() { return g_GuiSize.height; }
