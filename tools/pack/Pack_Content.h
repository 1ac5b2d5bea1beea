// The game's content as its content source describes it: every asset with
// its name, its index and its properties, checked as a whole and turned into
// the data file's description. Objects get their event tables from the
// compiled game's event registrations, joined by object name.
//
// The checks fail with a message naming the asset: a name used twice (names
// are unique across kinds), an index taken twice, an index below the highest
// of its kind left without an asset, a reference to an asset that does not
// exist, an event registered for an object the content does not have, room
// creation code missing or registered for a room without it, an extension
// function declared twice, a bundle file name the bundle mapping cannot find.
#pragma once
#include "Code/ZK_KitAssets.h"
#include "Pack_Game.h"
#include "Pack_Image.h"
#include "Pack_Text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Pack {

// ---- Properties, as content entries write them (designated initialisers).

struct ObjectProps {
    zk::ObjectId parent{zk::kNoAsset};
    zk::SpriteId sprite{zk::kNoAsset};
    zk::SpriteId mask{zk::kNoAsset};
    int32_t depth = 0;
    bool visible = true;
    bool solid = false;
    bool persistent = false;
};

// A collision box by hand, in frame pixels (inclusive); right < left: none.
struct SpriteBox {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};

// Nine-slice borders in frame pixels: they keep their size when the sprite
// is drawn stretched. All 0: none. A hollow frame's centre is not drawn: its
// texels must all be clear (the packer checks), so that under the blends the
// game draws it with, which keep the target under a clear texel, leaving it
// out changes no pixel and saves its fill.
struct SpriteSlices {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool hollow = false;
};

// A sprite drawn by code: paint draws frame `frame` into a transparent image
// of the sprite's size times its texel scale.
struct SpriteProps {
    int32_t width = 1, height = 1;
    int32_t xorigin = 0, yorigin = 0;
    int32_t frames = 1;
    float speed = 1.0f;    // frames per game frame
    bool precise = false;  // one collision mask per frame
    // The collision box; by default the box of every frame's visible pixels.
    SpriteBox box;
    // Each frame alone on a texture page, uncropped (a texture sampled with
    // offsets).
    bool ownPage = false;
    // Texels per pixel of the sprite's size: art finer than the units it is
    // drawn in. Size, origin and box stay in those units.
    int32_t texelScale = 1;
    SpriteSlices nineSlice;
    std::function<void(Image& image, int32_t frame)> paint;
};

// How a sound is kept: a 16-bit PCM WAV image in memory, Ogg Vorbis data
// decoded whole when its audio group loads, or an Ogg Vorbis file of its own
// in the bundle, decoded while it plays.
enum class SoundKind { Wav, OggOnLoad, OggStreamed };

// A sound: a WAV image made by code (ToneWav for a simple tone), or the Ogg
// Vorbis file a build step made (read when packing). A streamed sound's
// bundle file is its name in lower case with ".ogg". Music gives its beat
// grid for the audio listing.
struct SoundProps {
    zk::AudioGroupId group{0};
    float volume = 1.0f;
    SoundKind kind = SoundKind::Wav;
    std::function<std::vector<uint8_t>()> wav;  // kind Wav
    std::string ogg;                            // the Ogg kinds: the file's path
    float tempo = 0.0f;                         // beats per minute
    int32_t measures = 0;                       // of four beats
};

struct AudioGroupProps {};

// A tile set drawn by code: paint draws tile `tile` into a transparent image
// of tileWidth x tileHeight. Tile 0 is the one empty tilemap cells show, so
// it is usually left blank.
struct TileSetProps {
    int32_t tileWidth = 16, tileHeight = 16;
    int32_t tiles = 1;    // the count, tile 0 included
    int32_t columns = 8;  // tiles per row of the tile set's page
    std::function<void(Image& image, int32_t tile)> paint;
};

