/*
 * Builds the shared OpenGL 3.3 core pieces: the surface format, the 3.3 function table of the
 * current context, and linked shader programs. linkGlProgram compiles the vertex shader, then the
 * fragment shader with the defines spliced in, links the two and can bind a named uniform block.
 * Each failure fills the caller's error string and deletes what had been created so far.
 * coreGlFunctions and linkGlProgram need a current context.
 */
#include "ui/gl_program.h"

#include <QOpenGLContext>
#include <QOpenGLVersionFunctionsFactory>

#include <algorithm>

namespace vel {
namespace {

std::string shaderLog(QOpenGLFunctions_3_3_Core* gl, GLuint shader) {
    GLint len = 0;
    gl->glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // The buffer is at least one byte long, so data() is writable even when the driver reports an
    // empty log. Returning c_str() cuts the text at its terminating NUL.
    std::string text(size_t(std::max(len, 1)), '\0');
    gl->glGetShaderInfoLog(shader, len, nullptr, text.data());
    return text.c_str();
}

GLuint compileShader(QOpenGLFunctions_3_3_Core* gl, GLenum kind, const std::string& src, std::string& error) {
    const GLuint sh = gl->glCreateShader(kind);
    const char* text = src.c_str();
    gl->glShaderSource(sh, 1, &text, nullptr);
    gl->glCompileShader(sh);
    GLint ok = 0;
    gl->glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    // On failure the shader is deleted here, so callers only have to clean up a non-zero result.
    if (ok) return sh;
    error = "GLSL: " + shaderLog(gl, sh);
    gl->glDeleteShader(sh);
    return 0;
}

} // namespace

QSurfaceFormat coreGlFormat() {
    QSurfaceFormat fmt;
    fmt.setVersion(3, 3);
    fmt.setProfile(QSurfaceFormat::CoreProfile);
    return fmt;
}

QOpenGLFunctions_3_3_Core* coreGlFunctions(std::string& error) {
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx) {
        error = "no current OpenGL context";
        return nullptr;
    }
    const QSurfaceFormat fmt = ctx->format();
    // The pair compares major before minor, so 4.1 passes and 3.2 fails with "OpenGL 3.2 below
    // 3.3".
    if (fmt.version() < qMakePair(3, 3)) {
        error = "OpenGL " + std::to_string(fmt.majorVersion()) + "." + std::to_string(fmt.minorVersion()) +
                " below 3.3";
        return nullptr;
    }
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(ctx);
    if (!gl || !gl->initializeOpenGLFunctions()) {
        error = "OpenGL 3.3 core functions unavailable";
        return nullptr;
    }
    return gl;
}

GLuint linkGlProgram(QOpenGLFunctions_3_3_Core* gl, const char* vertex, const char* fragment,
                     std::string& error, const std::string& defines, const char* block, GLuint binding) {
    std::string frag = fragment;
    // The defines go right after the first newline. In a source with no newline, find returns
    // npos, npos plus one wraps to 0, and the defines land at the start.
    frag.insert(frag.find('\n') + 1, defines);
    const GLuint vs = compileShader(gl, GL_VERTEX_SHADER, vertex, error);
    // The fragment shader is compiled only when the vertex shader succeeded; GL ignores a delete
    // of shader 0.
    const GLuint fs = vs ? compileShader(gl, GL_FRAGMENT_SHADER, frag, error) : 0;
    if (!fs) {
        gl->glDeleteShader(vs);
        return 0;
    }
    const GLuint program = gl->glCreateProgram();
    gl->glAttachShader(program, vs);
    gl->glAttachShader(program, fs);
    gl->glLinkProgram(program);
    // Attached shaders can be deleted at once; GL keeps them until the program goes.
    gl->glDeleteShader(vs);
    gl->glDeleteShader(fs);
    GLint ok = 0;
    gl->glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // The block is looked up only after a successful link. With no block named, index stays 0 and
    // never equals GL_INVALID_INDEX.
    const GLuint index = ok && block ? gl->glGetUniformBlockIndex(program, block) : 0;
    if (!ok || index == GL_INVALID_INDEX) {
        error = ok ? std::string("uniform block ") + block + " missing" : "shader program did not link";
        gl->glDeleteProgram(program);
        return 0;
    }
    if (block) gl->glUniformBlockBinding(program, index, binding);
    return program;
}

} // namespace vel
