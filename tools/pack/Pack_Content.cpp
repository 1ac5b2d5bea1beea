// The content source's assets checked and written into the data file's
// description. Sections: checks (names, indexes, references, events), then
// each kind's records, then the tone maker.
#include "Pack_Content.h"

#include "Code/ZK_KitEvents.h"
#include "Layer/Layer_Types.h"
#include "Object/Object_Class.h"
#include "Pack_FontFace.h"
#include "Pack_Sprite.h"
#include "Room/Room_Layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>

namespace Pack {

namespace {

// ---------------------------------------------------------------------------
// Checks

struct Named {
    // Points at the literal handed to Collect and is not owned.
    const char* kind;
    std::string name;
    int32_t index;
};

// Copies one kind's names into a list shared by all kinds, so that Check can find a name used by
// two different kinds.
template <class Props>
void Collect(const char* kind, const std::vector<Entry<Props>>& entries, std::vector<Named>* all) {
    for (const Entry<Props>& entry : entries) all->push_back({kind, entry.name, entry.index});
}

// Every index of a kind from 0 to the highest is taken by exactly one asset.
template <class Props>
bool CheckIndexes(const char* kind, const std::vector<Entry<Props>>& entries, std::string* error) {
    // Ordered by index, which the second loop relies on. The values point into the entries, which
    // outlive the map.
    std::map<int32_t, const std::string*> taken;
    for (const Entry<Props>& entry : entries) {
        if (entry.index < 0) {
            *error = std::string(kind) + " " + entry.name + " has the negative index " + std::to_string(entry.index);
            return false;
        }
        // A failed emplace leaves the first holder in place, so the message can name both assets.
        auto [at, added] = taken.emplace(entry.index, &entry.name);
        if (!added) {
            *error = std::string(kind) + " index " + std::to_string(entry.index) + " is taken twice: " + *at->second +
                     " and " + entry.name;
            return false;
        }
    }
    // Walks the indexes in ascending order beside a counter: with 0, 1 and 3 taken, the counter is
    // 2 when 3 comes up, and 2 is reported as missing. A kind without assets passes.
    int32_t expected = 0;
    for (const auto& [index, name] : taken) {
        if (index != expected) {
            *error = std::string(kind) + " index " + std::to_string(expected) + " has no asset (" + kind + " " +
                     *name + " is at " + std::to_string(index) + ")";
            return false;
        }
        ++expected;
    }
    return true;
}

// Searches by the index an entry carries, not by its position, as the entries may stand in any
// order. Null when there is none.
template <class Props>
const Entry<Props>* Find(const std::vector<Entry<Props>>& entries, int32_t index) {
    for (const Entry<Props>& entry : entries)
        if (entry.index == index) return &entry;
    return nullptr;
}

// A reference from one asset to another: none (-1) or an existing index.
template <class Props>
bool CheckReference(const std::vector<Entry<Props>>& targets, int32_t index, const char* targetKind,
                    const std::string& from, std::string* error) {
    if (index == zk::kNoAsset || Find(targets, index)) return true;
    *error = from + " names " + targetKind + " index " + std::to_string(index) + ", which has no asset";
    return false;
}

// A tilemap layer names an existing tile set, has one cell per map place and
// no tile index past the set's tiles.
bool CheckTilemap(const Content& content, const LayerProps& layer, const std::string& from, std::string* error) {
    // Looked up directly rather than through CheckReference, so "no asset" is refused here: a
    // tilemap layer must have a tile set.
    const Entry<TileSetProps>* tileset = Find(content.tileSets, layer.tileset.index);
    if (!tileset) {
        *error = from + " names tile set index " + std::to_string(layer.tileset.index) + ", which has no asset";
        return false;
    }
    // The product is taken in 64 bits because 65536 x 65536 wraps to 0 in 32 bits and would match
    // an empty cell list. The sign tests are needed too: -2 x -3 would match six cells.
    if (layer.mapWidth < 0 || layer.mapHeight < 0 ||
        static_cast<int64_t>(layer.mapWidth) * layer.mapHeight != static_cast<int64_t>(layer.cells.size())) {
        *error = from + " has " + std::to_string(layer.cells.size()) + " cells for a map of " +
                 std::to_string(layer.mapWidth) + " x " + std::to_string(layer.mapHeight);
        return false;
    }
    for (uint32_t cell : layer.cells) {
        // The mask keeps the tile index and leaves a cell's other bits out of the comparison.
        // Tiles count from 0, so a set of 16 accepts 0 to 15.
        if (static_cast<int64_t>(cell & TILE_INDEX_MASK) >= tileset->props.tiles) {
            *error = from + " uses tile " + std::to_string(cell & TILE_INDEX_MASK) + " of tile set " + tileset->name +
                     ", which has " + std::to_string(tileset->props.tiles);
            return false;
        }
    }
    return true;
}

// A path is straight or smooth, of precision 0 to 8.
bool CheckPaths(const Content& content, std::string* error) {
    for (const Entry<PathProps>& path : content.paths) {
        if ((path.props.kind != 0 && path.props.kind != 1) || path.props.precision < 0 || path.props.precision > 8) {
            *error = "path " + path.name + " needs kind 0 (straight) or 1 (smooth) and a precision of 0 to 8";
            return false;
        }
    }
    return true;
}

// A curve's channels are linear, catmull-rom or bezier, with at least one
// iteration and points in ascending x.
bool CheckCurves(const Content& content, std::string* error) {
    for (const Entry<CurveProps>& curve : content.curves) {
        for (const AnimCurveChannel& channel : curve.props.channels) {
            const std::string what = "animation curve " + curve.name + " channel " + channel.name;
            if (channel.type < 0 || channel.type > 2 || channel.iterations < 1) {
                *error = what + " needs type 0 (linear), 1 (catmull-rom) or 2 (bezier) and at least one iteration";
                return false;
            }
            // Starts at the second point, so a channel with no point or one point passes. Equal x
            // values are allowed; a step backwards is not.
            for (size_t i = 1; i < channel.points.size(); ++i) {
                if (channel.points[i].x < channel.points[i - 1].x) {
                    *error = what + " has its points out of x order at point " + std::to_string(i);
                    return false;
                }
            }
        }
    }
    return true;
}

// Relies on CheckIndexes having run for each kind, so an index that is found belongs to exactly
// one asset.
bool CheckReferences(const Content& content, std::string* error) {
    for (const Entry<ObjectProps>& object : content.objects) {
        const std::string from = "object " + object.name;
        if (!CheckReference(content.objects, object.props.parent.index, "object", from, error) ||
            !CheckReference(content.sprites, object.props.sprite.index, "sprite", from, error) ||
            !CheckReference(content.sprites, object.props.mask.index, "sprite", from, error))
            return false;
        // Needs its own test, since the object's own index does exist and so passes as a
        // reference.
        if (object.props.parent.index == object.index) {
            *error = from + " is its own parent";
            return false;
        }
    }
    for (const Entry<SoundProps>& sound : content.sounds) {
        const int32_t group = sound.props.group.index;
        // Group 0 is accepted without an asset because AddSoundRecords writes a default group
        // there when the content declares none.
        if (group != 0 && !Find(content.audioGroups, group)) {
            *error = "sound " + sound.name + " names audio group index " + std::to_string(group) + ", which has no asset";
            return false;
        }
        // Looks at whether a source is given and does not produce the data: the WAV maker is first
        // called, and the Ogg file first opened, in AddSoundRecords.
        const bool wav = sound.props.kind == SoundKind::Wav;
        if (wav ? !sound.props.wav : sound.props.ogg.empty()) {
            *error = "sound " + sound.name + " has no sound data";
            return false;
        }
        if (wav ? !sound.props.ogg.empty() : static_cast<bool>(sound.props.wav)) {
            *error = "sound " + sound.name + " has data its kind does not use";
            return false;
        }
    }
    for (const Entry<RoomProps>& room : content.rooms) {
        for (const LayerProps& layer : room.props.layers) {
            const std::string from = "room " + room.name + " layer " + layer.name;
            // Tested for each kind of layer, so a layer without a sprite must hold kNoAsset, which
            // passes.
            if (!CheckReference(content.sprites, layer.sprite.index, "sprite", from, error)) return false;
            if (layer.kind == LayerKind::Tilemap && !CheckTilemap(content, layer, from, error)) return false;
            for (const Placed& placed : layer.instances)
                if (!CheckReference(content.objects, placed.object.index, "object", from, error)) return false;
        }
    }
    for (const zk::RoomId& room : content.roomOrder)
        if (!CheckReference(content.rooms, room.index, "room", "the room order", error)) return false;
    return true;
}

// Every event's object is an object of the content, and no object has the
// same event twice.
bool CheckEvents(const Content& content, const std::vector<ContentEvent>& events, std::string* error) {
    // Maps each event's key to its first registration.
    std::map<std::string, const ContentEvent*> seen;
    for (const ContentEvent& event : events) {
        const bool known = std::any_of(content.objects.begin(), content.objects.end(),
                                       [&](const Entry<ObjectProps>& o) { return o.name == event.object; });
        if (!known) {
            *error = "event " + event.codeName + " is registered for object " + event.object +
                     ", which the content does not have";
            return false;
        }
        // For a collision event the subtype is the index of the other object, so it has to name
        // one.
        if (event.type == EVENT_COLLISION && !Find(content.objects, event.subtype)) {
            *error = "event " + event.codeName + " collides with object index " + std::to_string(event.subtype) +
                     ", which has no asset";
            return false;
        }
        // Joins object, type and subtype, so one event type on two objects, or with two subtypes,
        // counts as different events.
        const std::string key = event.object + "/" + std::to_string(event.type) + "/" + std::to_string(event.subtype);
        auto [at, added] = seen.emplace(key, &event);
        if (!added) {
            *error = "event " + event.codeName + " is defined twice";
            return false;
        }
    }
    return true;
}

// Every room with creation code has it registered once, and every
// registration names such a room.
bool CheckRoomCode(const Content& content, const std::vector<ContentRoomCode>& roomCode, std::string* error) {
    // Filled by the first loop and read by the second, which looks for rooms that were left out.
    std::map<std::string, const ContentRoomCode*> registered;
    for (const ContentRoomCode& code : roomCode) {
        auto room = std::find_if(content.rooms.begin(), content.rooms.end(),
                                 [&](const Entry<RoomProps>& r) { return r.name == code.room; });
        if (room == content.rooms.end()) {
            *error = "creation code " + code.codeName + " is registered for room " + code.room +
                     ", which the content does not have";
            return false;
        }
        // The room's flag and the registration have to agree; this loop goes from registrations to
        // rooms, and the loop below goes the other way.
        if (!room->props.creationCode) {
            *error = "creation code " + code.codeName + " is registered for room " + code.room +
                     ", which has no creation code";
            return false;
        }
        if (!registered.emplace(code.room, &code).second) {
            *error = "room " + code.room + " has its creation code registered twice";
            return false;
        }
    }
    for (const Entry<RoomProps>& room : content.rooms) {
        if (room.props.creationCode && registered.count(room.name) == 0) {
            *error = "room " + room.name + " has creation code, but none is registered (ZK_ROOM_CREATION(" +
                     room.name + "))";
            return false;
        }
    }
    return true;
}

// Extension function names are unique over every extension, and each
// extension has a name once.
bool CheckExtensions(const Content& content, std::string* error) {
    // Shared by all extensions, so a function name taken by one is refused in the next; the value
    // names the extension that took it.
    std::map<std::string, const std::string*> functions;
    std::map<std::string, int32_t> names;
    for (const Entry<ExtensionProps>& extension : content.extensions) {
        // The increment counts this declaration, so the second extension of the same name sees 2.
        if (extension.name.empty() || ++names[extension.name] > 1) {
            *error = "extension \"" + extension.name + "\" is declared twice or has no name";
            return false;
        }
        for (const ExtensionFunctionProps& function : extension.props.functions) {
            auto [at, added] = functions.emplace(function.name, &extension.name);
            // A name that went in and still ends up here must be empty, which is why `added`
            // chooses between the two messages.
            if (function.name.empty() || !added) {
                *error = "extension " + extension.name + " declares function \"" + function.name + "\"" +
                         (added ? ", which has no name" : ", which extension " + *at->second + " declares too");
                return false;
            }
        }
    }
    return true;
}

// A bundle file's name is how the bundle mapping finds it: a relative path in
// lower case without empty, "." or ".." parts, unique, and not a file the
// writer writes itself.
bool CheckBundleFiles(const Content& content, std::string* error) {
    std::map<std::string, int32_t> seen;
    for (const BundleFileProps& file : content.bundleFiles) {
        const std::string& name = file.name;
        // These tests refuse absolute paths, a trailing slash, backslashes and empty parts in the
        // middle.
        bool fits = !name.empty() && name.front() != '/' && name.back() != '/' && name.find('\\') == std::string::npos &&
                    name.find("//") == std::string::npos;
        // Tests the ASCII capitals; bytes of other letters pass.
        for (char c : name) fits = fits && !(c >= 'A' && c <= 'Z');
        // Wrapping the name in slashes lets one search find a part at the start, in the middle or
        // at the end: ".." becomes "/../" and "a/." becomes "/a/./".
        for (const char* part : {"/./", "/../"})
            fits = fits && ("/" + name + "/").find(part) == std::string::npos;
        // rfind at position 0 is a starts-with test. A top-level name beginning with "audiogroup"
        // is refused, while the same name inside a folder is accepted.
        const bool writerOwn = name == "options.ini" || (name.rfind("audiogroup", 0) == 0 && name.find('/') == std::string::npos);
        if (!fits || writerOwn) {
            *error = "bundle file \"" + name + "\" needs a relative lower-case name of its own";
            return false;
        }
        if (++seen[name] > 1) {
            *error = "bundle file " + name + " is given twice";
            return false;
        }
        // Tests that there is a maker, without running it; AddBundleFiles calls it and refuses an
        // empty result.
        if (!file.bytes) {
            *error = "bundle file " + name + " has nothing to write";
            return false;
        }
    }
    return true;
}

// Asset names share one namespace across the kinds collected here. Extensions and bundle files
// have checks of their own.
bool Check(const Content& content, const std::vector<ContentEvent>& events, std::string* error) {
    // Complete before the map below takes pointers to its elements, since a later push could move
    // them.
    std::vector<Named> all;
    Collect("object", content.objects, &all);
    Collect("sprite", content.sprites, &all);
    Collect("sound", content.sounds, &all);
    Collect("audio group", content.audioGroups, &all);
    Collect("font", content.fonts, &all);
    Collect("tile set", content.tileSets, &all);
    Collect("path", content.paths, &all);
    Collect("shader", content.shaders, &all);
    Collect("room", content.rooms, &all);
    Collect("animation curve", content.curves, &all);
    std::map<std::string, const Named*> names;
    for (const Named& named : all) {
        if (named.name.empty()) {
            *error = std::string(named.kind) + " index " + std::to_string(named.index) + " has no name";
            return false;
        }
        auto [at, added] = names.emplace(named.name, &named);
        if (!added) {
            *error = "asset name " + named.name + " is used twice: " + at->second->kind + " " +
                     std::to_string(at->second->index) + " and " + named.kind + " " + std::to_string(named.index);
            return false;
        }
    }
    // The chain stops at the first fault, so *error describes that one. The index checks come
    // before CheckReferences and CheckEvents, which look assets up by index.
    return CheckIndexes("object", content.objects, error) && CheckIndexes("sprite", content.sprites, error) &&
           CheckIndexes("sound", content.sounds, error) && CheckIndexes("audio group", content.audioGroups, error) &&
           CheckIndexes("font", content.fonts, error) && CheckIndexes("tile set", content.tileSets, error) &&
           CheckIndexes("path", content.paths, error) && CheckPaths(content, error) &&
           CheckIndexes("shader", content.shaders, error) && CheckIndexes("room", content.rooms, error) &&
           CheckIndexes("animation curve", content.curves, error) && CheckCurves(content, error) &&
           CheckReferences(content, error) && CheckEvents(content, events, error);
}

// Sorts pointers and leaves the content as it is. CheckIndexes has shown that the indexes run from
// 0 without gaps, so the nth pointer has index n, and records pushed in this order onto an empty
// list land at their own index.
template <class Props>
std::vector<const Entry<Props>*> ByIndex(const std::vector<Entry<Props>>& entries) {
    std::vector<const Entry<Props>*> sorted;
    for (const Entry<Props>& entry : entries) sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->index < b->index; });
    return sorted;
}

