// The game's shader programs, GLSL ES 1.00. Every shader shares one vertex
// program; each fragment program reads the texture drawn (zk_BaseTexture) at
// v_vTexcoord and the draw colour v_vColour. Texture offsets stay within one
// texel, so a frame never samples past the one-texel gap round it on its page.
#include "World_Content.h"

namespace world {

namespace {

#define ZK_FRAGMENT_HEAD                  \
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n" \
    "precision highp float;\n"            \
    "#else\n"                             \
    "precision mediump float;\n"          \
    "#endif\n"                            \
    "uniform sampler2D zk_BaseTexture;\n" \
    "varying vec2 v_vTexcoord;\n"         \
    "varying vec4 v_vColour;\n"

}  // namespace

const char* const kSpriteVertex = R"(attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
uniform mat4 zk_Matrices[5];
varying vec2 v_vTexcoord;
varying vec4 v_vColour;
void main() {
    gl_Position = zk_Matrices[4] * vec4(in_Position, 1.0);
    v_vColour = in_Colour;
    v_vTexcoord = in_TextureCoord;
}
)";

// 0: the player's flash, the sprite whitened by u_fAlpha.
const char* const kFlashFragment = ZK_FRAGMENT_HEAD R"(uniform float u_fAlpha;
void main() {
    vec4 colour = texture2D(zk_BaseTexture, v_vTexcoord) * v_vColour;
    gl_FragColor = vec4(mix(colour.rgb, vec3(1.0), clamp(u_fAlpha, 0.0, 1.0)), colour.a);
}
)";

// 1: chromatic aberration. Where the displacement map is lit, red and blue
// part sideways by up to u_fMaxOffset, in opposite directions on alternate
// bands of u_fLineInterval lines of the port.
const char* const kChromaticAberrationFragment = ZK_FRAGMENT_HEAD R"(uniform sampler2D u_sDisplacementMap;
uniform float u_fMaxOffset;
uniform float u_fPortHeight;
uniform float u_fLineInterval;
void main() {
    float strength = texture2D(u_sDisplacementMap, v_vTexcoord).r;
    float band = mod(floor(v_vTexcoord.y * u_fPortHeight / max(u_fLineInterval, 1.0)), 2.0);
    vec2 shift = vec2(strength * u_fMaxOffset * (band * 2.0 - 1.0), 0.0);
    vec4 centre = texture2D(zk_BaseTexture, v_vTexcoord);
    float red = texture2D(zk_BaseTexture, v_vTexcoord + shift).r;
    float blue = texture2D(zk_BaseTexture, v_vTexcoord - shift).b;
    gl_FragColor = vec4(red, centre.g, blue, centre.a) * v_vColour;
}
)";

// 2: a curved screen: the picture bulges like a tube's glass, and what falls
// outside it, with a thin soft rim, takes the edge colour u_vBGColor.
const char* const kCurvedScreenFragment = ZK_FRAGMENT_HEAD R"(uniform vec4 u_vBGColor;
void main() {
    vec2 centred = v_vTexcoord * 2.0 - 1.0;
    centred *= 1.0 + 0.04 * centred.yx * centred.yx;
    vec2 uv = centred * 0.5 + 0.5;
    vec2 inside = min(uv, 1.0 - uv);
    float picture = smoothstep(0.0, 0.004, min(inside.x, inside.y));
    vec4 colour = texture2D(zk_BaseTexture, clamp(uv, 0.0, 1.0));
    gl_FragColor = mix(u_vBGColor, colour, picture) * v_vColour;
}
)";

// 3: a flat silhouette: the draw colour wherever the texture covers.
const char* const kSilhouetteFragment = ZK_FRAGMENT_HEAD R"(void main() {
    gl_FragColor = vec4(v_vColour.rgb, v_vColour.a * texture2D(zk_BaseTexture, v_vTexcoord).a);
}
)";

// 4: the tinted sprite mixed towards u_fColor.rgb by u_fColor.a, keeping the
// texture's alpha.
const char* const kColourMixFragment = ZK_FRAGMENT_HEAD R"(uniform vec4 u_fColor;
void main() {
    vec4 texel = texture2D(zk_BaseTexture, v_vTexcoord);
    vec3 colour = mix(texel.rgb * v_vColour.rgb, u_fColor.rgb, clamp(u_fColor.a, 0.0, 1.0));
    gl_FragColor = vec4(colour, texel.a * v_vColour.a);
}
)";

// 5: the hue turned by u_fHueOffset (a fraction of the colour wheel).
const char* const kHueShiftFragment = ZK_FRAGMENT_HEAD R"(uniform float u_fHueOffset;
vec3 ToHSV(vec3 c) {
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1.0e-4)), d / (q.x + 1.0e-4), q.x);
}
vec3 ToRGB(vec3 c) {
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}
void main() {
    vec4 colour = texture2D(zk_BaseTexture, v_vTexcoord) * v_vColour;
    vec3 hsv = ToHSV(colour.rgb);
    hsv.x = fract(hsv.x + u_fHueOffset);
    gl_FragColor = vec4(ToRGB(hsv), colour.a);
}
)";

// 6: the colours inverted.
const char* const kInvertFragment = ZK_FRAGMENT_HEAD R"(void main() {
    vec4 texel = texture2D(zk_BaseTexture, v_vTexcoord);
    gl_FragColor = vec4(1.0 - texel.rgb, texel.a) * v_vColour;
}
)";

