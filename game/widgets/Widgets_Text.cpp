// The text manager and locales: the twelve per-locale maps filled once from
// the text table "gameText.csv", the current locale with its font, the
// lookups `get_text` and `get_text_ext`, and the device's locale.
//   ---- TextManager
//   ---- Lookups and the device's locale
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "widgets/Widgets.h"

#include <cstdint>

ZK_VARIABLE(mFont)
ZK_VARIABLE(mRelativeScale)
ZK_VARIABLE(mLocale)
ZK_VARIABLE(mTexts)
ZK_VARIABLE(locale)
ZK_VARIABLE(saveData)
ZK_VARIABLE(textManager)
ZK_VARIABLE(GetText)
ZK_VARIABLE(GetTextExt)
ZK_VARIABLE(GetFont)
ZK_VARIABLE(SetToNextLocale)
ZK_VARIABLE(SetToPreviousLocale)
ZK_VARIABLE(Load)
ZK_VARIABLE(Destroy)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_destroy)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(file_exists)
ZK_FUNCTION(file_text_open_read)
ZK_FUNCTION(file_text_readln)
ZK_FUNCTION(file_text_eof)
ZK_FUNCTION(file_text_close)
ZK_FUNCTION(string_trim_end)
ZK_FUNCTION(string_replace_all)
ZK_FUNCTION(string_lower)
ZK_FUNCTION(os_get_language)
ZK_FUNCTION(os_get_region)
ZK_FUNCTION(is_numeric)
ZK_FUNCTION(floor)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)

using widgets::kLocaleCount;

namespace {

// Whether a saved locale is a whole number in 0..11.
bool IsLocale(const zk::Call& fn, const zk::Value& locale) {
    if (!fn.call(fun::is_numeric, locale)) return false;
    if (fn.call(fun::floor, locale) != locale) return false;
    return locale >= 0.0 && locale <= kLocaleCount - 1.0;
}

// One record line: trimmed at its end, "\n" made a line break, split at "|";
// field 0 is the key, fields 1..12 the texts (undefined when missing).
void ReadRecord(zk::Call& fn, const zk::Value& texts, zk::Value line) {
    fn.line(20);
    line = fn.call(fun::string_trim_end, line);
    fn.line(21);
    line = fn.call(fun::string_replace_all, line, ZK_STR("\\n"), ZK_STR("\n"));
    fn.line(22);
    zk::Value fields = fn.call(zkc_Script_string_split_list, line, ZK_STR("|"));
    fn.line(23);
    zk::Value key = fn.call(fun::ds_list_find_value, fields, 0.0);
    for (int32_t i = 0; i < kLocaleCount; ++i) {
        fn.line(25);
        fn.call(fun::ds_map_set, zk::At(texts, i), key, fn.call(fun::ds_list_find_value, fields, i + 1.0));
    }
    fn.line(27);
    fn.call(fun::ds_list_destroy, fields);
}

}  // namespace

// ---- TextManager

ZK_METHOD(TextManager, GetText) {
    fn.ret(fn.call(fun::ds_map_find_value, fn.self[var::mTexts][fn.self[var::mLocale].Get().Int()], fn.arg(0)));
}
ZK_METHOD(TextManager, GetTextExt) {
    fn.ret(fn.call(fun::ds_map_find_value, fn.self[var::mTexts][fn.arg(1).Int()], fn.arg(0)));
}
ZK_METHOD(TextManager, GetFont) { fn.ret(fn.self[var::mFont][fn.self[var::mLocale].Get().Int()]); }
ZK_METHOD(TextManager, SetToNextLocale) {
    fn.self[var::mLocale] = (fn.self[var::mLocale].Get() + 1.0) % zk::Value(static_cast<double>(kLocaleCount));
}
// The step back through the same list, from the first locale round to the last.
ZK_METHOD(TextManager, SetToPreviousLocale) {
    const zk::Value count = static_cast<double>(kLocaleCount);
    fn.self[var::mLocale] = (fn.self[var::mLocale].Get() + count - 1.0) % count;
}

