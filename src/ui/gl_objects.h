#pragma once
// OpenGL object names owned like memory: each deletes its object when it goes, so no path through a
// renderer (a failed set-up, a replaced texture, an exception) leaves one behind. The owner keeps
// its context current while these go, as for every other GL call.

#include <QOpenGLFunctions_3_3_Core>

#include <utility>

namespace vel {

enum class GlKind { texture, buffer, vertexArray, program };

template <GlKind Kind> class GlObject {
  public:
    GlObject() = default;
    // A new object of the kind in the current context (programs come from linkGlProgram).
    explicit GlObject(QOpenGLFunctions_3_3_Core* gl) : gl_(gl) {
        if constexpr (Kind == GlKind::texture) gl->glGenTextures(1, &id_);
        if constexpr (Kind == GlKind::buffer) gl->glGenBuffers(1, &id_);
        if constexpr (Kind == GlKind::vertexArray) gl->glGenVertexArrays(1, &id_);
    }
    // Takes over a name made elsewhere.
    GlObject(QOpenGLFunctions_3_3_Core* gl, GLuint id) : gl_(gl), id_(id) {}
    GlObject(GlObject&& o) noexcept : gl_(o.gl_), id_(std::exchange(o.id_, 0)) {}
    GlObject& operator=(GlObject&& o) noexcept {
        if (this != &o) {
            reset();
            gl_ = o.gl_;
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;
    ~GlObject() { reset(); }

    GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }

    void reset() {
        if (!id_) return;
        if constexpr (Kind == GlKind::texture) gl_->glDeleteTextures(1, &id_);
        if constexpr (Kind == GlKind::buffer) gl_->glDeleteBuffers(1, &id_);
        if constexpr (Kind == GlKind::vertexArray) gl_->glDeleteVertexArrays(1, &id_);
        if constexpr (Kind == GlKind::program) gl_->glDeleteProgram(id_);
        id_ = 0;
    }

  private:
    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
    GLuint id_ = 0;
};

using GlTexture = GlObject<GlKind::texture>;
using GlBuffer = GlObject<GlKind::buffer>;
using GlVertexArray = GlObject<GlKind::vertexArray>;
using GlProgram = GlObject<GlKind::program>;

} // namespace vel
