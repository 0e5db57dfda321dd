#include "volume/ui/vr_gl.h"

#include "volume/ui/vr_shaders.h"

#include <QOpenGLContext>
#include <QOpenGLVersionFunctionsFactory>

namespace vel {
namespace {

constexpr GLuint kConstantsBinding = 0;
// Grids are tightly packed; the GL default is restored because the painter's glyph cache relies on it.
constexpr GLint kDefaultUnpackAlignment = 4;
constexpr const char* kSamplerNames[] = {"densityTex",  "regionTex",   "brickTex",
                                         "gradientTex", "transferTex", "sliceTex"};
constexpr uint8_t kZero[4] = {0, 0, 0, 0};

GLuint compileShader(QOpenGLFunctions_3_3_Core* gl, GLenum kind, const char* src, std::string& error) {
    GLuint sh = gl->glCreateShader(kind);
    gl->glShaderSource(sh, 1, &src, nullptr);
    gl->glCompileShader(sh);
    GLint ok = 0;
    gl->glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl->glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &len);
        std::string log(size_t(std::max(len, 1)), '\0');
        gl->glGetShaderInfoLog(sh, len, nullptr, log.data());
        error = "GLSL: " + std::string(log.c_str());
        gl->glDeleteShader(sh);
        return 0;
    }
    return sh;
}

} // namespace

VrGl::~VrGl() { release(); }

void VrGl::release() {
    if (!gl_) return;
    gl_->glDeleteProgram(program_);
    gl_->glDeleteVertexArrays(1, &vao_);
    gl_->glDeleteBuffers(1, &ubo_);
    gl_->glDeleteTextures(kUnits, textures_);
    program_ = vao_ = ubo_ = 0;
    std::fill(std::begin(textures_), std::end(textures_), 0u);
    gl_ = nullptr;
}

bool VrGl::init() {
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx || ctx->format().version() < qMakePair(3, 3)) {
        error_ = "no OpenGL 3.3 core context";
        return false;
    }
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(ctx);
    if (!gl || !gl->initializeOpenGLFunctions()) {
        error_ = "OpenGL 3.3 core functions unavailable";
        return false;
    }
    gl_ = gl;
    GLuint vs = compileShader(gl_, GL_VERTEX_SHADER, shaders::vr_vert, error_);
    GLuint fs = vs ? compileShader(gl_, GL_FRAGMENT_SHADER, shaders::vr_frag, error_) : 0;
    if (!fs) {
        if (vs) gl_->glDeleteShader(vs);
        release();
        return false;
    }
    program_ = gl_->glCreateProgram();
    gl_->glAttachShader(program_, vs);
    gl_->glAttachShader(program_, fs);
    gl_->glLinkProgram(program_);
    gl_->glDeleteShader(vs);
    gl_->glDeleteShader(fs);
    GLint ok = 0;
    gl_->glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    GLuint block = ok ? gl_->glGetUniformBlockIndex(program_, "Constants") : GL_INVALID_INDEX;
    if (block == GL_INVALID_INDEX) {
        error_ = ok ? "constant block missing" : "ray-casting program did not link";
        release();
        return false;
    }
    gl_->glUniformBlockBinding(program_, block, kConstantsBinding);
    gl_->glUseProgram(program_);
    for (int u = 0; u < kUnits; ++u)
        gl_->glUniform1i(gl_->glGetUniformLocation(program_, kSamplerNames[u]), u);
    targetSizeLocation_ = gl_->glGetUniformLocation(program_, "targetSize");
    gl_->glUseProgram(0);
    gl_->glGenVertexArrays(1, &vao_);
    gl_->glGenBuffers(1, &ubo_);
    gl_->glBindBuffer(GL_UNIFORM_BUFFER, ubo_);
    gl_->glBufferData(GL_UNIFORM_BUFFER, sizeof(RenderConstants), nullptr, GL_DYNAMIC_DRAW);
    gl_->glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // Every sampler reads something valid before the volume arrives.
    replace3d(kDensity, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 1, 1, kZero, GL_LINEAR);
    replace3d(kRegion, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 1, 1, kZero, GL_LINEAR);
    replace3d(kBricks, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 1, 1, 1, kZero, GL_NEAREST);
    replace3d(kGradient, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 1, 1, 1, kZero, GL_LINEAR);
    uploadTransfer(TransferTable{});
    uploadSlice(VrSlice{});
    if (gl_->glGetError() != GL_NO_ERROR) {
        error_ = "OpenGL set-up failed";
        release();
        return false;
    }
    return true;
}

GLuint VrGl::makeTexture(GLenum target, GLint filter) {
    GLuint id = 0;
    gl_->glGenTextures(1, &id);
    gl_->glBindTexture(target, id);
    gl_->glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    gl_->glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    gl_->glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
    gl_->glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    return id;
}

