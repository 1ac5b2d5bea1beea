// Services of the platform layer that the runtime core calls.
#pragma once

// Logs the text and shows it in a modal message box (fatal start-up messages).
void Platform_ShowMessage(const char* text);