// A font drawn by code: paint draws character ch into a transparent cell of
// cellWidth x cellHeight; every character from first to last gets a glyph,
// advancing by shift (0: the cell's width).
//
// Or a font rasterised from a face file at pack time (faceFile set): every
// character from first to last and every character of the texts it draws
// gets a glyph (control characters aside), rendered at pixelSize with
// emboldening texels added to Latin and Cyrillic strokes and emboldenDense
// texels to those of Hangul, kana and CJK (Pack_FontFace.h). A
// character the face lacks stops the packing step, naming the text that needs
// it. `face` is the face name the record keeps.
struct FontProps {
    std::string face;
    float size = 12.0f;
    bool bold = false, italic = false;
    uint16_t first = 32, last = 127;
    int32_t cellWidth = 8, cellHeight = 12;
    int32_t shift = 0;
    std::function<void(Image& image, uint16_t ch)> paint;
    std::string faceFile;
    int32_t pixelSize = 16;
    int32_t embolden = 0;
    bool antiAlias = false;
    int32_t emboldenDense = 0;
    std::function<std::vector<FontText>(const GameTexts& texts)> texts;
};

// The game's texts: the merge-tool input files of the twelve locales in
// `directory` (en.csv, pt_br.csv, ..., Pack_Text.h), merged into the bundle
// file "gametext.csv", and the plain text files of that folder named in
// `files`, copied beside the data file under their lower-case names. An empty
// directory: no texts.
struct TextsProps {
    std::string directory;
    std::vector<std::string> files;
};

struct ShaderProps {
    std::string vertex;    // GLSL ES 1.00
    std::string fragment;
};

// A path: its points {x, y, speed (percent)}, straight (kind 0) or smooth
// (kind 1), open or closed, and the smooth curve's precision (0 to 8).
struct PathProps {
    int32_t kind = 0;
    bool closed = false;
    int32_t precision = 4;
    std::vector<PathPointDesc> points;
};

// An animation curve: its channels (name, type, iterations, points), written
// as given.
struct CurveProps {
    std::vector<AnimCurveChannel> channels;
};

// An instance placed in a room.
struct Placed {
    zk::ObjectId object;
    int32_t x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    float angle = 0.0f;
};

enum class LayerKind { Background, Instances, Tilemap };

// A room layer: a background (colour, optional sprite), instances, or a
// tilemap (a tile set and mapWidth x mapHeight cells, row by row; a cell is a
// tile index with the tile word's flip, mirror and rotate bits).
struct LayerProps {
    std::string name;
    LayerKind kind = LayerKind::Instances;
    int32_t depth = 0;
    uint32_t colour = 0xFFFFFFFF;  // background colour, 0xAABBGGRR
    zk::SpriteId sprite{zk::kNoAsset};
    bool htiled = false, vtiled = false, stretch = false;
    std::vector<Placed> instances{};
    zk::TileSetId tileset{zk::kNoAsset};
    int32_t mapWidth = 0, mapHeight = 0;
    std::vector<uint32_t> cells{};
};

struct RoomProps {
    int32_t width = 640, height = 480;
    int32_t speed = 60;
    bool persistent = false;
    bool enableViews = false;
    std::vector<RoomView> views{};
    std::vector<LayerProps> layers{};
    // The room runs creation code when it is first entered: the code
    // registered for it by name (ZK_ROOM_CREATION(room)).
    bool creationCode = false;
};

// An extension's function: its name (also the name the platform class's
// method is looked up by), the kinds of its arguments and of its result.
enum class ExtensionKind : int32_t { String = 1, Number = 2 };
struct ExtensionFunctionProps {
    std::string name;
    std::vector<ExtensionKind> arguments;
    ExtensionKind result = ExtensionKind::Number;
};

// An extension the platform answers through the class of the extension's
// name; options.ini names the class.
struct ExtensionProps {
    std::vector<ExtensionFunctionProps> functions;
};

