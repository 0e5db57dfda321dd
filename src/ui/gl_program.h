#pragma once
// The OpenGL 3.3 core pieces every renderer of the viewer shares: the context format, the function
// table of the current context and a program built from a vertex and a fragment source.

#include <QOpenGLFunctions_3_3_Core>
#include <QSurfaceFormat>

#include <string>

namespace vel {

// OpenGL 3.3, core profile: the application default and every offscreen context.
QSurfaceFormat coreGlFormat();

// The 3.3 core functions of the current context; null with `error` set when it has none.
QOpenGLFunctions_3_3_Core* coreGlFunctions(std::string& error);

// Compiles and links a program; `defines` goes right after the fragment source's version line. The
// uniform block `block`, when named, is bound to `binding`. 0 with `error` set (the compiler's text)
// when a step fails; nothing is left behind then.
GLuint linkGlProgram(QOpenGLFunctions_3_3_Core* gl, const char* vertex, const char* fragment,
                     std::string& error, const std::string& defines = {}, const char* block = nullptr,
                     GLuint binding = 0);

} // namespace vel
