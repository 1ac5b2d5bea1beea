// The save record and the catalogues, as far as start-up needs them: the
// record's start-up fields with their defaults, reading and writing
// "save.dat" as JSON, and the background catalogue's tile sprites.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(sessionCount)
ZK_VARIABLE(zaDiruzivUduzadOvive)
ZK_VARIABLE(raVirarivAzIdarur)
ZK_VARIABLE(characterIndex)
ZK_VARIABLE(sawbladeIndex)
ZK_VARIABLE(gameBackgroundIndex)
ZK_VARIABLE(backgroundIndex)
ZK_VARIABLE(display)
ZK_VARIABLE(backboneControllerScreenDisplay)
ZK_VARIABLE(playedTutorial)
ZK_VARIABLE(locale)
ZK_VARIABLE(controls)
ZK_VARIABLE(useHaptics)
ZK_VARIABLE(LoadFromFile)
ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(backgrounds)
ZK_VARIABLE(checkeredSprites)
ZK_FUNCTION(file_exists)
ZK_FUNCTION(file_text_open_read)
ZK_FUNCTION(file_text_open_write)
ZK_FUNCTION(file_text_read_string)
ZK_FUNCTION(file_text_write_string)
ZK_FUNCTION(file_text_close)
ZK_FUNCTION(json_parse)
ZK_FUNCTION(json_stringify)
ZK_FUNCTION(is_struct)
ZK_FUNCTION(variable_struct_get_names)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(variable_struct_get)
ZK_FUNCTION(variable_struct_set)
ZK_FUNCTION(array_length)
ZK_FUNCTION(show_debug_message)

ZK_DECLARE_SCRIPT(is_ipad);

// Reads "save.dat" when it exists and takes only the members the record
// already has; a file that is no JSON record leaves the defaults (one log line).
ZK_METHOD(GameSaveData, LoadFromFile) {  // stands in until "Progression and save data"
    if (!fn.call(fun::file_exists, ZK_STR("save.dat"))) return;
    zk::Value file = fn.call(fun::file_text_open_read, ZK_STR("save.dat"));
    zk::Value text = fn.call(fun::file_text_read_string, file);
    fn.call(fun::file_text_close, file);
    zk::Value loaded;
    try {
        loaded = fn.call(fun::json_parse, text);
    } catch (const zk::Exception&) {
        loaded = zk::Value::Undefined();
    }
    if (!fn.call(fun::is_struct, loaded)) {
        fn.call(fun::show_debug_message, ZK_STR("save.dat is not a save record; the defaults stay"));
        return;
    }
    zk::Value self = fn.self.AsValue();
    zk::Value names = fn.call(fun::variable_struct_get_names, loaded);
    const int32_t n = fn.call(fun::array_length, names).Int();
    for (int32_t i = 0; i < n; ++i) {
        zk::Value name = zk::At(names, i);
        if (fn.call(fun::variable_struct_exists, self, name))
            fn.call(fun::variable_struct_set, self, name, fn.call(fun::variable_struct_get, loaded, name));
    }
}

// Writes the record as JSON to "save.dat".
ZK_METHOD(GameSaveData, SaveToFile) {  // stands in until "Progression and save data"
    zk::Value file = fn.call(fun::file_text_open_write, ZK_STR("save.dat"));
    fn.call(fun::file_text_write_string, file, fn.call(fun::json_stringify, fn.self.AsValue()));
    fn.call(fun::file_text_close, file);
}

// The fields start-up reads, at their defaults; the two before the locale
// are the character unlock flags.
ZK_CONSTRUCTOR(GameSaveData) {  // stands in until "Progression and save data"
    fn.constructor({{var::LoadFromFile, zkc_Method_GameSaveData_LoadFromFile},
                    {var::SaveToFile, zkc_Method_GameSaveData_SaveToFile}});
    fn.self[var::sessionCount] = 0;
    fn.self[var::characterIndex] = 0;
    fn.self[var::sawbladeIndex] = 0;
    fn.self[var::gameBackgroundIndex] = 0;
    fn.self[var::backgroundIndex] = 0;
    fn.self[var::display] = fn.call(zkc_Script_is_ipad) ? 1.0 : 0.0;
    fn.self[var::backboneControllerScreenDisplay] = zk::Value::Bool(true);
    fn.self[var::controls] = 0;
    fn.self[var::useHaptics] = zk::Value::Bool(true);
    fn.self[var::playedTutorial] = zk::Value::Bool(false);
    fn.self[var::zaDiruzivUduzadOvive] = zk::Value::Bool(false);
    fn.self[var::raVirarivAzIdarur] = zk::Value::Bool(false);
    fn.self[var::locale] = fn.call(zkc_Script_get_system_locale);
}

ZK_SCRIPT(HandleSaveDataVersionUpgrade) {}  // stands in until "Progression and save data"
ZK_SCRIPT(init_character_names) {}          // stands in until "Progression and save data"
ZK_SCRIPT(init_vudirivud) {}                // stands in until "Progression and save data"

// backgrounds = [{ checkeredSprites: [s12, s13, s14, s15, s9] }];
ZK_GLOBAL_SCRIPT(backgrounds) {  // stands in until "Progression and save data"
    zk::Value tiles = zk::NewArray();
    const zk::SpriteId sprites[] = {spr::s_BackgroundTilePurple, spr::s_BackgroundTileLime, spr::s_BackgroundTileBrown,
                                    spr::s_BackgroundTileBlue, spr::s_BackgroundTileGreen};
    for (int32_t i = 0; i < 5; ++i) zk::Store(tiles, i, sprites[i]);
    zk::Value records = zk::NewArray();
    zk::Store(records, 0, zk::Struct{{var::checkeredSprites, tiles}});
    zk::global[var::backgrounds] = records;
}