// The options chunk: written when `write` is set, with the flag word (bit 29:
// arrays are copied on write; clear, arrays are shared by reference), the
// window colour (0xBBGGRR) and the version as the "@@Version..." constants.
struct OptionsProps {
    bool write = false;
    bool arrayCopyOnWrite = true;
    uint32_t windowColour = 0xFFFFFF;
    int32_t versionMajor = 0, versionMinor = 0, versionBuild = 0, versionRevision = 0;
};

// A file written beside the data file: its lower-case name as the bundle
// mapping looks it up (it may hold folders), and the code that makes it (an
// empty result: it failed).
struct BundleFileProps {
    std::string name;
    std::function<std::vector<uint8_t>()> bytes;
};

// ---- Entries: a name, an index and the properties.

template <class Props>
struct Entry {
    std::string name;
    int32_t index = 0;
    Props props;
};

struct Content {
    std::string displayName = "Zentrik";
    float gameSpeed = 60.0f;
    int32_t windowWidth = 800, windowHeight = 480;
    std::vector<Entry<ObjectProps>> objects;
    std::vector<Entry<SpriteProps>> sprites;
    std::vector<Entry<SoundProps>> sounds;
    std::vector<Entry<AudioGroupProps>> audioGroups;
    std::vector<Entry<FontProps>> fonts;
    std::vector<Entry<TileSetProps>> tileSets;
    std::vector<Entry<PathProps>> paths;
    std::vector<Entry<ShaderProps>> shaders;
    std::vector<Entry<RoomProps>> rooms;
    // The extensions, by name, in the order options.ini names their classes.
    std::vector<Entry<ExtensionProps>> extensions;
    OptionsProps options;
    // Keys of options.ini's [iOS] section, before the extension classes.
    std::vector<std::pair<std::string, std::string>> iniOptions;
    std::vector<BundleFileProps> bundleFiles;
    // The side of a texture page the sprites are packed onto.
    int32_t texturePageSize = 256;
    std::vector<Entry<CurveProps>> curves;
    // The rooms in the order the game runs them (empty: index order).
    std::vector<zk::RoomId> roomOrder;
    TextsProps texts;
};

// One event the compiled game registered for an object.
struct ContentEvent {
    std::string object;
    int32_t type = 0;
    int32_t subtype = 0;
    int32_t codeIndex = -1;
    std::string codeName;
};

// Creation code the compiled game registered for a room.
struct ContentRoomCode {
    std::string room;
    int32_t codeIndex = -1;
    std::string codeName;
};

// The events of this program's compiled games (their event registrations,
// with the code indexes the compiled-game description gave them): those of
// one game ("game", "sample"), or of all when group is null.
std::vector<ContentEvent> RegisteredEvents(const char* group = nullptr);

// The room creation code of this program's compiled games (one game's, or
// all when group is null).
std::vector<ContentRoomCode> RegisteredRoomCode(const char* group = nullptr);

// The event table of the object named `object`: its events, by type and
// subtype.
std::vector<ObjectEvent> EventsOf(const std::vector<ContentEvent>& events, const std::string& object);

// Checks the content with its events and room creation code and adds it to
// the game description (after the compiled code); false with a message naming
// the first fault.
bool AddContent(const Content& content, const std::vector<ContentEvent>& events,
                const std::vector<ContentRoomCode>& roomCode, Game* game, std::string* error);
// The same for content without room creation code.
bool AddContent(const Content& content, const std::vector<ContentEvent>& events, Game* game, std::string* error);

// Writes, for people, into the folder `dir` (made when missing): the audio
// listing "audio.txt" (each sound's index, name, group, kind, length and
// level; tempo and measures for music) and "audition.wav", every WAV sound
// in index order with a short gap between them. False with a message when a
// file cannot be written.
bool WriteAudioReport(const Content& content, const Game& game, const std::string& dir, std::string* error);

// A mono 16-bit WAV image of a sine tone that fades out over its length.
std::vector<uint8_t> ToneWav(float frequency, float seconds, float gain = 0.5f, int32_t sampleRate = 44100);

}  // namespace Pack
