// `MergeCSVState`: folds one language's text file (key, comma, text per
// line) into the text manager's tables, then writes the whole table as one
// "|"-separated file with a column per locale. All of it happens on entry;
// the state pops itself on its first update.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "tools/Tools.h"

// The name of the picked file alone decides which locale's map in `mTexts` takes its lines; the
// contents are not checked for language. The maps are changed in place, so the merged texts stay
// in use by the text manager even when the save dialog is cancelled. The export then reads those
// same maps, with the keys of map 0, English, deciding which rows exist. The file list, the header
// text and the order of `mTexts` must therefore agree.
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(textManager)
ZK_VARIABLE(mTexts)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(PopState)
ZK_FUNCTION(get_open_filename)
ZK_FUNCTION(get_save_filename)
ZK_FUNCTION(file_text_open_read)
ZK_FUNCTION(file_text_eof)
ZK_FUNCTION(file_text_readln)
ZK_FUNCTION(file_text_close)
ZK_FUNCTION(file_text_open_write)
ZK_FUNCTION(file_text_write_string)
ZK_FUNCTION(file_text_writeln)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_size)
ZK_FUNCTION(ds_map_find_first)
ZK_FUNCTION(ds_map_find_next)
ZK_FUNCTION(ds_map_destroy)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(string_last_pos)
ZK_FUNCTION(string_copy)
ZK_FUNCTION(string_length)
ZK_FUNCTION(string_replace)
ZK_FUNCTION(string_replace_all)
ZK_FUNCTION(string_trim_end)
ZK_FUNCTION(string)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(show_debug_message)

using zk::Value;

namespace {
// The order matters: entry i belongs to map i + 1, since English holds 0 and has no file here.
// "de.csv" is entry 1, so it fills map 2, which is the third name in the header, "de".
const char* const kFiles[] = {"pt_br.csv", "de.csv", "es.csv", "fr.csv", "it.csv", "ru.csv",
                              "zh_cn.csv", "zh_tw.csv", "ja.csv", "ko.csv", "vi.csv"};
// English plus the eleven files above; the header written in `OnEnter` must name as many columns.
constexpr int32_t kLocales = 12;
}  // namespace

ZK_METHOD(MergeCSVState, Nothing) {}

// The pop also follows an `OnEnter` that returned early, so cancelling a dialog still leaves the
// state.
ZK_METHOD(MergeCSVState, OnUpdate) { fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState); }