// ---------------------------------------------------------------------------
// Records

// The nine-slice record's centre tile mode, and the mode that hides it.
constexpr int32_t kCentreSlice = 4, kHiddenSlice = 4;

// Whether every texel inside the nine-slice's borders (in texels) has alpha 0.
bool CentreClear(const Image& image, const SpriteSlices& slices, int32_t texelScale) {
    // The borders are in frame pixels and the image in texels: a 16-pixel frame at texel scale 2
    // with borders of 4 is tested from 8 to 23. Borders that meet leave nothing to test, and the
    // result is true.
    for (int32_t y = slices.top * texelScale; y < image.height - slices.bottom * texelScale; ++y)
        for (int32_t x = slices.left * texelScale; x < image.width - slices.right * texelScale; ++x)
            if (image.At(x, y)[3] != 0) return false;
    return true;
}

bool AddSpriteRecords(const Content& content, Game* game, std::string* error) {
    if (content.sprites.empty()) return true;
    // Content indexes are used directly as positions in game->sprites, so sprites already there
    // would shift them.
    if (!game->sprites.empty()) {
        *error = "the content's sprites must be the first sprites of the game";
        return false;
    }
    // Collected in index order for a single AddSprites call; the loops after it address the
    // sprites by index and count on that order.
    std::vector<SpriteSource> sources;
    for (const Entry<SpriteProps>* sprite : ByIndex(content.sprites)) {
        const SpriteProps& props = sprite->props;
        if (props.width < 1 || props.height < 1 || props.frames < 1) {
            *error = "sprite " + sprite->name + " needs a size and at least one frame";
            return false;
        }
        if (props.texelScale < 1) {
            *error = "sprite " + sprite->name + " needs a texel scale of at least 1";
            return false;
        }
        SpriteSource source;
        source.name = sprite->name;
        source.xOrigin = props.xorigin;
        source.yOrigin = props.yorigin;
        source.precise = props.precise;
        source.ownPage = props.ownPage;
        source.texelScale = props.texelScale;
        // A right edge left of the left edge means that no box was given, and the source keeps its
        // own defaults. Edges are inclusive, so a frame 16 wide allows right up to 15.
        if (props.box.right >= props.box.left) {
            if (props.box.left < 0 || props.box.top < 0 || props.box.right >= props.width ||
                props.box.bottom >= props.height || props.box.bottom < props.box.top) {
                *error = "sprite " + sprite->name + " has a collision box outside its frame";
                return false;
            }
            source.boxLeft = props.box.left;
            source.boxTop = props.box.top;
            source.boxRight = props.box.right;
            source.boxBottom = props.box.bottom;
        }
        for (int32_t frame = 0; frame < props.frames; ++frame) {
            // The painter gets an image in texels, so at texel scale 2 a 16 x 16 sprite is painted
            // at 32 x 32.
            Image image(props.width * props.texelScale, props.height * props.texelScale);
            if (props.paint) props.paint(image, frame);
            // Must come before the image is moved into the source below.
            if (props.nineSlice.hollow && !CentreClear(image, props.nineSlice, props.texelScale)) {
                *error = "sprite " + sprite->name + " is a hollow nine-slice with texels in its centre";
                return false;
            }
            source.frames.push_back(std::move(image));
        }
        sources.push_back(std::move(source));
    }
    AddSprites(game, sources, content.texturePageSize);
    // Set after AddSprites because the records do not exist until then; the sprite's index is its
    // position in the list.
    for (const Entry<SpriteProps>& sprite : content.sprites) game->sprites[sprite.index].playbackSpeed = sprite.props.speed;
    for (Sprite& sprite : game->sprites) sprite.playbackSpeedType = 1;  // frames per game frame
    for (const Entry<SpriteProps>& sprite : content.sprites) {
        const SpriteSlices& n = sprite.props.nineSlice;
        // Four zero borders mean no nine-slice, and the record stays as AddSprites left it.
        if (n.left == 0 && n.top == 0 && n.right == 0 && n.bottom == 0) continue;
        Sprite& out = game->sprites[sprite.index];
        out.hasNineSlice = true;
        out.nineSlice.left = n.left;
        out.nineSlice.top = n.top;
        out.nineSlice.right = n.right;
        out.nineSlice.bottom = n.bottom;
        // AddSpriteRecords has already refused a hollow sprite with visible texels in its centre,
        // so hiding the slice loses no art.
        if (n.hollow) out.nineSlice.tileModes[kCentreSlice] = kHiddenSlice;
    }
    return true;
}