// Load = function(fileName) {
//     if (!file_exists(fileName)) throw fileName + " does not exists";
//     var file = -1;
//     try { file = file_text_open_read(fileName); } catch (_) {}
//     if (file < 0) throw fileName + " does not exists";
//     file_text_readln(file);
//     while (!file_text_eof(file)) <record line>(file_text_readln(file));
//     file_text_close(file);
// };
// A table that exists but cannot be opened (every text-file number taken, a
// file the process may not read) counts as missing, so start-up stops naming
// the table rather than with a read from a file that is not open.
ZK_METHOD(TextManager, Load) {
    fn.line(2);
    const zk::Value& name = fn.arg(0);
    if (!fn.call(fun::file_exists, name)) zk::Throw(name + ZK_STR(" does not exists"));
    fn.line(3);
    zk::Value file = -1.0;
    try {
        file = fn.call(fun::file_text_open_read, name);
    } catch (const zk::Exception&) {
        file = -1.0;  // no text-file number left
    }
    fn.line(4);
    if (file < 0.0) zk::Throw(name + ZK_STR(" does not exists"));
    fn.line(5);
    fn.call(fun::file_text_readln, file);
    zk::Value texts = fn.self[var::mTexts];
    fn.line(6);
    while (!fn.call(fun::file_text_eof, file)) ReadRecord(fn, texts, fn.call(fun::file_text_readln, file));
    fn.line(7);
    fn.call(fun::file_text_close, file);
}

ZK_METHOD(TextManager, Destroy) {
    zk::Value texts = fn.self[var::mTexts];
    for (int32_t i = 0; i < kLocaleCount; ++i) fn.call(fun::ds_map_destroy, zk::At(texts, i));
}

// The fonts by locale: EN, six European locales, three CJK, KO, VI. A saved
// locale that is not a whole number in 0..11 (a damaged record) gives way to
// the device's locale, with one log line.
ZK_CONSTRUCTOR(TextManager) {
    fn.constructor({{var::GetText, zkc_Method_TextManager_GetText},
                    {var::GetTextExt, zkc_Method_TextManager_GetTextExt},
                    {var::GetFont, zkc_Method_TextManager_GetFont},
                    {var::SetToNextLocale, zkc_Method_TextManager_SetToNextLocale},
                    {var::SetToPreviousLocale, zkc_Method_TextManager_SetToPreviousLocale},
                    {var::Load, zkc_Method_TextManager_Load},
                    {var::Destroy, zkc_Method_TextManager_Destroy}});
    fn.line(2);
    const zk::Value intl = fnt::fnt_international;
    const zk::Value cjk = fnt::fnt_cjk;
    fn.self[var::mFont] = widgets::Array(
        {fnt::fnt_main, intl, intl, intl, intl, intl, intl, cjk, cjk, cjk, intl, fnt::fnt_vietnamese});
    fn.line(3);
    zk::Value scales = zk::NewArray();
    for (int32_t i = 0; i < kLocaleCount; ++i) zk::Store(scales, i, 1.0);
    fn.self[var::mRelativeScale] = scales;
    fn.line(4);
    zk::Value saved = zk::On(zk::global[var::saveData].Get())[var::locale];
    if (!IsLocale(fn, saved)) {
        fn.call(fun::show_debug_message, ZK_STR("text manager: the saved locale ") + fn.call(fun::string, saved) +
                                             ZK_STR(" is not one of 0..11; the device's locale is used"));
        saved = fn.call(zkc_Script_get_system_locale);
    }
    fn.self[var::mLocale] = saved;
    fn.line(5);
    zk::Value maps = zk::NewArray();
    for (int32_t i = 0; i < kLocaleCount; ++i) zk::Store(maps, i, fn.call(fun::ds_map_create));
    fn.self[var::mTexts] = maps;
}

// ---- Lookups and the device's locale

ZK_SCRIPT(get_text) { fn.ret(fn.callOn(zk::global[var::textManager].Get(), var::GetText, fn.arg(0))); }
ZK_SCRIPT(get_text_ext) {
    fn.ret(fn.callOn(zk::global[var::textManager].Get(), var::GetTextExt, fn.arg(0),
                     widgets::ArgOr(fn, 1, zk::Value(0.0))));
}

// The device's language (exactly as given) and, for Chinese, its region in
// lower case pick the locale; any other language is English. The index is
// a 64-bit integer, so a new save record stores it as a JSON integer.
ZK_SCRIPT(get_system_locale) {
    struct Language {
        const char* code;
        int64_t locale;
    };
    static const Language languages[] = {{"ja", 9}, {"ko", 10}, {"ru", 6}, {"de", 2}, {"es", 3},
                                         {"fr", 4}, {"it", 5},  {"pt", 1}, {"vi", 11}};
    zk::Value language = fn.call(fun::os_get_language);
    for (const Language& l : languages)
        if (language == zk::Value::String(l.code)) return fn.ret(zk::Int64(l.locale));
    if (language == ZK_STR("zh"))
        return fn.ret(zk::Int64(fn.call(fun::string_lower, fn.call(fun::os_get_region)) == ZK_STR("tw") ? 8 : 7));
    fn.ret(zk::Int64(0));
}
