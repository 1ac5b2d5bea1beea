// The three distance-field text programs, packed after the game's indexed
// shaders: the plain field, the field with glow, outline and core colours,
// and the soft field of the drop shadow. The glyph texture's alpha holds the
// field: 0.5 on the outline, more inside.
#include "Game_Content.h"

#include "Pack_Game.h"

namespace {

// The two varyings must keep the same names and types as in the three fragment programs below, or
// the programs won't link. Only zk_Matrices[4] is applied, so it has to take a position all the
// way to clip space.
const char kVertex[] = R"(attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
uniform mat4 zk_Matrices[5];
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
    gl_Position = zk_Matrices[4] * vec4(in_Position, 1.0);
    v_colour = in_Colour;
    v_uv = in_TextureCoord;
}
)";

// The ramp is centred on the outline: a field of 0.5 gives half the vertex alpha, 0.475 about 16
// %, and 0.45 or less nothing.
const char kPlain[] = R"(precision mediump float;
uniform sampler2D zk_BaseTexture;
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
    float d = texture2D(zk_BaseTexture, v_uv).a;
    gl_FragColor = vec4(v_colour.rgb, v_colour.a * smoothstep(0.45, 0.55, d));
}
)";

// Layers go back to front, glow, outline, core, each mixed over the last, so reordering them would
// hide the core. An outline threshold of 0.4 blends from 0.35 to 0.45. The vertex rgb tints the
// core alone.
const char kEffect[] = R"(precision mediump float;
uniform sampler2D zk_BaseTexture;
uniform float zk_SDF_DrawGlow;
uniform vec2 zk_SDF_Glow_MinMax;
uniform vec4 zk_SDF_Glow_Col;
uniform float zk_SDF_DrawOutline;
uniform float zk_SDF_Outline_Thresh;
uniform vec4 zk_SDF_Outline_Col;
uniform float zk_SDF_Core_Thresh;
uniform vec4 zk_SDF_Core_Col;
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
    float d = texture2D(zk_BaseTexture, v_uv).a;
    vec4 colour = vec4(0.0);
    if (zk_SDF_DrawGlow > 0.5)
        colour = vec4(zk_SDF_Glow_Col.rgb, zk_SDF_Glow_Col.a * smoothstep(zk_SDF_Glow_MinMax.x, zk_SDF_Glow_MinMax.y, d));
    if (zk_SDF_DrawOutline > 0.5) {
        float o = smoothstep(zk_SDF_Outline_Thresh - 0.05, zk_SDF_Outline_Thresh + 0.05, d);
        colour = mix(colour, zk_SDF_Outline_Col, o);
    }
    vec4 core = zk_SDF_Core_Col * v_colour;
    colour = mix(colour, core, smoothstep(zk_SDF_Core_Thresh - 0.05, zk_SDF_Core_Thresh + 0.05, d));
    gl_FragColor = vec4(colour.rgb, colour.a * v_colour.a);
}
)";

// The max() keeps the upper edge at least 0.01 above the lower, because smoothstep is undefined
// for equal or reversed edges: limits of 0.5 and 0.5 ramp from 0.5 to 0.51.
const char kBlur[] = R"(precision mediump float;
uniform sampler2D zk_BaseTexture;
uniform vec2 zk_SDF_Blur_MinMax;
uniform vec4 zk_SDF_Blur_Col;
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
    float d = texture2D(zk_BaseTexture, v_uv).a;
    float a = smoothstep(zk_SDF_Blur_MinMax.x, max(zk_SDF_Blur_MinMax.y, zk_SDF_Blur_MinMax.x + 0.01), d);
    gl_FragColor = vec4(zk_SDF_Blur_Col.rgb, zk_SDF_Blur_Col.a * a * v_colour.a);
}
)";

Pack::Shader Program(const char* name, const char* fragment) {
    Pack::Shader shader;
    shader.name = name;
    shader.vertex = kVertex;
    shader.fragment = fragment;
    // These names repeat the attribute declarations in kVertex; rename them in both places.
    shader.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    return shader;
}

}  // namespace

// Appending leaves the indexes of shaders already in the list unchanged; a second call would add
// all three again.
void Game_AddSDFShaders(Pack::Game* game) {
    game->shaders.push_back(Program("__qb_sdf_shader", kPlain));
    game->shaders.push_back(Program("__qb_sdf_effect_shader", kEffect));
    game->shaders.push_back(Program("__qb_sdf_blur_shader", kBlur));
}