// Adds the image as a texture page with one entry covering it; the entry's
// index.
int32_t AddWholePage(const Image& page, Game* game) {
    Texture texture;
    texture.width = static_cast<uint32_t>(page.width);
    texture.height = static_cast<uint32_t>(page.height);
    texture.data = EncodePNG(page);
    PageEntry whole;
    // Source, target and frame size are all the page's size, so the entry neither crops nor
    // scales, and positions on the page are positions in the entry.
    whole.sourceWidth = whole.targetWidth = whole.frameWidth = static_cast<int16_t>(page.width);
    whole.sourceHeight = whole.targetHeight = whole.frameHeight = static_cast<int16_t>(page.height);
    // The page's index is the list's size before the push, so this line has to stay ahead of it.
    whole.texturePage = static_cast<int16_t>(game->textures.size());
    game->textures.push_back(std::move(texture));
    game->pageEntries.push_back(whole);
    return static_cast<int32_t>(game->pageEntries.size()) - 1;
}

// The characters a face font holds, each with the first text that needs it:
// the range first..last, then its texts (control characters aside).
bool FaceCharacters(const Entry<FontProps>& font, const GameTexts& texts, std::map<char32_t, std::string>* characters,
                    std::string* error) {
    const FontProps& props = font.props;
    // emplace keeps the first reason, so a character both in the range and in a text is reported
    // as needed by the range.
    for (uint32_t ch = props.first; ch <= static_cast<uint32_t>(props.last); ++ch)
        characters->emplace(ch, "its range " + std::to_string(props.first) + " to " + std::to_string(props.last));
    // A font without a text source holds its range alone.
    if (!props.texts) return true;
    for (const FontText& text : props.texts(texts)) {
        std::u32string decoded;
        if (!DecodeUtf8(text.text, &decoded)) {
            *error = "font " + font.name + " draws " + text.source + ", which is not UTF-8 text";
            return false;
        }
        // Skips the control characters below 0x20 and from 0x7F to 0x9F: a line break in a text
        // needs no glyph.
        for (char32_t ch : decoded)
            if (ch >= 0x20 && (ch < 0x7F || ch > 0x9F)) characters->emplace(ch, text.source);
    }
    // The range loop does not filter, so a range such as 32 to 127 brings in the delete character,
    // which is taken out here.
    characters->erase(0x7F);
    return true;
}

