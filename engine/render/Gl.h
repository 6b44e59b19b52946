#pragma once
// The OpenGL entry points the engine draws with: OpenGL 3.3 core through
// libepoxy on the desktop, WebGL 2 (OpenGL ES 3.0) in the browser.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace Engine::Gl
{

// The first line every shader source starts with on this platform, replacing
// the desktop's "#version 330 core" (ES needs a default float precision).
#ifdef __EMSCRIPTEN__
inline constexpr const char* ShaderPreamble =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
inline constexpr const char* ShaderPreamble = "#version 330 core\n";
#endif

} // namespace Engine::Gl
