// Input settings the start-up reads from "options.ini".
#pragma once

class IniFile;

// Reads the key "CLICK_ON_TAP" of section "IPAD_OPTIONS" (integer, default 0).
void IO_ApplyIniOptions(IniFile* ini);
extern int g_ClickOnTap;
