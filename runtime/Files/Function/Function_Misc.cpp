// The registrar of the miscellaneous built-ins. One ordered list: each group
// registers at its place, so a group's rows are added where its comment
// stands, keeping the table order.
#include "Function/Function_Misc.h"

#include "Code/Code_Function.h"
#include "Code/VM_ExecCompiled.h"
#include "Function/Function_Event.h"
#include "Function/Function_MiscDate.h"

void Misc_InitFunctions() {
    // Events and external calls: event_inherited ... external_free.
    RegisterBuiltinFunction("event_inherited", F_EventInherited, 0);
    RegisterBuiltinFunction("event_perform", F_EventPerform, 2);
    RegisterBuiltinFunction("event_perform_async", F_EventPerformAsync, 2);
    RegisterBuiltinFunction("event_user", F_EventUser, 1);
    RegisterBuiltinFunction("event_perform_object", F_EventPerformObject, 3);

    // Window stubs: window_handle, window_device.

    // Debug output and overlay: show_debug_message ... debug_event.
    RegisterBuiltinFunction("debug_get_callstack", F_DebugGetCallstack, 0);

    // GIF capture: gif_add_surface ... gif_open.

    // Alarms: alarm_set, alarm_get.

    // Variables, structs and statics: variable_global_exists ... static_set.

    // Collector control: gc_collect ... gc_get_target_frame_time.

    // Clipboard: clipboard_has_text, clipboard_set_text, clipboard_get_text.

    // Dates.
    RegisterBuiltinFunction("date_current_datetime", F_DateCurrentDateTime, 0);
    RegisterBuiltinFunction("date_create_datetime", F_DateCreateDateTime, 6);
    RegisterBuiltinFunction("date_valid_datetime", F_DateValidDateTime, 6);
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
    RegisterBuiltinFunction("date_date_of", F_DateDateOf, 1);
    RegisterBuiltinFunction("date_time_of", F_DateTimeOf, 1);
    RegisterBuiltinFunction("date_datetime_string", F_DateDateTimeString, 1);
    RegisterBuiltinFunction("date_date_string", F_DateDateString, 1);
    RegisterBuiltinFunction("date_time_string", F_DateTimeString, 1);
    RegisterBuiltinFunction("date_days_in_month", F_DateDaysInMonth, 1);
    RegisterBuiltinFunction("date_days_in_year", F_DateDaysInYear, 1);
    RegisterBuiltinFunction("date_leap_year", F_DateLeapYear, 1);
    RegisterBuiltinFunction("date_is_today", F_DateIsToday, 1);
    RegisterBuiltinFunction("date_set_timezone", F_DateSetTimezone, 1);
    RegisterBuiltinFunction("date_get_timezone", F_DateGetTimezone, 0);

    // Game speed: game_set_speed, game_get_speed.

    // Extension queries: extension_exists ... extension_get_option_value.
}