void VrGl::replace3d(Unit unit, GLint internal, GLenum format, GLenum type, int sx, int sy, int sz,
                     const void* data, GLint filter) {
    gl_->glDeleteTextures(1, &textures_[unit]);
    textures_[unit] = makeTexture(GL_TEXTURE_3D, filter);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_->glTexImage3D(GL_TEXTURE_3D, 0, internal, sx, sy, sz, 0, format, type, data);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, kDefaultUnpackAlignment);
    gl_->glBindTexture(GL_TEXTURE_3D, 0);
}

bool VrGl::uploadVolume(const VrVolume& vol) {
    if (!gl_) return false;
    while (gl_->glGetError() != GL_NO_ERROR) {}
    replace3d(kDensity, GL_R8, GL_RED, GL_UNSIGNED_BYTE, vol.sizeX, vol.sizeY, vol.sizeZ, vol.density.data(),
              GL_LINEAR);
    replace3d(kBricks, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, vol.brickX, vol.brickY, vol.brickZ, vol.bricks.data(),
              GL_NEAREST);
    if (vol.hasGradient())
        replace3d(kGradient, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, vol.gradX, vol.gradY, vol.gradZ,
                  vol.gradient.data(), GL_LINEAR);
    else
        replace3d(kGradient, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 1, 1, 1, kZero, GL_LINEAR);
    uploadRegion(vol);
    if (gl_->glGetError() != GL_NO_ERROR) {
        error_ = "volume textures not created";
        return false;
    }
    return true;
}

void VrGl::uploadRegion(const VrVolume& vol) {
    if (!gl_) return;
    if (vol.region.empty())
        replace3d(kRegion, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 1, 1, kZero, GL_LINEAR);
    else
        replace3d(kRegion, GL_R8, GL_RED, GL_UNSIGNED_BYTE, vol.sizeX, vol.sizeY, vol.sizeZ,
                  vol.region.data(), GL_LINEAR);
}

void VrGl::uploadTransfer(const TransferTable& table) {
    if (!gl_) return;
    if (!textures_[kTransfer]) {
        textures_[kTransfer] = makeTexture(GL_TEXTURE_2D, GL_LINEAR);
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kTransferSize, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    gl_->glBindTexture(GL_TEXTURE_2D, textures_[kTransfer]);
    static_assert(sizeof(TransferEntry) == 4 * sizeof(float));
    gl_->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kTransferSize, 1, GL_RGBA, GL_FLOAT, table.data());
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
}

void VrGl::uploadSlice(const VrSlice& slice) {
    if (!gl_) return;
    gl_->glDeleteTextures(1, &textures_[kSlice]);
    textures_[kSlice] = makeTexture(GL_TEXTURE_2D, GL_LINEAR);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (slice.present())
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, slice.width, slice.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          slice.rgba.data());
    else
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kZero);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, kDefaultUnpackAlignment);
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
}

void VrGl::draw(const RenderConstants& k, int width, int height, int firstRow, int endRow) {
    if (!gl_ || width < 1 || height < 1 || endRow <= firstRow) return;
    gl_->glViewport(0, 0, width, height);
    gl_->glEnable(GL_SCISSOR_TEST);
    gl_->glScissor(0, height - endRow, width, endRow - firstRow);
    gl_->glDisable(GL_BLEND);
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glUseProgram(program_);
    gl_->glUniform2f(targetSizeLocation_, float(width), float(height));
    gl_->glBindBuffer(GL_UNIFORM_BUFFER, ubo_);
    gl_->glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(RenderConstants), &k);
    gl_->glBindBufferBase(GL_UNIFORM_BUFFER, kConstantsBinding, ubo_);
    for (int u = 0; u < kUnits; ++u) {
        gl_->glActiveTexture(GL_TEXTURE0 + GLenum(u));
        gl_->glBindTexture(u == kTransfer || u == kSlice ? GL_TEXTURE_2D : GL_TEXTURE_3D, textures_[u]);
    }
    gl_->glBindVertexArray(vao_);
    gl_->glDrawArrays(GL_TRIANGLES, 0, 3);
    gl_->glBindVertexArray(0);
    for (int u = kUnits - 1; u >= 0; --u) {
        gl_->glActiveTexture(GL_TEXTURE0 + GLenum(u));
        gl_->glBindTexture(u == kTransfer || u == kSlice ? GL_TEXTURE_2D : GL_TEXTURE_3D, 0);
    }
    gl_->glUseProgram(0);
    gl_->glDisable(GL_SCISSOR_TEST);
}

} // namespace vel
