/*
 * Owns the OpenGL objects for a CFD package's geometry: one shader program, vertex buffers for
 * speed colours, turbulence colours and lines, a shared index buffer, and one vertex array for
 * each of the three drawable sets. init creates and wires these objects. upload refills the
 * buffers from CFD draw data and records the counts, and draw renders from those counts. After a
 * failed init the functions pointer is null, so both upload and draw return at once.
 */
#include "volume/ui/cfd_gl.h"

#include "ui/gl_program.h"
#include "ui/shaders.h"

namespace vel {

// Replaces every held object with an empty one and clears gl_, so upload and draw do nothing
// afterwards.
void CfdGl::release() {
    program_ = {};
    for (GlVertexArray& a : arrays_) a = {};
    for (GlBuffer& b : buffers_) b = {};
    gl_ = nullptr;
}

bool CfdGl::init() {
    gl_ = coreGlFunctions(error_);
    if (gl_) program_ = GlProgram(gl_, linkGlProgram(gl_, shaders::cfd_vert, shaders::cfd_frag, error_));
    if (!program_) {
        release();
        return false;
    }
    for (GlBuffer& b : buffers_) b = GlBuffer(gl_);
    for (GlVertexArray& a : arrays_) a = GlVertexArray(gl_);
    // Array a reads its vertices from sources[a]; the speed and turbulence arrays differ only in
    // their vertex buffer.
    const Buffer sources[kArrays] = {kSpeed, kTurbulence, kLines};
    for (int a = 0; a < kArrays; ++a) {
        gl_->glBindVertexArray(arrays_[a].id());
        gl_->glBindBuffer(GL_ARRAY_BUFFER, buffers_[sources[a]].id());
        gl_->glEnableVertexAttribArray(0);
        gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(CfdVertex),
                                   reinterpret_cast<const void*>(offsetof(CfdVertex, position)));
        gl_->glEnableVertexAttribArray(1);
        gl_->glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(CfdVertex),
                                   reinterpret_cast<const void*>(offsetof(CfdVertex, colour)));
        // The element buffer binding is stored in the bound vertex array, so both triangle arrays
        // index through the one index buffer, while the lines array draws unindexed.
        if (a != kLinesArray) gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[kIndices].id());
    }
    gl_->glBindVertexArray(0);
    return true;
}

void CfdGl::upload(const CfdDrawData& d) {
    if (!gl_) return;
    auto fill = [this](GLenum target, Buffer b, const void* data, size_t bytes) {
        gl_->glBindBuffer(target, buffers_[b].id());
        // An empty set passes a null pointer, so the buffer gets a zero-size store.
        gl_->glBufferData(target, GLsizeiptr(bytes), bytes ? data : nullptr, GL_STATIC_DRAW);
    };
    // The element buffer belongs to the arrays' state: bind through one of them.
    gl_->glBindVertexArray(arrays_[kSpeedArray].id());
    // Both triangle arrays hold the same buffer, so refilling it once through the speed array also
    // updates the indices used for turbulence.
    fill(GL_ELEMENT_ARRAY_BUFFER, kIndices, d.indices.data(), d.indices.size() * sizeof(uint32_t));
    gl_->glBindVertexArray(0);
    fill(GL_ARRAY_BUFFER, kSpeed, d.speed.data(), d.speed.size() * sizeof(CfdVertex));
    fill(GL_ARRAY_BUFFER, kTurbulence, d.turbulence.data(), d.turbulence.size() * sizeof(CfdVertex));
    fill(GL_ARRAY_BUFFER, kLines, d.lines.data(), d.lines.size() * sizeof(CfdVertex));
    gl_->glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The turbulence vertices are drawn with these same indices, so they must line up one for one
    // with the speed vertices.
    triangleIndices_ = GLsizei(d.indices.size());
    lineVertices_ = GLsizei(d.lines.size());
    hasTurbulence_ = !d.turbulence.empty();
}

void CfdGl::draw(const CfdView& view, bool turbulence, int width, int height) {
    if (!gl_ || empty() || width <= 0 || height <= 0) return;
    gl_->glViewport(0, 0, width, height);
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glEnable(GL_BLEND);
    gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_->glUseProgram(program_.id());
    auto vec3 = [this](const char* name, const Vec3& v) {
        gl_->glUniform3f(gl_->glGetUniformLocation(program_.id(), name), v[0], v[1], v[2]);
    };
    vec3("eye", view.eye);
    vec3("right", view.right);
    vec3("up", view.up);
    vec3("forward", view.forward);
    gl_->glUniform1f(gl_->glGetUniformLocation(program_.id(), "aspect"), view.aspect);
    gl_->glUniform1f(gl_->glGetUniformLocation(program_.id(), "tanHalfFov"), kTanHalfFov);
    if (triangleIndices_ > 0) {
        // Turbulence colours are used only when they are both asked for and uploaded; otherwise
        // the speed array is drawn.
        gl_->glBindVertexArray(arrays_[turbulence && hasTurbulence_ ? kTurbulenceArray : kSpeedArray].id());
        gl_->glDrawElements(GL_TRIANGLES, triangleIndices_, GL_UNSIGNED_INT, nullptr);
    }
    if (lineVertices_ > 0) {
        gl_->glBindVertexArray(arrays_[kLinesArray].id());
        gl_->glDrawArrays(GL_LINES, 0, lineVertices_);
    }
    gl_->glBindVertexArray(0);
    gl_->glUseProgram(0);
    gl_->glDisable(GL_BLEND);
}

} // namespace vel
