// What the debug console and developer tools offer the rest of the game, and
// the console's helpers its command files share.
#pragma once
#include "Code/ZK_Kit.h"

ZK_DECLARE_SCRIPT(TextEntry);
ZK_DECLARE_SCRIPT(DebugConsoleState);
ZK_DECLARE_SCRIPT(print_to_screen);
ZK_DECLARE_SCRIPT(AddCustomCommands);
ZK_DECLARE_SCRIPT(is_god_mode_enabled);
ZK_DECLARE_SCRIPT(MergeCSVState);
ZK_DECLARE_SCRIPT(OutlineGenState);
ZK_DECLARE_SCRIPT(ScreenCaptureState);

namespace tools {

// The text of a caught value: the `message` of the runtime's exception
// struct, else the value itself as text (the game also throws plain strings).
zk::Value CaughtText(const zk::Call& fn, const zk::Value& caught);
// Posts the caught value's text as an error line on the console's own bus
// (fn.self is the console).
void ShowError(const zk::Call& fn, const zk::Value& caught);
// Closes the console (pause off, its state popped) or opens it again.
void CloseConsole(const zk::Call& fn);
void OpenConsole(const zk::Call& fn);

}  // namespace tools
