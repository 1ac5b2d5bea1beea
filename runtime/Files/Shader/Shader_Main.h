// What the runtime core reads of the shaders: the one being compiled, named
// by error reports raised during its compilation.
#pragma once

struct ShaderCompileState {
    const char* m_name;  // null while no shader is compiled
    bool m_fragment;     // the fragment shader, else the vertex shader
};
extern ShaderCompileState g_ShaderCompiling;
