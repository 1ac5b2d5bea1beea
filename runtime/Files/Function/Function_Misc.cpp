// The registrar of the miscellaneous built-ins. One ordered list: each group
// registers at its place, so a group's rows are added where its comment
// stands, keeping the table order.
#include "Function/Function_Misc.h"
#include "Function/Quibo_Functions.h"

#include "Base/GameFile.h"
#include "Code/Code_Function.h"
#include "Code/VM_ExecCompiled.h"
#include "Function/Function_Event.h"
#include "Function/Function_MiscDate.h"
#include "Function/Function_MiscSystem.h"
#include "Function/Function_MiscVariable.h"

// Fills the built-in table with one RegisterBuiltinFunction call per script name, passing the
// name, the handler that answers it and an argument count, with -1 where no fixed count is given.
// The body is a straight run with a single branch, on g_NoNativeExtensions, so the order of the
// calls is the order of registration. Several names may share one handler, as the instance, struct
// and window rows do. The date handlers read their arguments by index, so a count here has to
// cover the highest index its handler reads. No call's outcome is checked and nothing is returned.
void Misc_InitFunctions() {
    // Events and external calls: event_inherited ... external_free.
    RegisterBuiltinFunction("event_inherited", F_EventInherited, 0);
    RegisterBuiltinFunction("event_perform", F_EventPerform, 2);
    RegisterBuiltinFunction("event_perform_async", F_EventPerformAsync, 2);
    RegisterBuiltinFunction("event_user", F_EventUser, 1);
    RegisterBuiltinFunction("event_perform_object", F_EventPerformObject, 3);
    // Bit 12 of the header's display flags withholds the native-library calls.
    if (!g_NoNativeExtensions) {
        // The flag is read once, while the list is being built, so it needs its final value before
        // this function runs; a later change neither adds nor removes these rows. With the flag
        // set, window_handle directly follows event_perform_object, and each later row is
        // registered three places earlier.
        RegisterBuiltinFunction("external_define", F_ExternalDefine, -1);
        RegisterBuiltinFunction("external_call", F_ExternalCall, -1);
        RegisterBuiltinFunction("external_free", F_ExternalFree, 1);
    }

    // Window stubs.
    RegisterBuiltinFunction("window_handle", F_WindowHandle, 0);
    // Shares its handler with window_handle, so both names give the same answer and a change to
    // F_WindowHandle reaches both.
    RegisterBuiltinFunction("window_device", F_WindowHandle, 0);

    // Debug output and overlay.
    RegisterBuiltinFunction("show_debug_message", F_ShowDebugMessage, -1);
    RegisterBuiltinFunction("show_debug_message_ext", F_ShowDebugMessageExt, 2);
    RegisterBuiltinFunction("show_debug_overlay", F_ShowDebugOverlay, -1);
    RegisterBuiltinFunction("is_debug_overlay_open", F_IsDebugOverlayOpen, 0);
    RegisterBuiltinFunction("show_debug_log", F_ShowDebugLog, 1);
    RegisterBuiltinFunction("debug_event", F_DebugEvent, -1);
    RegisterBuiltinFunction("debug_get_callstack", F_DebugGetCallstack, 0);

    // GIF capture.
    RegisterBuiltinFunction("gif_add_surface", F_GifAddSurface, 3);
    RegisterBuiltinFunction("gif_save", F_GifSave, 2);
    RegisterBuiltinFunction("gif_save_buffer", F_GifSaveBuffer, 1);
    RegisterBuiltinFunction("gif_open", F_GifOpen, -1);

    // Alarms.
    RegisterBuiltinFunction("alarm_set", F_AlarmSet, 2);
    RegisterBuiltinFunction("alarm_get", F_AlarmGet, 1);

    // Variables, structs and statics.
    RegisterBuiltinFunction("variable_global_exists", F_VariableGlobalExists, 1);
    RegisterBuiltinFunction("variable_global_get", F_VariableGlobalGet, 1);
    RegisterBuiltinFunction("variable_global_set", F_VariableGlobalSet, 2);
    RegisterBuiltinFunction("variable_instance_exists", F_VariableInstanceExists, 2);
    RegisterBuiltinFunction("variable_instance_get", F_VariableInstanceGet, 2);
    RegisterBuiltinFunction("variable_instance_set", F_VariableInstanceSet, 3);
    RegisterBuiltinFunction("variable_instance_get_names", F_VariableInstanceGetNames, 1);
    RegisterBuiltinFunction("variable_instance_names_count", F_VariableInstanceNamesCount, 1);
    // The struct names reuse the instance handlers: exists, get, set, get_names and names_count
    // each point at the function registered above for variable_instance_*. Those handlers
    // therefore have to accept either kind of target, and a change made for instances also changes
    // what scripts see for structs.
    RegisterBuiltinFunction("variable_struct_exists", F_VariableInstanceExists, 2);
    RegisterBuiltinFunction("variable_struct_get", F_VariableInstanceGet, 2);
    RegisterBuiltinFunction("variable_struct_set", F_VariableInstanceSet, 3);
    // The pre and post setters have handlers of their own and are registered under the
    // variable_struct_ prefix alone, unlike the plain setter, which answers to three names.
    RegisterBuiltinFunction("variable_struct_set_pre", F_VariableStructSetPre, 3);
    RegisterBuiltinFunction("variable_struct_set_post", F_VariableStructSetPost, 3);
    RegisterBuiltinFunction("variable_struct_get_names", F_VariableInstanceGetNames, 1);
    RegisterBuiltinFunction("variable_struct_names_count", F_VariableInstanceNamesCount, 1);
    RegisterBuiltinFunction("variable_struct_remove", F_VariableStructRemove, 2);
    RegisterBuiltinFunction("variable_clone", F_VariableClone, -1);
    RegisterBuiltinFunction("variable_get_hash", F_VariableGetHash, 1);
    // A third set of names for the same handlers. When one of these rows gets a new handler or
    // count, its variable_struct_ twin, and its variable_instance_ twin where there is one, must
    // follow or the names stop behaving alike.
    RegisterBuiltinFunction("struct_exists", F_VariableInstanceExists, 2);
    RegisterBuiltinFunction("struct_get", F_VariableInstanceGet, 2);
    // The two hash rows have no variable_struct_ twin. They keep the counts of struct_get and
    // struct_set, 2 and 3.
    RegisterBuiltinFunction("struct_get_from_hash", F_StructGetFromHash, 2);
    RegisterBuiltinFunction("struct_set", F_VariableInstanceSet, 3);
    RegisterBuiltinFunction("struct_set_from_hash", F_StructSetFromHash, 3);
    RegisterBuiltinFunction("struct_get_names", F_VariableInstanceGetNames, 1);
    RegisterBuiltinFunction("struct_names_count", F_VariableInstanceNamesCount, 1);
    RegisterBuiltinFunction("struct_remove", F_VariableStructRemove, 2);
    RegisterBuiltinFunction("struct_foreach", F_StructForeach, 2);
    RegisterBuiltinFunction("static_get", F_StaticGet, 1);
    RegisterBuiltinFunction("static_set", F_StaticSet, 2);

    // Collector control.
    RegisterBuiltinFunction("gc_collect", F_GcCollect, 0);
    RegisterBuiltinFunction("gc_enable", F_GcEnable, 1);
    RegisterBuiltinFunction("gc_is_enabled", F_GcIsEnabled, 0);
    RegisterBuiltinFunction("gc_get_stats", F_GcGetStats, 0);
    RegisterBuiltinFunction("gc_target_frame_time", F_GcTargetFrameTime, 1);
    RegisterBuiltinFunction("gc_get_target_frame_time", F_GcGetTargetFrameTime, 1);

    // Clipboard.
    RegisterBuiltinFunction("clipboard_has_text", F_ClipboardHasText, 0);
    RegisterBuiltinFunction("clipboard_set_text", F_ClipboardSetText, 1);
    RegisterBuiltinFunction("clipboard_get_text", F_ClipboardGetText, 0);

    // Dates.
    RegisterBuiltinFunction("date_current_datetime", F_DateCurrentDateTime, 0);
    // The six values are read by position as year, month, day, hour, minute and second.
    // date_valid_datetime reads the same order, so a script can check a set of values before
    // building a date from it.
    RegisterBuiltinFunction("date_create_datetime", F_DateCreateDateTime, 6);
    RegisterBuiltinFunction("date_valid_datetime", F_DateValidDateTime, 6);
    // Each date_inc_ row takes the date first and the amount second.
    RegisterBuiltinFunction("date_inc_year", F_DateIncYear, 2);
    RegisterBuiltinFunction("date_inc_month", F_DateIncMonth, 2);
    RegisterBuiltinFunction("date_inc_week", F_DateIncWeek, 2);
    RegisterBuiltinFunction("date_inc_day", F_DateIncDay, 2);
    RegisterBuiltinFunction("date_inc_hour", F_DateIncHour, 2);
    RegisterBuiltinFunction("date_inc_minute", F_DateIncMinute, 2);
    RegisterBuiltinFunction("date_inc_second", F_DateIncSecond, 2);
    RegisterBuiltinFunction("date_get_year", F_DateGetYear, 1);
    RegisterBuiltinFunction("date_get_month", F_DateGetMonth, 1);
    RegisterBuiltinFunction("date_get_week", F_DateGetWeek, 1);
    RegisterBuiltinFunction("date_get_day", F_DateGetDay, 1);
    RegisterBuiltinFunction("date_get_hour", F_DateGetHour, 1);
    RegisterBuiltinFunction("date_get_minute", F_DateGetMinute, 1);
    RegisterBuiltinFunction("date_get_second", F_DateGetSecond, 1);
    RegisterBuiltinFunction("date_get_weekday", F_DateGetWeekday, 1);
    RegisterBuiltinFunction("date_get_day_of_year", F_DateGetDayOfYear, 1);
    RegisterBuiltinFunction("date_get_hour_of_year", F_DateGetHourOfYear, 1);
    RegisterBuiltinFunction("date_get_minute_of_year", F_DateGetMinuteOfYear, 1);
    RegisterBuiltinFunction("date_get_second_of_year", F_DateGetSecondOfYear, 1);
    // The order of the two dates does not matter to the span rows, since the handlers take the
    // absolute difference. It does matter to the compare rows below, which give 1 when the first
    // date is the later one.
    RegisterBuiltinFunction("date_year_span", F_DateYearSpan, 2);
    RegisterBuiltinFunction("date_month_span", F_DateMonthSpan, 2);
    RegisterBuiltinFunction("date_week_span", F_DateWeekSpan, 2);
    RegisterBuiltinFunction("date_day_span", F_DateDaySpan, 2);
    RegisterBuiltinFunction("date_hour_span", F_DateHourSpan, 2);
    RegisterBuiltinFunction("date_minute_span", F_DateMinuteSpan, 2);
    RegisterBuiltinFunction("date_second_span", F_DateSecondSpan, 2);
    RegisterBuiltinFunction("date_compare_datetime", F_DateCompareDateTime, 2);
    RegisterBuiltinFunction("date_compare_date", F_DateCompareDate, 2);
    RegisterBuiltinFunction("date_compare_time", F_DateCompareTime, 2);
    // Handler names differ by little here: F_DateDateOf and F_DateTimeOf return dates, while
    // F_DateDateTimeString, F_DateDateString and F_DateTimeString return text. A swapped pair
    // would still compile, because the signatures are identical.
    RegisterBuiltinFunction("date_date_of", F_DateDateOf, 1);
    RegisterBuiltinFunction("date_time_of", F_DateTimeOf, 1);
    RegisterBuiltinFunction("date_datetime_string", F_DateDateTimeString, 1);
    RegisterBuiltinFunction("date_date_string", F_DateDateString, 1);
    RegisterBuiltinFunction("date_time_string", F_DateTimeString, 1);
    // This row and the next two take a date value, not a year or month number. A bare 2024 passed
    // to date_leap_year is read as a date counted in days, not as the year 2024.
    RegisterBuiltinFunction("date_days_in_month", F_DateDaysInMonth, 1);
    RegisterBuiltinFunction("date_days_in_year", F_DateDaysInYear, 1);
    RegisterBuiltinFunction("date_leap_year", F_DateLeapYear, 1);
    RegisterBuiltinFunction("date_is_today", F_DateIsToday, 1);
    // The setter changes a mode that outlasts the call, so later date built-ins are affected by
    // it; the getter reads the mode back.
    RegisterBuiltinFunction("date_set_timezone", F_DateSetTimezone, 1);
    RegisterBuiltinFunction("date_get_timezone", F_DateGetTimezone, 0);

    // Game speed.
    RegisterBuiltinFunction("game_set_speed", F_GameSetSpeed, 2);
    RegisterBuiltinFunction("game_get_speed", F_GameGetSpeed, 2);

    // Extension queries.
    RegisterBuiltinFunction("extension_exists", F_ExtensionExists, 1);
    RegisterBuiltinFunction("extension_get_version", F_ExtensionGetVersion, 1);
    RegisterBuiltinFunction("extension_get_options", F_ExtensionGetOptions, 1);
    RegisterBuiltinFunction("extension_get_option_count", F_ExtensionGetOptionCount, 1);
    RegisterBuiltinFunction("extension_get_option_names", F_ExtensionGetOptionNames, 1);
    RegisterBuiltinFunction("extension_get_option_value", F_ExtensionGetOptionValue, 2);
}
