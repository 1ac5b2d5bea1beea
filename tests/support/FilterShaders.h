// GLSL ES 1.00 sources the layer-effect tests, probe and benchmark share: the
// pass-through vertex shader of a filter and a filter that multiplies the
// colour by its g_Tint parameter.
#pragma once

namespace testsupport {

inline constexpr char kFilterVertex[] = R"(attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
uniform mat4 zk_Matrices[5];
varying vec2 v_uv;
void main() {
    gl_Position = zk_Matrices[4] * vec4(in_Position, 1.0);
    v_uv = in_TextureCoord;
}
)";

inline constexpr char kFilterTint[] = R"(precision mediump float;
varying vec2 v_uv;
uniform sampler2D zk_BaseTexture;
uniform vec4 g_Tint;
void main() {
    vec4 c = texture2D(zk_BaseTexture, v_uv);
    gl_FragColor = vec4(c.rgb * g_Tint.rgb, c.a);
}
)";

}  // namespace testsupport