// Names a character for an error message by its number and by the character itself, which it
// encodes as UTF-8 by hand.
std::string CodePoint(char32_t ch) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(ch));
    std::string name = hex;
    std::string utf8;
    if (ch < 0x80) {
        utf8 += static_cast<char>(ch);
    } else if (ch < 0x800) {
        // The shift binds tighter than the or. For U+00E9 this gives 0xC0 | 3 = 0xC3, then 0x80 |
        // 0x29 = 0xA9.
        utf8 += static_cast<char>(0xC0 | ch >> 6);
        utf8 += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        // Three bytes: U+20AC becomes 0xE2, 0x82, 0xAC.
        utf8 += static_cast<char>(0xE0 | ch >> 12);
        utf8 += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | ch >> 18);
        utf8 += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
        utf8 += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (ch & 0x3F));
    }
    return name + " \"" + utf8 + "\"";
}

// A face font: its characters rasterised onto a page of its own, with one
// page entry covering the page, which the glyph rectangles are relative to.
bool AddFaceFont(const Entry<FontProps>& font, const GameTexts& texts, Font* record, Game* game, std::string* error) {
    const FontProps& props = font.props;
    if (props.pixelSize < 1 || props.pixelSize > 256 || props.embolden < 0 || props.embolden > 4 ||
        props.emboldenDense < 0 || props.emboldenDense > 4 || props.last < props.first) {
        *error = "font " + font.name + " needs a pixel size of 1 to 256, emboldening of 0 to 4 and first <= last";
        return false;
    }
    std::map<char32_t, std::string> characters;
    if (!FaceCharacters(font, texts, &characters, error)) return false;
    std::vector<char32_t> list;
    // The map's order makes the list ascending and free of duplicates.
    for (const auto& [ch, source] : characters) list.push_back(ch);
    Image page;
    // Stays 0 for a fault that is not about a particular character; the message below then leaves
    // the character out.
    char32_t missing = 0;
    std::string fault;
    if (!RasteriseFace({props.faceFile, props.pixelSize, props.embolden, props.antiAlias, props.emboldenDense}, list,
                       record, &page, &missing, &fault)) {
        *error = "font " + font.name + ": " + fault;
        // The map still holds the reason each character was wanted, so the message can point at
        // the text that uses it.
        if (missing != 0) *error += " " + CodePoint(missing) + ", which " + characters[missing] + " needs";
        return false;
    }
    // Added once rasterising has succeeded, so a font that fails leaves no page behind in the
    // game.
    record->pageEntry = AddWholePage(page, game);
    return true;
}

