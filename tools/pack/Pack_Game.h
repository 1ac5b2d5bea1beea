// The game data file writer: a description of a game data file, built in
// code (tests) or from the game's content, written as the file the runtime
// loads. Offsets and record sizes come from the loader's own layout header.
#pragma once
#include "Object/Object_Layout.h"
#include "Base/Runner_FormLayout.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct CompiledGameDescriptor;

namespace Pack {

// The header record (GEN8).
struct Header {
    uint8_t debuggerEvents = 0;
    int32_t version = FormLayout::kCurrentVersion;  // 15 and later
    std::string fileName = "game";
    std::string configName = "Default";
    std::string projectName = "Zentrik";
    std::string displayName = "Zentrik";
    uint32_t lastInstanceId = 100000;
    uint32_t lastTileId = 10000000;
    uint32_t gameId = 0;
    std::array<uint8_t, 16> guid{};
    int32_t windowWidth = 800;
    int32_t windowHeight = 480;
    uint32_t displayFlags = 2;
    uint64_t featureMask = ~0ull;
    std::vector<uint32_t> roomOrder;
    float gameSpeed = 60.0f;
};

// A place in a code entry's bytecode: the instruction word of a reference.
struct Reference {
    int32_t code;     // index into Game::code
    uint32_t offset;  // byte offset of the instruction word in that code's bytecode
};

// A code entry (CODE). A child shares its parent's bytecode.
struct Code {
    std::string name;
    std::vector<uint8_t> bytecode;
    uint16_t locals = 0;
    uint16_t argumentWord = 0;  // low 13 bits the argument count, upper 3 flags
    int32_t parent = -1;        // index of the parent code, -1 for a top-level entry
    uint32_t offsetInParent = 0;
};

// A variable (VARI) and the references to it in bytecode.
struct Variable {
    std::string name;
    int32_t instanceKind = -1;
    int32_t variableId = 0;
    std::vector<Reference> references;
};

// A function (FUNC) and the references to it in bytecode.
struct Function {
    std::string name;
    std::vector<Reference> references;
};

// One row of the code locals table that follows the functions.
struct CodeLocals {
    std::string codeName;
    std::vector<std::string> names;
};

// A texture record (TXTR).
struct Texture {
    uint32_t flags = 0;
    uint32_t value = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t groupIndex = 0;
    std::vector<uint8_t> data;  // empty: loaded from outside the data file
    std::vector<uint8_t> file;  // the page file of a page outside the data file
};

// A page file written beside the data file: its name as the loader looks it
// up ("dir/group_N.ext", "group_N.ext" or "texture_N.qbtex", in lower case,
// as bundle names are) and its bytes.
struct PageFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// A texture page entry (TPAG); texturePage names a Texture by index.
struct PageEntry {
    int16_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
    int16_t targetX = 0, targetY = 0, targetWidth = 0, targetHeight = 0;
    int16_t frameWidth = 0, frameHeight = 0;
    int16_t texturePage = 0;
};

// A texture group (TGIN): its pages are TXTR indices; the other lists are
// written as given.
struct TextureGroup {
    std::string name;
    std::string directory;  // of a dynamic group's page files; may be empty
    std::string extension = ".png";
    uint32_t loadType = 0;  // 0 pages in the data file, 1 pages in files
    std::vector<uint32_t> pages, sprites, fonts, tilesets;
};

// An embedded image (EMBI): a name and a page entry (index into pageEntries,
// -1 for none).
struct EmbeddedImage {
    std::string name;
    int32_t pageEntry = -1;
};

// An animation curve (ACRV): named channels of points {x, value, in handle,
// out handle}, each channel linear (0), catmull-rom (1) or bezier (2) with
// its iterations. Type and iterations are written as given, so a test may
// write any value; an empty name writes none.
struct AnimCurvePoint {
    float x = 0.0f, value = 0.0f;
    float inX = 0.0f, inY = 0.0f, outX = 0.0f, outY = 0.0f;
};
struct AnimCurveChannel {
    std::string name;
    int32_t type = 0;
    int32_t iterations = 16;
    std::vector<AnimCurvePoint> points;
};
struct AnimCurve {
    bool present = true;  // false writes record offset 0
    std::string name;
    std::vector<AnimCurveChannel> channels;
};

// A sequence (SEQN, and the sequence record a sprite embeds). Every track
// type is written with its keyframe list; values are written as given, so a
// test may write any value.
//
// One channel record of a keyframe; the fields its track type writes:
//   graphic, instance, particle, sequence, sprite frames, bool: index;
//   string: text; audio: index (sound), emitter, playbackMode;
//   text: text, wrap, alignment, font; colour: colour; real, audio effect:
//   value; colour, real and audio effect also curveIndex and, when embedded,
//   the curve's channels after the record.
//   message keyframes: messages; moment keyframes: function (none when
//   empty), written with functionCount (-1: 1 with a function, else 0).
struct SeqChannel {
    int32_t channel = 0;
    int32_t index = 0;
    int32_t emitter = -1, playbackMode = 0;
    std::string text;
    int32_t wrap = 0, alignment = 0, font = -1;
    uint32_t colour = 0xFFFFFFFFu;
    float value = 0.0f;
    int32_t curveIndex = -1;
    bool embedded = false;
    std::vector<AnimCurveChannel> curve;  // the embedded curve
    std::vector<std::string> messages;
    std::string function;
    int32_t functionCount = -1;
};
struct SeqKeyframe {
    float frame = 0.0f, length = 1.0f;
    bool stretch = false, disabled = false;
    std::vector<SeqChannel> channels;
};
struct SeqModifier {
    int32_t kind = 0;
    int32_t target = 0;  // a link's target track id
};
struct SeqTrack {
    std::string type;           // the type name without its prefix ("GraphicTrack")
    std::string prefix = "ZK";  // the two characters written before it
    std::string name;
    int32_t subType = 0, traits = 0;
    bool creation = false;
    std::vector<SeqModifier> modifiers;
    std::vector<AnimCurve> curves;          // owned "ZKAnimCurve" resources
    std::vector<std::string> otherResources; // resource type names written after the curves
    std::vector<SeqTrack> children;
    int32_t interpolation = 1;  // real, colour and audio effect tracks
    std::vector<SeqKeyframe> keyframes;
};
struct Sequence {
    bool present = true;  // false writes record offset 0
    std::string name;
    int32_t loopMode = 0;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    float length = 0.0f;
    int32_t xOrigin = 0, yOrigin = 0;
    float volume = 1.0f;
    std::vector<SeqKeyframe> messages;
    std::vector<SeqTrack> tracks;
    std::vector<std::pair<int32_t, std::string>> eventFunctions;  // {kind, function name}
    std::vector<SeqKeyframe> moments;
};

// A sprite (SPRT). Frames name page entries by index (-1: none). The
// versioned layout (version 1 to 3) carries a type, the playback speed and,
// from version 2 and 3, sequence and nine-slice blocks; the unversioned one
// only bitmap frames. Masks are written as given, each height rows of
// (width + 7) / 8 bytes.
struct SpriteNineSlice {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t enabled = 1;
    int32_t tileModes[5] = {};
};

struct Sprite {
    bool present = true;  // false writes record offset 0
    std::string name;
    int32_t width = 1, height = 1;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    bool transparent = true, smooth = false, preload = true;
    int32_t bboxMode = 0;
    int32_t collisionKind = 1;
    int32_t xOrigin = 0, yOrigin = 0;
    bool versioned = true;
    bool countAfterHead = false;  // unversioned: frame count 0 in the head, the count in the next word
    uint32_t version = 3;
    int32_t type = 0;  // 0 bitmap, 1 vector, 2 skeleton (their blocks are written as raw data)
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    std::vector<int32_t> frames;  // page entry indices
    std::vector<std::vector<uint8_t>> masks;
    std::vector<uint8_t> typeData;  // vector or skeleton block after the entry list
    std::vector<Sequence> sequence;  // the sequence block's record (none, or one)
    bool hasNineSlice = false;
    SpriteNineSlice nineSlice;
};

// A background (BGND): an image (a page entry index, -1 none) and, from
// version 2, the tile grid, the collision sprite and the tile frame table
// (tile count x frames per tile indices; written as given, so a test may
// write a table shorter than its counts).
struct Background {
    bool present = true;  // false writes record offset 0
    std::string name;
    bool transparent = false, smooth = false, preload = false;
    int32_t pageEntry = -1;
    uint32_t version = 2;
    int32_t tileWidth = 0, tileHeight = 0, separatorH = 0, separatorV = 0, tileColumns = 0;
    int32_t framesPerTile = 0, tileCount = 0;
    int32_t collisionSprite = -1;
    int64_t frameLength = 0;  // microseconds
    std::vector<uint32_t> frames;
};

// A chunk body built beside the writer: its bytes, and the places in them
// that the writer fills once the body is placed in the file.
struct BodyPart {
    std::vector<uint8_t> bytes;
    std::vector<std::pair<uint32_t, uint32_t>> local;     // (at, offset in the body): made absolute
    std::vector<std::pair<uint32_t, std::string>> texts;  // (at, text): a text reference
    std::vector<std::pair<uint32_t, int32_t>> entries;    // (at, page entry index): an entry reference
};

// A sound (SOND). Kind 101 is a WAV image in memory, 100 an Ogg file of its
// own in the bundle (fileName; its data, when given, is written there), 102
// Ogg data decoded while it plays and 103 Ogg data decoded when it loads. Its data goes
// into the data file's AUDO chunk for group 0, else into its group's file.
struct Sound {
    static constexpr uint32_t kOggStreamed = 100, kWav = 101, kOggDecoded = 102, kOggOnLoad = 103;
    bool present = true;  // false writes entry offset 0 (the placeholder sound)
    std::string name;
    uint32_t kind = 101;
    std::string fileName;
    float volume = 1.0f;
    int32_t group = 0;
    int32_t groupIndex = -1;    // -1: the next free index of its group, in sound order
    std::vector<uint8_t> data;  // empty: no audio entry
};

// An audio group (AGRP); groups get ids 0, 1, ... in this order.
struct AudioGroup {
    std::string name;
};

// One event of an object resource (OBJT): its code is the code entry, or
// the compiled function, of that code index (-1: an action without code).
struct ObjectEvent {
    int32_t type = 0;
    int32_t subtype = 0;
    int32_t codeIndex = -1;
    bool hasAction = true;  // false: an empty action list
};

// An object resource (OBJT). Its record is laid out for the header's version.
struct Object {
    bool present = true;  // false leaves the index without an object
    std::string name;
    int32_t sprite = -1;
    bool visible = true;
    bool managed = false;
    bool solid = false;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -1;
    int32_t mask = -1;
    bool usesPhysics = false;
    bool sensor = false;
    int32_t collisionShape = 1;
    float density = 0.5f;
    float restitution = 0.1f;
    int32_t collisionGroup = 0;
    float linearDamping = 0.1f;
    float angularDamping = 0.1f;
    float friction = 0.2f;
    bool awake = true;
    bool kinematic = false;
    std::vector<float> vertices;  // x, y pairs
    std::vector<ObjectEvent> events;
};

// A shader (SHDR). Texts of the GL ES pair are always written (an empty text
// is a text of length 0); the other back ends' texts and attribute names are
// written when not empty.
struct Shader {
    bool present = true;  // false leaves the slot empty (record offset 0)
    std::string name;
    uint32_t type = 1;  // bits 0-30
    std::string vertex, fragment;  // GL ES
    std::array<std::string, 6> otherTexts;  // vertex, fragment of three more back ends
    std::vector<std::string> attributes;
    bool extended = false;  // writes the extended block
    uint32_t extendedVersion = 1;
    std::array<std::vector<uint8_t>, 4> data;  // further back-end data (version 1 and later)
};

// A glyph record of a font and its kerning pairs {previous character, amount}.
struct FontGlyph {
    uint16_t ch = 0;
    int16_t x = 0, y = 0, w = 0, h = 0, shift = 0, offset = 0;
    std::vector<std::pair<uint16_t, int16_t>> kerning;
};

// A font (FONT). Version 17 and later data files carry the size as a float
// and the ascender, spread and line-height words; earlier ones an integer
// size. The range word packs first, charset and anti-alias mode + 1.
struct Font {
    bool present = true;  // false writes record offset 0
    std::string name;
    std::string faceName;
    float size = 12.0f;
    bool bold = false, italic = false;
    uint16_t first = 32;
    uint8_t charset = 0;
    uint8_t antiAliasPlusOne = 0;  // 0 keeps the default
    int32_t last = 127;
    int32_t pageEntry = -1;        // index into pageEntries
    float xScale = 1.0f, yScale = 1.0f;
    int32_t ascenderOffset = 0, ascender = 0;
    int32_t sdfSpread = 0;
    int32_t lineHeight = 0;
    std::vector<FontGlyph> glyphs;
};

// A chunk written as given, for tags whose records the writer does not build
// yet. It goes where its tag belongs in the file; unknown tags go last.
struct RawChunk {
    uint32_t tag;
    std::vector<uint8_t> body;
};

// A script (SCPT): its name and the code index of its compiled function.
struct Script {
    std::string name;
    int32_t codeIndex = 0;
};

// The options (OPTN), written in the current layout.
struct Options {
    bool write = false;
    uint64_t flags = 0;
    int32_t scale = 100;
    uint32_t windowColour = 0xFFFFFF;
    std::vector<std::pair<std::string, std::string>> constants;  // name, value
};

// One language of the LANG chunk: one text per entry.
struct Language {
    std::string name;
    std::string region;
    std::vector<std::string> texts;
};

// An asset's tags (TAGS): key = (asset type << 24) | index.
struct TaggedAsset {
    uint32_t key = 0;
    std::vector<std::string> tags;
};

// A view of a room (at most eight are read).
struct RoomView {
    bool visible = false;
    int32_t viewX = 0, viewY = 0, viewWidth = 640, viewHeight = 480;
    int32_t portX = 0, portY = 0, portWidth = 640, portHeight = 480;
    int32_t borderH = 32, borderV = 32, speedH = -1, speedV = -1;
    int32_t follow = -1;
};

// An instance placed in a room; the two code fields are code indices.
struct RoomInstance {
    int32_t x = 0, y = 0;
    int32_t object = 0;
    int32_t id = 0;
    int32_t creationCode = -1;
    float xscale = 1.0f, yscale = 1.0f, imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;  // alpha in the top byte
    float angle = 0.0f;
    int32_t preCreationCode = -1;
};

// A layer effect definition: its registry name and its JSON description
// (either empty: written as none).
struct EffectDefinition {
    std::string name;
    std::string json;
};

// One effect property of a layer: kind 0 number, 1 colour, 2 text.
struct EffectProperty {
    int32_t kind = 0;
    std::string name;
    std::string value;  // empty: none
};

struct LayerBackground {
    bool visible = true, foreground = false;
    int32_t sprite = -1;
    bool htiled = false, vtiled = false, stretch = false;
    uint32_t colour = 0xFFFFFFFF;
    float imageIndex = 0.0f, imageSpeed = 1.0f;
    int32_t speedType = 0;
};
struct LayerTile {
    int32_t x = 0, y = 0, sprite = -1, left = 0, top = 0, width = 0, height = 0, depth = 0, tileId = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};
struct LayerSprite {
    std::string name;
    int32_t sprite = -1, x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float imageIndex = 0.0f, angle = 0.0f;
};
struct LayerSequence {
    std::string name;
    int32_t sequence = -1, x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float speedScale = 1.0f;
    int32_t speedType = 0;
    float headPosition = 0.0f, angle = 0.0f;
};
struct LayerParticles {
    std::string name;
    int32_t system = -1, x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0.0f;
};

// A layer of a room: type 1 background, 2 instances, 3 assets, 4 tilemap,
// 5 no contents, 6 effect; the fields of its type are written.
struct RoomLayer {
    std::string name;
    int32_t id = 0;
    int32_t type = 5;
    int32_t depth = 0;
    float x = 0.0f, y = 0.0f, hspeed = 0.0f, vspeed = 0.0f;
    bool visible = true;
    bool effectEnabled = true;
    std::string effectType;  // empty: no effect
    std::vector<EffectProperty> properties;
    LayerBackground background;
    std::vector<int32_t> instances;
    std::vector<LayerTile> tiles;
    std::vector<LayerSprite> sprites;
    std::vector<LayerSequence> sequences;
    std::vector<LayerParticles> particles;
    int32_t tileset = -1, mapWidth = 0, mapHeight = 0;
    std::vector<uint32_t> cells;       // width x height, run-length encoded when written
    std::vector<uint8_t> encodedCells; // when not empty, written as the runs instead
};

// A room (ROOM).
struct Room {
    bool present = true;  // false leaves the index without a room
    std::string name;
    std::string caption;
    int32_t width = 640, height = 480, speed = 30;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;
    bool showColour = true;
    int32_t creationCode = -1;
    bool enableViews = false, clearViewBackground = false, keepDisplayBuffer = false;
    int32_t recordVersion = 2;
    bool physics = false;
    float gravityX = 0.0f, gravityY = 10.0f, pixelsToMetres = 0.1f;
    std::vector<RoomView> views;
    std::vector<RoomInstance> instances;
    std::vector<RoomLayer> layers;
    std::vector<int32_t> sequences;  // record version 3 and later: sequence indices played on a layer of their own
};

// An extension (EXTN): its files with their functions, and its options.
// Empty texts are written as none; a slot marked absent as an empty slot.
struct ExtensionFunction {
    std::string name;
    int32_t id = 0;
    int32_t kind = 11;       // 12 selects calling convention 0
    int32_t returnType = 2;  // 1 string, 2 number
    std::string externalName;
    std::vector<int32_t> argumentTypes;  // 1 string, 2 number
};
struct ExtensionFile {
    bool present = true;
    std::string fileName;
    std::string initName, finalName;
    uint32_t kind = 4;
    std::vector<ExtensionFunction> functions;
};
struct ExtensionOption {
    bool present = true;
    std::string name;
    std::string value;  // the text itself: the writer stores its Base64
    int32_t type = 2;   // 0 boolean, 1 number, 2 string
};
struct Extension {
    bool present = true;
    std::string origin, name, version, className;
    std::vector<ExtensionFile> files;
    std::vector<ExtensionOption> options;
};

// The EXTN chunk's body and the texts it refers to (Pack_Extension.cpp).
BodyPart ExtensionChunk(const std::vector<Extension>& extensions);
std::vector<std::string> ExtensionTexts(const std::vector<Extension>& extensions);

// Run-length encodes tilemap cells: equal neighbours become repeat runs of
// up to 128, the rest literal runs of up to 127.
std::vector<uint8_t> EncodeTilemapCells(const std::vector<uint32_t>& cells);

// A path (PATH): control points {x, y, speed}; kind 0 straight, 1 smooth.
// Kind and precision are written as given, so a test may write any value.
struct PathPointDesc {
    float x = 0.0f, y = 0.0f, speed = 100.0f;
};
struct Path {
    bool present = true;  // false writes record offset 0
    std::string name;
    int32_t kind = 0;
    bool closed = false;
    int32_t precision = 4;
    std::vector<PathPointDesc> points;
};

// A time line (TMLN): moments in the order given, each a step and the code
// index its one action runs (-1: an action without code; hasAction false:
// an empty action list).
struct TimelineMoment {
    int32_t step = 0;
    int32_t codeIndex = -1;
    bool hasAction = true;
};
struct Timeline {
    bool present = true;  // false writes record offset 0
    std::string name;
    std::vector<TimelineMoment> moments;
};

// The PATH and TMLN chunk bodies (Pack_Path.cpp).
BodyPart PathChunk(const std::vector<Path>& paths);
BodyPart TimelineChunk(const std::vector<Timeline>& timelines);

// The ACRV chunk body (Pack_AnimCurve.cpp).
BodyPart AnimCurveChunk(const std::vector<AnimCurve>& curves);
// Appends channel records (with their points) to a body; a channel name is
// a text reference.
void AppendCurveChannels(BodyPart* part, const std::vector<AnimCurveChannel>& channels);

// The SEQN chunk body and one sequence record (Pack_Sequence.cpp); base is
// the absolute file offset the body will start at, so that keyframe lists
// land on multiples of 4 from the file's start.
BodyPart SequenceChunk(const std::vector<Sequence>& sequences, uint32_t base);
BodyPart SequenceRecordPart(const Sequence& sequence, uint32_t base);
// Every text a sequence refers to.
void SequenceTexts(const Sequence& sequence, std::vector<std::string>* texts);

// A particle emitter asset (PSEM) with the particle type it brings; a
// region given by its centre and size; colours with their alpha on top.
struct ParticleEmitterAsset {
    bool present = true;  // false writes offset 0 (an empty slot)
    std::string name;
    bool enabled = true;
    int32_t mode = 0;  // 0 stream, 1 burst
    float number = 1.0f;
    bool relative = false;
    float delayMin = 0.0f, delayMax = 0.0f;
    int32_t delayUnit = 1;
    float intervalMin = 0.0f, intervalMax = 0.0f;
    int32_t intervalUnit = 1;
    int32_t distribution = 0, shape = 0;
    float centreX = 0.0f, centreY = 0.0f, width = 0.0f, height = 0.0f;
    int32_t sprite = -1, particleShape = 0;
    float frame = 0.0f;
    bool animate = true, stretch = false, random = false;
    uint32_t colours[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    bool additive = false;
    float lifeMin = 100.0f, lifeMax = 100.0f;
    float xscale = 1.0f, yscale = 1.0f;
    float size[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // x min, x max, y min, y max
    float sizeChange[4] = {};                  // x incr, y incr, x wiggle, y wiggle
    float speed[4] = {};                       // min, max, incr, wiggle
    float gravity = 0.0f, gravityDirection = 270.0f;
    float direction[4] = {};
    float orientation[4] = {};
    bool orientationRelative = false;
    int32_t deathType = 0, deathNumber = 0, stepType = 0, stepNumber = 0;
};

// A particle system asset (PSYS): emitter asset indices, first to last.
struct ParticleSystemAssetDesc {
    std::string name;
    int32_t xorigin = 0, yorigin = 0;
    int32_t drawOrder = 0;  // 0 oldest first
    bool globalSpace = false;
    std::vector<int32_t> emitters;
};

// The PSEM and PSYS chunk bodies (Pack_Particle.cpp).
BodyPart ParticleEmitterChunk(const std::vector<ParticleEmitterAsset>& emitters);
BodyPart ParticleSystemChunk(const std::vector<ParticleSystemAssetDesc>& systems);

struct Game {
    Header header;
    std::vector<Script> scripts;  // an empty name writes no script at that index
    Options options;
    std::vector<std::string> languageEntries;
    std::vector<Language> languages;
    std::vector<std::string> tags;
    std::vector<TaggedAsset> taggedAssets;
    // Texts of the string table (STRG), in order.
    std::vector<std::string> strings;
    // VARI header: counts the chunk declares.
    int32_t globalVariables = 0;
    int32_t instanceVariables = 0;
    int32_t maxLocals = 0;
    std::vector<Variable> variables;
    std::vector<Function> functions;
    std::vector<CodeLocals> codeLocals;
    std::vector<Code> code;
    // Written even when empty, for games that declare a code chunk.
    bool writeCodeChunk = false;
    std::vector<int32_t> globalInit;  // GLOB code indices
    std::vector<int32_t> gameEnd;     // ZKEN code indices
    std::vector<std::string> features;
    std::vector<PageEntry> pageEntries;
    std::vector<Texture> textures;
    // TGIN, written when not empty, and its version word.
    std::vector<TextureGroup> textureGroups;
    uint32_t textureGroupVersion = 1;
    // EMBI, written when not empty, and its version word.
    std::vector<EmbeddedImage> embeddedImages;
    uint32_t embeddedImageVersion = 1;
    // Object resources by index (OBJT, written when not empty).
    std::vector<Object> objects;
    // Rooms by index (ROOM, written when not empty).
    std::vector<Room> rooms;
    // Shaders by id (SHDR, written when not empty).
    std::vector<Shader> shaders;
    // SOND, AGRP and AUDO, written when not empty.
    std::vector<Sound> sounds;
    std::vector<AudioGroup> audioGroups;
    // Sprites by index (SPRT, written when not empty).
    std::vector<Sprite> sprites;
    // Backgrounds by index (BGND, written when not empty).
    std::vector<Background> backgrounds;
    // Fonts by index (FONT, written when not empty).
    std::vector<Font> fonts;
    // Paths and time lines by index (PATH, TMLN, written when not empty).
    std::vector<Path> paths;
    std::vector<Timeline> timelines;
    // Animation curves by index (ACRV, written when not empty).
    std::vector<AnimCurve> curves;
    // Sequences by index (SEQN, written when not empty).
    std::vector<Sequence> sequences;
    // Extensions (EXTN, written when not empty).
    std::vector<Extension> extensions;
    // Particle emitter and system assets (PSEM, PSYS, written when not empty).
    std::vector<ParticleEmitterAsset> particleEmitters;
    std::vector<ParticleSystemAssetDesc> particleSystems;
    // Keys of options.ini's [iOS] section, written before the classes.
    std::vector<std::pair<std::string, std::string>> iniOptions;
    // Layer effect definitions (FEDS, written when not empty).
    std::vector<EffectDefinition> effects;
    std::vector<RawChunk> rawChunks;
    // Files written beside the data file, under the lower-case names the
    // bundle mapping looks up (a name may hold folders).
    struct BundleFile {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<BundleFile> bundleFiles;
};

// The text of "options.ini" beside the data file: section "iOS" holds the
// game's own keys, then names the extension classes (each extension's class
// name once, in order) in "QBNumExtensionClasses" and "QBExtensionClass<i>".
// Empty when the game has neither.
std::string OptionsIniText(const Game& game);

// The BGND chunk's body (Pack_Background.cpp).
BodyPart BackgroundChunk(const std::vector<Background>& backgrounds);

// Each present sound's index within its group, as the writer assigns them.
std::vector<int32_t> SoundGroupIndices(const Game& game);
// The audio entries of a group: entry i is the data of the group's sound with
// index i (empty: none).
std::vector<std::vector<uint8_t>> AudioGroupEntries(const Game& game, int32_t group);
// The bundle file "audiogroup<group>.dat" of a group: eight bytes of header,
// then an AUDO chunk whose entry offsets count from the start of the file.
void WriteAudioGroupFile(const Game& game, int32_t group, std::vector<uint8_t>* image);
// The bundle files of streamed sounds (kind 100 with data): each sound's Ogg
// file under its file name, beside the data file.
struct StreamFile {
    std::string name;
    std::vector<uint8_t> bytes;
};
std::vector<StreamFile> StreamFiles(const Game& game);
// The page files of the pages kept outside the data file that have one.
std::vector<PageFile> PageFiles(const Game& game);

// Writes the game data file; false with a message when the description
// cannot be written (a reference outside its code, a version before 15).
bool WriteGameFile(const Game& game, std::vector<uint8_t>* image, std::string* error);

// The debug information file beside a game data file.
struct DebugInfo {
    // Code index -> record index (-1: none).
    std::vector<int32_t> codeToRecord;
    // Each record: a count, then the words (a code's line table).
    std::vector<std::vector<uint32_t>> records;
    // The creation-code names of the rooms' instances, in order across all
    // rooms (the INST table: each entry the offset of its text, 0 for none).
    std::vector<std::string> instanceNames;
    // Source text per code index (empty: none).
    std::vector<std::string> sources;
};
void WriteDebugFile(const DebugInfo& info, std::vector<uint8_t>* image);

// The code index of a compiled function by name, -1 when it has none.
int32_t CompiledCodeIndex(const CompiledGameDescriptor& game, const char* name);
// What the compiled game's registrations put in the data file: the global
// scripts' top-level code runs once at start (GLOB), in code-index order, and
// every compiled script is a script of the script table (SCPT).
void AddCompiledGame(const CompiledGameDescriptor& game, Game* out);

}  // namespace Pack