// 7: the phantom panel in grey. While u_fShow is 1 static from the noise
// texture runs over it: one tile of noise per 192 target pixels of the panel
// (u_surfacePosSize: its x, y, width and height in target pixels), moved
// half a tile by each step of u_vOffset. The static lightens and darkens
// each pixel by a bounded amount instead of blending the picture towards the
// noise, so the panel keeps its contrast and the texts drawn on it (the
// warnings, the praise) stay readable through it.
const char* const kMonochromeFragment = ZK_FRAGMENT_HEAD R"(uniform sampler2D u_sNoise;
uniform vec2 u_vOffset;
uniform float u_fShow;
uniform vec4 u_surfacePosSize;
void main() {
    vec4 colour = texture2D(zk_BaseTexture, v_vTexcoord) * v_vColour;
    float grey = dot(colour.rgb, vec3(0.299, 0.587, 0.114));
    vec2 panel = (gl_FragCoord.xy - u_surfacePosSize.xy) / 192.0;
    float noise = texture2D(u_sNoise, fract(panel + u_vOffset * 0.5)).r;
    grey = clamp(grey + (noise - 0.5) * 0.3 * clamp(u_fShow, 0.0, 1.0), 0.0, 1.0);
    gl_FragColor = vec4(vec3(grey), colour.a);
}
)";

// 8: the glitch: the sprite in slices of six target lines; each moment of
// u_fElapsed hides some slices, moves others a texel (u_fUVOffset) aside and
// tints them cyan or magenta.
const char* const kGlitchFragment = ZK_FRAGMENT_HEAD R"(uniform float u_fElapsed;
uniform float u_fUVOffset;
float Hash(float n) {
    return fract(sin(n) * 43758.5453);
}
void main() {
    float slice = floor(gl_FragCoord.y / 6.0);
    float moment = floor(u_fElapsed * 1000.0);
    float pick = Hash(slice * 12.9898 + moment * 78.233);
    float shift = floor(Hash(slice * 4.1414 + moment * 3.7) * 3.0) - 1.0;
    vec4 texel = texture2D(zk_BaseTexture, v_vTexcoord + vec2(shift * u_fUVOffset, 0.0));
    vec3 tint = pick < 0.3 ? vec3(0.0, 1.0, 1.0) : vec3(1.0, 0.0, 1.0);
    float shown = step(pick, 0.6);
    gl_FragColor = vec4(mix(texel.rgb, tint, 0.4), texel.a * shown) * v_vColour;
}
)";

// 9: the screen border's strip: the draw colour, as opaque as the strip's
// texture is bright.
const char* const kBorderStripFragment = ZK_FRAGMENT_HEAD R"(void main() {
    vec3 texel = texture2D(zk_BaseTexture, v_vTexcoord).rgb;
    float glow = max(texel.r, max(texel.g, texel.b));
    gl_FragColor = vec4(v_vColour.rgb, v_vColour.a * glow);
}
)";

// 10: film grain: the noise texture tiled four times over the picture's
// height (u_fAspectRatio keeps its texels square), moved by u_vNoiseOffset,
// lightens and darkens the picture a little.
const char* const kScreenNoiseFragment = ZK_FRAGMENT_HEAD R"(uniform sampler2D u_sNoiseTex;
uniform float u_fAspectRatio;
uniform vec2 u_vNoiseOffset;
void main() {
    vec4 colour = texture2D(zk_BaseTexture, v_vTexcoord) * v_vColour;
    vec2 uv = fract(v_vTexcoord * vec2(u_fAspectRatio, 1.0) * 4.0 + u_vNoiseOffset);
    float grain = texture2D(u_sNoiseTex, uv).r - 0.5;
    gl_FragColor = vec4(clamp(colour.rgb + grain * 0.08, 0.0, 1.0), colour.a);
}
)";

// 11: the texture as drawn.
const char* const kPassThroughFragment = ZK_FRAGMENT_HEAD R"(void main() {
    gl_FragColor = texture2D(zk_BaseTexture, v_vTexcoord) * v_vColour;
}
)";

// 12: the displacement map's next frame: every disc fades by a tenth and a
// step more, so it reaches black, and the result is opaque.
const char* const kDisplacementFadeFragment = ZK_FRAGMENT_HEAD R"(void main() {
    vec3 texel = texture2D(zk_BaseTexture, v_vTexcoord).rgb * v_vColour.rgb;
    gl_FragColor = vec4(max(texel * 0.9 - 1.0 / 255.0, 0.0), 1.0);
}
)";

// 13: the credits column, fading out towards its top and bottom edges.
const char* const kCreditsFragment = ZK_FRAGMENT_HEAD R"(void main() {
    vec4 colour = texture2D(zk_BaseTexture, v_vTexcoord) * v_vColour;
    float edge = smoothstep(0.0, 0.12, v_vTexcoord.y) * smoothstep(1.0, 0.88, v_vTexcoord.y);
    gl_FragColor = vec4(colour.rgb, colour.a * edge);
}
)";

// 14: underwater sway: rows bend sideways along a wave that travels with
// u_fElapsed (0 to 2 pi), by up to u_fWaveAmt x 1.5 texels (u_fUVOffset).
const char* const kWaveFragment = ZK_FRAGMENT_HEAD R"(uniform float u_fElapsed;
uniform float u_fUVOffset;
uniform float u_fWaveAmt;
void main() {
    float bend = sin(gl_FragCoord.y * 0.15 + u_fElapsed) * u_fWaveAmt * 1.5 * u_fUVOffset;
    gl_FragColor = texture2D(zk_BaseTexture, v_vTexcoord + vec2(bend, 0.0)) * v_vColour;
}
)";

}  // namespace world