// Each cell font gets a page of its own: its glyph cells in rows of 16, two
// transparent pixels apart so that filtering never reads a neighbour, and one
// page entry covering the page, which the glyph rectangles are relative to.
bool AddCellFont(const Entry<FontProps>& font, Font* record, Game* game, std::string* error) {
    // Both constants shape the page and the glyph positions below, which have to use the same
    // pitch of cell plus gap.
    constexpr int32_t kColumns = 16, kGap = 2;
    const FontProps& props = font.props;
    if (props.cellWidth < 1 || props.cellHeight < 1 || props.cellWidth > 256 || props.cellHeight > 256 ||
        props.last < props.first) {
        *error = "font " + font.name + " needs a cell of 1 to 256 pixels a side and first <= last";
        return false;
    }
    const int32_t count = props.last - props.first + 1;
    // A font with fewer than 16 characters gets a narrower page instead of empty columns.
    const int32_t columns = std::min(count, kColumns);
    const int32_t rows = (count + kColumns - 1) / kColumns;
    // The extra gap puts a transparent margin on the left and top as well. For 32 to 127 with 8 x
    // 8 cells there are 96 characters in 6 rows, and the page is 16 * 10 + 2 = 162 by 6 * 10 + 2 =
    // 62.
    Image page(columns * (props.cellWidth + kGap) + kGap, rows * (props.cellHeight + kGap) + kGap);
    record->first = props.first;
    record->last = props.last;
    record->lineHeight = props.cellHeight;
    for (int32_t i = 0; i < count; ++i) {
        FontGlyph glyph;
        glyph.ch = static_cast<uint16_t>(props.first + i);
        // Character 65 in a font starting at 32 has i = 33, so column 1 and row 2; with 8 x 8
        // cells it sits at x = 12, y = 22.
        glyph.x = static_cast<int16_t>(kGap + (i % kColumns) * (props.cellWidth + kGap));
        glyph.y = static_cast<int16_t>(kGap + (i / kColumns) * (props.cellHeight + kGap));
        glyph.w = static_cast<int16_t>(props.cellWidth);
        glyph.h = static_cast<int16_t>(props.cellHeight);
        // Without a positive shift the pen advances by the full cell width.
        glyph.shift = static_cast<int16_t>(props.shift > 0 ? props.shift : props.cellWidth);
        if (props.paint) {
            // Painted on an image of its own and copied over row by row, 4 bytes a pixel, so the
            // painter works in cell coordinates and does not draw on the neighbouring cells.
            Image cell(props.cellWidth, props.cellHeight);
            props.paint(cell, glyph.ch);
            for (int32_t y = 0; y < cell.height; ++y)
                std::copy_n(cell.At(0, y), cell.width * 4, page.At(glyph.x, glyph.y + y));
        }
        record->glyphs.push_back(std::move(glyph));
    }
    record->pageEntry = AddWholePage(page, game);
    return true;
}

// Works from the texts AddTexts has read, since a face font's characters can depend on them.
bool AddFontRecords(const Content& content, const GameTexts& texts, Game* game, std::string* error) {
    if (content.fonts.empty()) return true;
    // A font's index is its position in game->fonts, so the list has to start empty.
    if (!game->fonts.empty()) {
        *error = "the content's fonts must be the first fonts of the game";
        return false;
    }
    for (const Entry<FontProps>* font : ByIndex(content.fonts)) {
        const FontProps& props = font->props;
        Font record;
        record.name = font->name;
        record.faceName = props.face.empty() ? font->name : props.face;
        record.size = props.size;
        record.bold = props.bold;
        record.italic = props.italic;
        // Naming a face file selects the rasterised font; otherwise the glyphs come from the
        // content's own cell painter.
        const bool added = props.faceFile.empty() ? AddCellFont(*font, &record, game, error)
                                                  : AddFaceFont(*font, texts, &record, game, error);
        if (!added) return false;
        game->fonts.push_back(std::move(record));
    }
    return true;
}