ZK_METHOD(MergeCSVState, OnEnter) {
    const Value path = fn.call(fun::get_open_filename, ZK_STR("CSV file|*.csv"), ZK_STR(""));
    // Leaving here comes before the map is created, so there is nothing to free.
    if (path == ZK_STR("")) return;
    const Value indexes = fn.call(fun::ds_map_create);
    for (int32_t i = 0; i < 11; ++i)
        fn.call(fun::ds_map_set, indexes, Value::String(kFiles[i]), Value(static_cast<double>(i + 1)));
    // The base name follows the last "/" or "\" (paths here use "/").
    const Value slash = fn.call(fun::string_last_pos, ZK_STR("/"), path);
    const Value backslash = fn.call(fun::string_last_pos, ZK_STR("\\"), path);
    // The later separator wins; both are 0 when neither occurs, as string positions count from 1.
    const Value pos = slash > backslash ? slash : backslash;
    // A path with no separator at all reads nothing: the table is written as it stands.
    Value file(-1.0);
    Value index;
    if (pos > 0.0) {
        // The count runs past the end, where `string_copy` stops. For "C:/a/de.csv", length 11 and
        // pos 5, it asks for 8 characters from position 6 and gets the 6 of "de.csv".
        const Value base = fn.call(fun::string_copy, path, pos + Value(1.0),
                                   fn.call(fun::string_length, path) - pos + Value(2.0));
        index = fn.call(fun::ds_map_find_value, indexes, base);
        if (fn.call(fun::is_undefined, index))
            fn.call(fun::show_debug_message, ZK_STR("MergeCSVState: no locale reads from ") + base);
        else
            file = fn.call(fun::file_text_open_read, path);
    }
    // A negative handle means no file was opened, and `index` may then be undefined, so it is used
    // only inside this block.
    if (file >= 0.0) {
        const Value table = zk::On(zk::global[var::textManager].Get())[var::mTexts][index.Int()];
        while (!static_cast<bool>(fn.call(fun::file_text_eof, file))) {
            Value line = fn.call(fun::file_text_readln, file);
            line = fn.call(fun::string_replace_all, line, ZK_STR("\\n"), ZK_STR("\n"));
            // Only the first comma becomes the separator, so commas in the text survive:
            // greet,"Hi, you" ends as the key greet and the text Hi, you.
            line = fn.call(fun::string_replace, line, ZK_STR(","), ZK_STR("|"));
            line = fn.call(fun::string_replace_all, line, ZK_STR("\""), ZK_STR(""));
            // `file_text_readln` keeps the line ending, which would otherwise end up in the stored
            // text.
            line = fn.call(fun::string_trim_end, line);
            const Value parts = fn.call(zkc_Script_string_split_list, line, ZK_STR("|"));
            fn.call(fun::ds_map_set, table, fn.call(fun::ds_list_find_value, parts, 0.0),
                    fn.call(fun::ds_list_find_value, parts, 1.0));
            // Lists are not freed on their own, and one is made per line.
            fn.call(fun::ds_list_destroy, parts);
        }
        fn.call(fun::file_text_close, file);
    }
    fn.call(fun::ds_map_destroy, indexes);
    const Value out = fn.call(fun::get_save_filename, ZK_STR("CSV file|*.csv"), ZK_STR(""));
    if (out == ZK_STR("")) return;
    const Value writer = fn.call(fun::file_text_open_write, out);
    fn.call(fun::file_text_write_string, writer, ZK_STR("|en|br|de|es|fr|it|ru|cn|tw|jp|kr|vi"));
    fn.call(fun::file_text_writeln, writer);
    const Value texts = zk::On(zk::global[var::textManager].Get())[var::mTexts];
    const Value english = zk::At(texts, 0);
    // A key found only in another locale's map gets no row.
    const int32_t n = fn.call(fun::ds_map_size, english).Int();
    Value key = fn.call(fun::ds_map_find_first, english);
    for (int32_t k = 0; k < n; ++k) {
        fn.call(fun::file_text_write_string, writer, key);
        fn.call(fun::file_text_write_string, writer, ZK_STR("|"));
        for (int32_t j = 0; j < kLocales; ++j) {
            const Value text = fn.call(fun::string, fn.call(fun::ds_map_find_value, zk::At(texts, j), key));
            // Line breaks go back to a written \n, the reverse of the reading step, so each key
            // stays on one line.
            fn.call(fun::file_text_write_string, writer,
                    fn.call(fun::string_replace_all, text, ZK_STR("\n"), ZK_STR("\\n")));
            if (j < kLocales - 1) fn.call(fun::file_text_write_string, writer, ZK_STR("|"));
        }
        fn.call(fun::file_text_writeln, writer);
        key = fn.call(fun::ds_map_find_next, english, key);
    }
    fn.call(fun::file_text_close, writer);
}

// function MergeCSVState() : GameState() constructor
ZK_CONSTRUCTOR(MergeCSVState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnRoomStart, zkc_Method_MergeCSVState_Nothing},
                                               {var::OnEnter, zkc_Method_MergeCSVState_OnEnter},
                                               {var::OnUpdate, zkc_Method_MergeCSVState_OnUpdate},
                                               {var::OnExit, zkc_Method_MergeCSVState_Nothing},
                                               {var::OnPause, zkc_Method_MergeCSVState_Nothing},
                                               {var::OnResume, zkc_Method_MergeCSVState_Nothing},
                                               {var::OnEvent, zkc_Method_MergeCSVState_Nothing},
                                               {var::OnDraw, zkc_Method_MergeCSVState_Nothing}});
}
