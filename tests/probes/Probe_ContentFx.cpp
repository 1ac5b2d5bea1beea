// The layer-effects probe's content: its filter shaders (GLSL ES 1.00), its
// effect definition, and a room whose layers carry the effects.
#include "Probe_Content.h"

#include "Pack_Content.h"
#include "Pack_Game.h"
#include "Pack_Image.h"
#include "Pack_Sprite.h"
#include "../support/FilterShaders.h"

namespace {

constexpr const char* kVertex = testsupport::kFilterVertex;

constexpr const char* kTint = testsupport::kFilterTint;  // the colour times g_Tint

// Takes the red out.
const char kNoRed[] = R"(precision mediump float;
varying vec2 v_uv;
uniform sampler2D zk_BaseTexture;
void main() {
    vec4 c = texture2D(zk_BaseTexture, v_uv);
    gl_FragColor = vec4(0.0, c.g, c.b, c.a);
}
)";

Pack::Shader FilterShader(const char* name, const char* fragment) {
    Pack::Shader shader;
    shader.name = name;
    shader.vertex = kVertex;
    shader.fragment = fragment;
    shader.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    return shader;
}

Pack::SpriteSource Block(const char* name, uint32_t colour) {
    Pack::SpriteSource source;
    source.name = name;
    source.frames.emplace_back(16, 16, colour);
    source.xOrigin = source.yOrigin = 8;
    return source;
}

Pack::RoomLayer Layer(const char* name, int32_t id, int32_t type, int32_t depth) {
    Pack::RoomLayer layer;
    layer.name = name;
    layer.id = id;
    layer.type = type;
    layer.depth = depth;
    return layer;
}

// A 16 x 16 block stretched over the room's height, centred at x.
Pack::LayerSprite Stretched(int32_t sprite, int32_t x, float widthScale) {
    Pack::LayerSprite element;
    element.sprite = sprite;
    element.x = x;
    element.y = 120;
    element.xscale = widthScale;
    element.yscale = 15.0f;
    return element;
}

}  // namespace

void Probe_AddFx(Pack::Game* game) {
    game->header.displayName = "Zentrik layer-effects probe";
    game->header.gameSpeed = 60.0f;
    game->shaders = {FilterShader("_filter_tint_shader", kTint), FilterShader("_filter_fx_probe_shader", kNoRed)};
    game->effects = {{"_filter_tint", R"({"name":"_filter_tint","type":"filter","parameters":[
        {"name":"g_Tint","type":"float","elements":4,"defaults":[1,1,1,1]}]})"}};
    const int32_t red = Pack::AddSprites(game, {Block("s_fx_red", 0xFF0000FFu), Block("s_fx_white", 0xFFFFFFFFu)});
    const int32_t white = red + 1;
    game->objects = {ProbeObject("o_fx_probe_controller")};

    Pack::Room room;
    room.name = "rm_fx_probe";
    room.width = 320;
    room.height = 240;
    room.speed = 60;
    room.colour = 0xFFFFFF;
    room.showColour = true;
    room.instances = {ProbePlace(100001, 0, 0, 0)};

    // From the deepest: red over the left half; white over x 120..200 with a
    // single-layer tint to blue from its record; the logging effect; the
    // controller; the full-target filter named by its layer.
    Pack::RoomLayer below = Layer("Below", 1, 3, 100);
    below.sprites = {Stretched(red, 80, 10.0f)};
    Pack::RoomLayer tinted = Layer("Tinted", 2, 3, 50);
    tinted.sprites = {Stretched(white, 160, 5.0f)};
    tinted.effectType = "_filter_tint";
    for (const char* value : {"0", "0", "1", "1"}) tinted.properties.push_back({0, "g_Tint", value});
    Pack::RoomLayer logger = Layer("Logger", 3, 6, 40);
    logger.effectType = "effect_probe_logger";
    Pack::RoomLayer instances = Layer("Instances", 4, 2, 20);
    instances.instances = {100001};
    Pack::RoomLayer noRed = Layer("filter_fx_probe", 5, 5, 0);
    room.layers = {noRed, instances, logger, tinted, below};
    game->rooms.push_back(room);
    game->header.roomOrder = {0};
    game->header.lastInstanceId = 100001;
}