// The merged text table and the plain text files, written beside the data
// file.
bool AddTexts(const Content& content, GameTexts* texts, Game* game, std::string* error) {
    // Without a directory the texts stay empty, and that is what a font's text source is then
    // given.
    if (content.texts.directory.empty()) return true;
    if (!ReadGameTexts(content.texts.directory, content.texts.files, texts, error)) {
        *error = "the game's texts: " + *error;
        return false;
    }
    const std::string table = TextTableFile(texts->table);
    // Goes into the same list as the content's own bundle files, which AddBundleFiles appends
    // later.
    game->bundleFiles.push_back({"gametext.csv", std::vector<uint8_t>(table.begin(), table.end())});
    for (const auto& [name, bytes] : texts->files) {
        std::string lower = name;
        // Lower case is what CheckBundleFiles demands of the other bundle names. The cast to
        // unsigned char is needed because tolower is undefined for negative values other than EOF.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        game->bundleFiles.push_back({lower, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    return true;
}

// Each tile set gets a page of its own: its tiles in rows of `columns`, each
// with a border of two transparent pixels on every side (the tile set's
// separators), so that filtering never reads a neighbour.
bool AddTileSetRecords(const Content& content, Game* game, std::string* error) {
    if (content.tileSets.empty()) return true;
    // Tilemap layers refer to tile sets by index, which is the position in this list, so it has to
    // start empty.
    if (!game->backgrounds.empty()) {
        *error = "the content's tile sets must be the first backgrounds of the game";
        return false;
    }
    constexpr int32_t kBorder = 2;
    for (const Entry<TileSetProps>* tileset : ByIndex(content.tileSets)) {
        const TileSetProps& props = tileset->props;
        if (props.tileWidth < 1 || props.tileHeight < 1 || props.tileWidth > 1024 || props.tileHeight > 1024 ||
            props.tiles < 1 || props.tiles > 4096 || props.columns < 1) {
            *error = "tile set " + tileset->name + " needs tiles of 1 to 1024 pixels a side, 1 to 4096 tiles and a column";
            return false;
        }
        // No more columns than tiles: 3 tiles with 16 columns asked for make a page 3 tiles wide.
        // The rows are rounded up, so 10 tiles in 4 columns take 3.
        const int32_t columns = std::min(props.columns, props.tiles);
        const int32_t rows = (props.tiles + columns - 1) / columns;
        // A border on both sides: a 16-pixel tile has a pitch of 20, and the art of two neighbours
        // lies 4 pixels apart.
        const int32_t pitchX = props.tileWidth + 2 * kBorder, pitchY = props.tileHeight + 2 * kBorder;
        Image page(columns * pitchX, rows * pitchY);
        Background record;
        record.name = tileset->name;
        record.tileWidth = props.tileWidth;
        record.tileHeight = props.tileHeight;
        record.separatorH = record.separatorV = kBorder;
        record.tileColumns = columns;
        record.tileCount = props.tiles;
        record.framesPerTile = 1;
        for (int32_t tile = 0; tile < props.tiles; ++tile) {
            // One frame per tile, which is the tile itself. Pushed before the painter test so that
            // the table has an entry for each tile even when nothing is painted.
            record.frames.push_back(static_cast<uint32_t>(tile));
            if (!props.paint) continue;
            Image image(props.tileWidth, props.tileHeight);
            props.paint(image, tile);
            // Tile 5 of a set with 4 columns of 16-pixel tiles is in column 1 of row 1, so its art
            // starts at 22, 22, past the border.
            const int32_t left = (tile % columns) * pitchX + kBorder, top = (tile / columns) * pitchY + kBorder;
            for (int32_t y = 0; y < image.height; ++y)
                std::copy_n(image.At(0, y), image.width * 4, page.At(left, top + y));
        }
        record.pageEntry = AddWholePage(page, game);
        game->backgrounds.push_back(std::move(record));
    }
    return true;
}

bool AddPathRecords(const Content& content, Game* game, std::string* error) {
    if (content.paths.empty()) return true;
    // The same rule as for sprites: a path's index is its position in this list.
    if (!game->paths.empty()) {
        *error = "the content's paths must be the first paths of the game";
        return false;
    }
    for (const Entry<PathProps>* entry : ByIndex(content.paths)) {
        Path path;
        path.name = entry->name;
        path.kind = entry->props.kind;
        path.closed = entry->props.closed;
        path.precision = entry->props.precision;
        path.points = entry->props.points;
        game->paths.push_back(std::move(path));
    }
    return true;
}

bool AddCurveRecords(const Content& content, Game* game, std::string* error) {
    if (content.curves.empty()) return true;
    if (!game->curves.empty()) {
        *error = "the content's animation curves must be the first curves of the game";
        return false;
    }
    // CheckCurves has already accepted the channels, so they are copied as they are.
    for (const Entry<CurveProps>* entry : ByIndex(content.curves))
        game->curves.push_back({true, entry->name, entry->props.channels});
    return true;
}

// Neither reader checks bounds; the caller has to know that the bytes at `at` exist.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened first because shifting a value of 0x80 or more by 24 would not fit a
    // signed int. Bytes 24 00 00 00 in hex read as 36.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A RIFF WAVE image of 16-bit PCM whose chunks lie inside it, with data.
bool IsPcm16Wav(const std::vector<uint8_t>& b) {
    // The length test comes first, so the comparisons stay inside the 12-byte header.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return false;
    // Stays false until a fitting "fmt " chunk is seen, so a "data" chunk that comes before it
    // makes the image fail.
    bool pcm16 = false;
    // The condition guarantees that a chunk's 8-byte header can be read; running out of chunks
    // without "data" gives false.
    for (size_t at = 12; at + 8 <= b.size();) {
        const size_t size = Le32(b, at + 4);
        // Written as a subtraction, which cannot wrap since at + 8 is within the image, whereas
        // adding an untested size to it could on a 32-bit size_t.
        if (size > b.size() - at - 8) return false;
        // The body starts at at + 8: format 1 (PCM) first, channels at + 10, bits per sample at +
        // 22. The size test stands first so that these reads stay inside the chunk.
        if (std::memcmp(&b[at], "fmt ", 4) == 0)
            pcm16 = size >= 16 && Le16(b, at + 8) == 1 && Le16(b, at + 22) == 16 && Le16(b, at + 10) >= 1;
        else if (std::memcmp(&b[at], "data", 4) == 0)
            return pcm16;
        // RIFF chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return false;
}

// Ogg pages carrying a Vorbis stream: the first page's capture pattern and
// the identification header in it.
bool IsOggVorbis(const std::vector<uint8_t>& b) {
    static const char kVorbis[] = "\x01vorbis";
    // The size test makes the 64-byte search range valid. The signature normally starts at byte
    // 28, after the page header; 7 is its length without the terminating zero.
    return b.size() >= 64 && std::memcmp(b.data(), "OggS", 4) == 0 &&
           std::search(b.begin(), b.begin() + 64, kVorbis, kVorbis + 7) != b.begin() + 64;
}

// False when the file does not open or reading breaks off. An empty file is read successfully and
// then refused by IsOggVorbis.
bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Each sound's data made or read, checked, and written as a record; a fault
// stops the step naming the sound.
bool AddSoundRecords(const Content& content, Game* game, std::string* error) {
    // With neither sounds nor groups, the game gets no default audio group either.
    if (content.sounds.empty() && content.audioGroups.empty()) return true;
    // Sounds without declared groups use group 0, so one has to exist at that index.
    if (content.audioGroups.empty()) {
        game->audioGroups.push_back({"audiogroup_default"});
    } else {
        for (const Entry<AudioGroupProps>* group : ByIndex(content.audioGroups)) game->audioGroups.push_back({group->name});
    }
    for (const Entry<SoundProps>* entry : ByIndex(content.sounds)) {
        const SoundProps& props = entry->props;
        Sound sound;
        sound.name = entry->name;
        sound.volume = props.volume;
        sound.group = props.group.index;
        if (props.kind == SoundKind::Wav) {
            sound.kind = Sound::kWav;
            // The maker runs here; CheckReferences has made sure that it is set. Its result is
            // tested because the content's code can return anything.
            sound.data = props.wav();
            if (!IsPcm16Wav(sound.data)) {
                *error = "sound " + entry->name + " is not a 16-bit PCM WAV image";
                return false;
            }
        } else {
            sound.kind = props.kind == SoundKind::OggOnLoad ? Sound::kOggOnLoad : Sound::kOggStreamed;
            if (!ReadFile(props.ogg, &sound.data)) {
                *error = "sound " + entry->name + " cannot read its Ogg file " + props.ogg;
                return false;
            }
            if (!IsOggVorbis(sound.data)) {
                *error = "sound " + entry->name + ": " + props.ogg + " is not an Ogg Vorbis file";
                return false;
            }
            // A streamed sound alone gets a file name here, in lower case: sound "Rain" becomes
            // "rain.ogg".
            if (props.kind == SoundKind::OggStreamed) {
                sound.fileName = entry->name + ".ogg";
                std::transform(sound.fileName.begin(), sound.fileName.end(), sound.fileName.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            }
        }
        game->sounds.push_back(std::move(sound));
    }
    return true;
}

// Returns nothing because the parent, sprite, mask and events were all checked before the first
// record was written.
void AddObjectRecords(const Content& content, const std::vector<ContentEvent>& events, Game* game) {
    for (const Entry<ObjectProps>* entry : ByIndex(content.objects)) {
        Object object;
        object.name = entry->name;
        object.parent = entry->props.parent.index;
        object.sprite = entry->props.sprite.index;
        object.mask = entry->props.mask.index;
        object.depth = entry->props.depth;
        object.visible = entry->props.visible;
        object.solid = entry->props.solid;
        object.persistent = entry->props.persistent;
        // Matched by the object's name, the key the registrations carry, and not by its index.
        object.events = EventsOf(events, entry->name);
        game->objects.push_back(std::move(object));
    }
}

void AddShaderRecords(const Content& content, Game* game) {
    for (const Entry<ShaderProps>* entry : ByIndex(content.shaders)) {
        Shader shader;
        shader.name = entry->name;
        shader.vertex = entry->props.vertex;
        shader.fragment = entry->props.fragment;
        game->shaders.push_back(std::move(shader));
    }
}

// Layer ids count from 1 over the whole file and instance ids from the
// header's first id, in room and layer order.
void AddRoomRecords(const Content& content, const std::vector<ContentRoomCode>& roomCode, Game* game) {
    // Declared outside the room loop, so layer ids do not start over in the next room.
    int32_t layerId = 1;
    uint32_t instanceId = game->header.lastInstanceId;
    for (const Entry<RoomProps>* entry : ByIndex(content.rooms)) {
        const RoomProps& props = entry->props;
        Room room;
        room.name = entry->name;
        room.caption = entry->name;
        room.width = props.width;
        room.height = props.height;
        room.speed = props.speed;
        room.persistent = props.persistent;
        room.enableViews = props.enableViews;
        room.views = props.views;
        // CheckRoomCode allows at most one match; a room without a match keeps the record's
        // default.
        for (const ContentRoomCode& code : roomCode)
            if (code.room == entry->name) room.creationCode = code.codeIndex;
        for (const LayerProps& source : props.layers) {
            RoomLayer layer;
            layer.name = source.name;
            // Post-increment, so the first layer of the file gets 1.
            layer.id = layerId++;
            layer.depth = source.depth;
            if (source.kind == LayerKind::Background) {
                layer.type = FormLayout::RoomLayer::kBackground;
                layer.background.colour = source.colour;
                layer.background.sprite = source.sprite.index;
                layer.background.htiled = source.htiled;
                layer.background.vtiled = source.vtiled;
                layer.background.stretch = source.stretch;
            } else if (source.kind == LayerKind::Tilemap) {
                layer.type = FormLayout::RoomLayer::kTilemap;
                layer.tileset = source.tileset.index;
                layer.mapWidth = source.mapWidth;
                layer.mapHeight = source.mapHeight;
                layer.cells = source.cells;
            } else {
                // A layer that is neither a background nor a tilemap is written as an instance
                // layer.
                layer.type = FormLayout::RoomLayer::kInstances;
            }
            // Runs for each kind of layer, so instances placed on a background or tilemap layer
            // are written too.
            for (const Placed& placed : source.instances) {
                RoomInstance instance;
                // Incremented before use: if the header's id is 100000, the first instance gets
                // 100001.
                instance.id = static_cast<int32_t>(++instanceId);
                instance.object = placed.object.index;
                instance.x = placed.x;
                instance.y = placed.y;
                instance.xscale = placed.xscale;
                instance.yscale = placed.yscale;
                instance.angle = placed.angle;
                // The layer keeps the id while the room holds the full record; the two are tied
                // together by that id.
                layer.instances.push_back(instance.id);
                room.instances.push_back(instance);
            }
            room.layers.push_back(std::move(layer));
        }
        game->rooms.push_back(std::move(room));
    }
    // Stored back so that the header names the last id handed out; ids given out after this
    // continue from it.
    game->header.lastInstanceId = instanceId;
    // Replaces whatever order the game had.
    game->header.roomOrder.clear();
    // Without an order of its own, the content's rooms are played in the order of their index.
    if (content.roomOrder.empty()) {
        for (size_t i = 0; i < game->rooms.size(); ++i) game->header.roomOrder.push_back(static_cast<uint32_t>(i));
    } else {
        for (const zk::RoomId& room : content.roomOrder) game->header.roomOrder.push_back(static_cast<uint32_t>(room.index));
    }
}

// Each extension is one file of its functions, ids counting from 1 over the
// whole game; each function's external name is its name, which the platform
// class's method selector begins with.
void AddExtensionRecords(const Content& content, Game* game) {
    // Runs on from one extension to the next, so changing the order of the extensions or their
    // functions changes the ids.
    int32_t id = 1;
    for (const Entry<ExtensionProps>& entry : content.extensions) {
        Extension extension;
        extension.name = entry.name;
        extension.className = entry.name;
        extension.origin = entry.name + ".yy";
        extension.version = "1.0.0";
        ExtensionFile file;
        file.fileName = entry.name + ".ext";
        for (const ExtensionFunctionProps& props : entry.props.functions) {
            ExtensionFunction function;
            function.name = props.name;
            function.externalName = props.name;
            function.id = id++;
            // The enum's numeric value goes into the record, here and for the arguments, so
            // renumbering the enum changes what is written.
            function.returnType = static_cast<int32_t>(props.result);
            for (ExtensionKind kind : props.arguments) function.argumentTypes.push_back(static_cast<int32_t>(kind));
            file.functions.push_back(std::move(function));
        }
        extension.files.push_back(std::move(file));
        game->extensions.push_back(std::move(extension));
    }
    // Copied whether or not there are any extensions.
    game->iniOptions = content.iniOptions;
}

// The bit of the options' flag word that makes arrays copy on write.
constexpr uint64_t kOptionArrayCopyOnWrite = 1ull << 29;

void AddOptions(const Content& content, Game* game) {
    const OptionsProps& props = content.options;
    // Without this flag the game's options stay exactly as they were.
    if (!props.write) return;
    game->options.write = true;
    game->options.flags = props.arrayCopyOnWrite ? kOptionArrayCopyOnWrite : 0;
    game->options.windowColour = props.windowColour;
    game->options.constants = {{"@@VersionMajor", std::to_string(props.versionMajor)},
                               {"@@VersionMinor", std::to_string(props.versionMinor)},
                               {"@@VersionBuild", std::to_string(props.versionBuild)},
                               {"@@VersionRevision", std::to_string(props.versionRevision)}};
}

// A file made empty stops the step: its maker failed.
bool AddBundleFiles(const Content& content, Game* game, std::string* error) {
    for (const BundleFileProps& file : content.bundleFiles) {
        // The maker runs here, once for each file. The entry is already in the list when the empty
        // test looks at it.
        game->bundleFiles.push_back({file.name, file.bytes()});
        if (game->bundleFiles.back().bytes.empty()) {
            *error = "bundle file " + file.name + " could not be made";
            return false;
        }
    }
    return true;
}

}  // namespace

// Picks one object's events by name. An object without any gets an empty list.
std::vector<ObjectEvent> EventsOf(const std::vector<ContentEvent>& events, const std::string& object) {
    std::vector<ObjectEvent> records;
    for (const ContentEvent& event : events) {
        if (event.object != object) continue;
        ObjectEvent record;
        record.type = event.type;
        record.subtype = event.subtype;
        record.codeIndex = event.codeIndex;
        records.push_back(record);
    }
    // Ordered by type, then subtype, whatever the registration order: (3,0), (0,0), (3,2) become
    // (0,0), (3,0), (3,2). CheckEvents refuses duplicates, so no ties arise for checked events.
    std::sort(records.begin(), records.end(), [](const ObjectEvent& a, const ObjectEvent& b) {
        return a.type != b.type ? a.type < b.type : a.subtype < b.subtype;
    });
    return records;
}

// Follows the chain of registrations and copies each one whose group matches by text; a null group
// takes them all. The result is in chain order, which EventsOf later sorts.
std::vector<ContentEvent> RegisteredEvents(const char* group) {
    std::vector<ContentEvent> events;
    for (zk::EventRegistration* r = zk::EventRegistration::List().first; r; r = r->m_next)
        if (group == nullptr || std::strcmp(group, r->Group()) == 0)
            events.push_back({r->Object(), r->Event().type, r->Event().subtype, r->Code().CodeIndex(), r->Code().Name()});
    return events;
}

// The counterpart for room creation code; its result goes to the longer AddContent, which matches
// it to rooms by name.
std::vector<ContentRoomCode> RegisteredRoomCode(const char* group) {
    std::vector<ContentRoomCode> code;
    for (zk::RoomCodeRegistration* r = zk::RoomCodeRegistration::List().first; r; r = r->m_next)
        if (group == nullptr || std::strcmp(group, r->Group()) == 0)
            code.push_back({r->Room(), r->Code().CodeIndex(), r->Code().Name()});
    return code;
}

// For a content without room code: the empty list makes CheckRoomCode fail if any room is marked
// as having creation code.
bool AddContent(const Content& content, const std::vector<ContentEvent>& events, Game* game, std::string* error) {
    return AddContent(content, events, {}, game, error);
}

bool AddContent(const Content& content, const std::vector<ContentEvent>& events,
                const std::vector<ContentRoomCode>& roomCode, Game* game, std::string* error) {
    // These checks all run before the game is touched, so a fault found here leaves it unchanged.
    // A fault in a later step leaves the records added so far, and the caller should then drop the
    // game.
    if (!Check(content, events, error) || !CheckRoomCode(content, roomCode, error) ||
        !CheckExtensions(content, error) || !CheckBundleFiles(content, error))
        return false;
    if (content.texturePageSize < 16 || content.texturePageSize > 8192) {
        *error = "the texture page size " + std::to_string(content.texturePageSize) + " is not 16 to 8192";
        return false;
    }
    game->header.displayName = content.displayName;
    game->header.gameSpeed = content.gameSpeed;
    game->header.windowWidth = content.windowWidth;
    game->header.windowHeight = content.windowHeight;
    // Read before the fonts are made, because a face font asks the texts which characters it has
    // to hold.
    GameTexts texts;
    if (!AddTexts(content, &texts, game, error)) return false;
    if (!AddSpriteRecords(content, game, error) || !AddFontRecords(content, texts, game, error) ||
        !AddTileSetRecords(content, game, error) || !AddPathRecords(content, game, error) ||
        !AddSoundRecords(content, game, error) || !AddCurveRecords(content, game, error))
        return false;
    // From here to the options the steps cannot fail: they copy values the checks have already
    // passed.
    AddObjectRecords(content, events, game);
    AddShaderRecords(content, game);
    AddRoomRecords(content, roomCode, game);
    AddExtensionRecords(content, game);
    AddOptions(content, game);
    // Comes last, so the content's own bundle files follow those made from the texts.
    return AddBundleFiles(content, game, error);
}

// ---------------------------------------------------------------------------
// Tones

std::vector<uint8_t> ToneWav(float frequency, float seconds, float gain, int32_t sampleRate) {
    // A negative length counts as 0 and the product is cut to whole samples: half a second at
    // 44100 gives 22050.
    const uint32_t frames = static_cast<uint32_t>(std::max(0.0f, seconds) * static_cast<float>(sampleRate));
    std::vector<uint8_t> wav;
    // Writes the lowest byte first by shifting, so the result does not depend on the host's byte
    // order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        wav.push_back(static_cast<uint8_t>(v));
        wav.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk, 8 for the
    // data header, then the samples. 100 frames give 236.
    u32(36 + frames * 2);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(sampleRate));
    // Bytes per second: one channel of 2 bytes, so 44100 gives 88200. The 2 after it is the size
    // of one frame.
    u32(static_cast<uint32_t>(sampleRate) * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // A straight fade from full volume towards silence. With no frames the loop does not run,
        // so the division by frames does not meet 0.
        const double fade = 1.0 - static_cast<double>(i) / frames;
        const double sample = gain * fade * std::sin(2.0 * std::numbers::pi * frequency * t);
        // A gain between -1 and 1 keeps the rounded value within 16 bits; the caller has to stay
        // in that range. The casts keep the two's complement bits: -1 is written as 0xFFFF.
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(sample * 32767.0))));
    }
    return wav;
}

}  // namespace Pack
