// Skeleton sprite payloads and the fixture skeleton, drawn by code.
//   ---- Payload
//   ---- Fixture
#include "Pack_Skeleton.h"

#include "Animation/SkeletonFormat.h"

#include <cstring>

namespace Pack {

// ---- Payload

namespace {
// Appends v as four bytes, lowest first, whatever the byte order of the machine: 0x0102 becomes 02
// 01 00 00.
void Word(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
// Appends the text as it is and then scrambles it in place. Scrambling starts at the old end of
// the buffer, so header words already written keep their values. The pointer is taken only after
// the insert, because growing the vector can move its storage. The length stays the same, so the
// plain text's size is also the size to put in the header.
void Scrambled(std::vector<uint8_t>& out, const std::string& text) {
    const size_t at = out.size();
    out.insert(out.end(), text.begin(), text.end());
    SkeletonFormat::Scramble(out.data() + at, text.size());
}
}  // namespace

// Nothing separates or pads the parts, so a reader finds each one by adding up the lengths in the
// header. With one page, version 3 has 20 header bytes, the two texts and a 12-byte table entry;
// version 1 has 28 header bytes, the two texts and the inline data. inlineData is used only for
// versions 0 and 1.
std::vector<uint8_t> SkeletonPayload(uint32_t version, const std::string& json, const std::string& atlas,
                                     const std::vector<std::pair<int32_t, int32_t>>& pageSizes,
                                     const std::vector<uint8_t>& inlineData) {
    std::vector<uint8_t> out;
    Word(out, version);
    Word(out, 0);
    Word(out, static_cast<uint32_t>(json.size()));
    Word(out, static_cast<uint32_t>(atlas.size()));
    if (version <= 1) {
        // This layout has room for one page, so later sizes are left out, and an empty list is
        // written as 0 by 0.
        const auto size = pageSizes.empty() ? std::pair<int32_t, int32_t>{0, 0} : pageSizes[0];
        Word(out, static_cast<uint32_t>(inlineData.size()));
        Word(out, static_cast<uint32_t>(size.first));
        Word(out, static_cast<uint32_t>(size.second));
        Scrambled(out, json);
        Scrambled(out, atlas);
        // The inline bytes go in unscrambled, unlike the two texts before them.
        out.insert(out.end(), inlineData.begin(), inlineData.end());
        return out;
    }
    // The page count stands in the header, but the table it counts comes after both texts, so json
    // and atlas lengths are needed to reach it.
    Word(out, static_cast<uint32_t>(pageSizes.size()));
    Scrambled(out, json);
    Scrambled(out, atlas);
    for (const auto& [w, h] : pageSizes) {
        Word(out, static_cast<uint32_t>(w));
        Word(out, static_cast<uint32_t>(h));
        Word(out, 0);
    }
    return out;
}

// ---- Fixture

namespace {
// A block of one colour with a darker rim, as the figure's parts look.
void Part(Image& image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    // Halves each colour channel with one shift. The mask clears the lowest bit of every byte
    // first, otherwise it would slide into the top of the channel below. Alpha is masked out and
    // put back as opaque: 0xFFFF8040 gives 0xFF7F4020.
    const uint32_t rim = 0xFF000000u | ((colour & 0xFEFEFEu) >> 1);
    image.FillRect(x, y, w, h, rim);
    // Paints over all but a one-pixel border, so a part must be at least 3 by 3 to show its own
    // colour.
    image.FillRect(x + 1, y + 1, w - 2, h - 2, colour);
}

// Attachment names, or their "path" where given, must match regions of the atlas text in
// MakeSkeletonFixture. A weighted cape vertex lists its bone count, then bone index, x, y and
// weight for each bone. The third one is shared by body (-8, 16) and arm (-8, -4); the arm sits 20
// above the body, so both give the same point at rest. The clip outline leaves out the glow's
// quarter from x -40 to -30 and y 10 to 20.
const char* const kFixtureJson = R"({
 "bones": [
  {"name": "root"},
  {"name": "body", "parent": "root"},
  {"name": "arm", "parent": "body", "y": 20, "length": 20}
 ],
 "slots": [
  {"name": "clip", "bone": "root", "attachment": "clip"},
  {"name": "glow", "bone": "root", "attachment": "glow", "blend": "additive"},
  {"name": "cape", "bone": "body", "attachment": "cape"},
  {"name": "body", "bone": "body", "attachment": "body"},
  {"name": "arm", "bone": "arm", "attachment": "arm"},
  {"name": "flag", "bone": "root", "attachment": "flag", "dark": "000000"},
  {"name": "hitbox", "bone": "body", "attachment": "hitbox"},
  {"name": "armbox", "bone": "arm", "attachment": "armbox"}
 ],
 "skins": [
  {"name": "default", "attachments": [
   {"slot": "clip", "name": "clip", "type": "clipping", "end": "glow", "vertexCount": 6,
    "vertices": [-50, 0, -30, 0, -30, 10, -40, 10, -40, 20, -50, 20]},
   {"slot": "glow", "name": "glow", "x": -40, "y": 10, "width": 20, "height": 20},
   {"slot": "cape", "name": "cape", "type": "mesh",
    "uvs": [0, 1, 0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2, 2, 3, 0],
    "vertices": [1, 1, -16, 2, 1,  1, 1, -16, 16, 1,  2, 1, -8, 16, 0.5, 2, -8, -4, 0.5,  1, 1, -8, 2, 1]},
   {"slot": "body", "name": "body", "y": 12, "width": 16, "height": 24},
   {"slot": "arm", "name": "arm", "x": 10, "width": 20, "height": 6},
   {"slot": "flag", "name": "flag", "x": 40, "y": 10, "width": 8, "height": 8},
   {"slot": "hitbox", "name": "hitbox", "type": "boundingbox", "vertexCount": 4,
    "vertices": [-8, 0, 8, 0, 8, 24, -8, 24]},
   {"slot": "armbox", "name": "armbox", "type": "boundingbox", "vertexCount": 4,
    "vertices": [0, -3, 20, -3, 20, 3, 0, 3]}
  ]},
  {"name": "gold", "attachments": [
   {"slot": "body", "name": "body", "path": "body_gold", "y": 12, "width": 16, "height": 24},
   {"slot": "arm", "name": "claw", "path": "cape", "x": 8, "width": 16, "height": 16}
  ]}
 ],
 "events": [
  {"name": "step", "int": 1, "float": 0.5, "string": "left"},
  {"name": "breath"}
 ],
 "animations": [
  {"name": "swing",
   "bones": [{"bone": "arm", "rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 90}, {"time": 1, "angle": 0}]}],
   "events": [{"time": 0.25, "name": "breath"}, {"time": 0.5, "name": "step", "int": 7}]},
  {"name": "idle",
   "bones": [{"bone": "body", "translate": [{"time": 0, "x": 0, "y": 0, "curve": [0.25, 0, 0.75, 1]}, {"time": 0.5, "x": 0, "y": 4}]}],
   "slots": [{"slot": "glow", "color": [{"time": 0, "color": "ffffffff", "curve": "stepped"}, {"time": 0.5, "color": "ffffff80"}]}],
   "drawOrder": [{"time": 0.25, "offsets": [{"slot": "cape", "offset": 2}]}],
   "events": [{"time": 0.25, "name": "breath", "float": 2}]},
  {"name": "wave",
   "bones": [{"bone": "arm", "rotate": [{"time": 0, "angle": 0}, {"time": 1.5, "angle": -45}]}],
   "slots": [{"slot": "flag", "dark": [{"time": 0, "color": "202020"}]},
             {"slot": "arm", "attachment": [{"time": 1, "name": "arm"}]}],
   "events": [{"time": 1, "name": "step", "string": "right"}]}
 ]
}
)";
}  // namespace

SkeletonSource MakeSkeletonFixture() {
    SkeletonSource s;
    s.json = kFixtureJson;
    s.pageFile = "figure.png";
    // Each region's first four numbers must agree with the rectangle painted for it below; moving
    // a part means changing both. The page name must also equal pageFile.
    s.atlas =
        "# The figure's parts on one 64 x 64 page.\n"
        "page figure.png 64 64\n"
        "region body 0 0 16 24 0 0 0 16 24\n"
        "region arm 16 0 20 6 0 0 0 20 6\n"
        "region cape 36 0 16 16 0 0 0 16 16\n"
        "region glow 0 24 20 20 0 0 0 20 20\n"
        "region body_gold 20 24 16 24 0 0 0 16 24\n"
        "region flag 40 24 8 8 0 0 0 8 8\n";
    // The page starts fully transparent, so the space between parts stays invisible.
    s.page = Image(64, 64, 0);
    // Colours are written as alpha, blue, green, red: 0xFF0080FF is red FF, green 80, blue 00, an
    // orange.
    Part(s.page, 0, 0, 16, 24, 0xFFFF8040u);   // body: blue
    Part(s.page, 16, 0, 20, 6, 0xFF0080FFu);   // arm: orange
    Part(s.page, 36, 0, 16, 16, 0xFF00C800u);  // cape: green
    Part(s.page, 0, 24, 20, 20, 0xFF00FFFFu);  // glow: yellow
    Part(s.page, 20, 24, 16, 24, 0xFF28C8FFu); // gold body
    s.page.FillRect(40, 24, 8, 8, 0xFFFFFFFFu); // flag: white, for exact colours
    return s;
}

// The three records are linked by index, so each is appended before the next one refers to it:
// texture, then page entry, then sprite. Each index is the size of its list just after the push,
// minus one.
int32_t AddSkeletonSprite(Game* game, const std::string& name, const SkeletonSource& source, uint32_t version) {
    Texture texture;
    texture.width = static_cast<uint32_t>(source.page.width);
    texture.height = static_cast<uint32_t>(source.page.height);
    texture.data = EncodePNG(source.page);
    game->textures.push_back(texture);
    PageEntry entry;
    // Source, target and frame are all the full page, because the atlas text and not the page
    // entry picks out the parts. The page's sides must fit in int16_t.
    entry.sourceWidth = entry.targetWidth = entry.frameWidth = static_cast<int16_t>(source.page.width);
    entry.sourceHeight = entry.targetHeight = entry.frameHeight = static_cast<int16_t>(source.page.height);
    entry.texturePage = static_cast<int16_t>(game->textures.size() - 1);
    game->pageEntries.push_back(entry);
    Sprite sprite;
    sprite.name = name;
    sprite.type = 2;
    sprite.collisionKind = 3;
    sprite.playbackSpeed = 30.0f;
    sprite.playbackSpeedType = 1;
    sprite.frames = {static_cast<int32_t>(game->pageEntries.size() - 1)};
    // Passes a single page size and leaves inlineData empty, so versions 0 and 1 record an inline
    // length of 0.
    sprite.typeData = SkeletonPayload(version, source.json, source.atlas, {{source.page.width, source.page.height}});
    game->sprites.push_back(sprite);
    return static_cast<int32_t>(game->sprites.size() - 1);
}

}  // namespace Pack
