/*
 * Draws panes with OpenGL. init gets the core function table, and compile links one program per
 * kind and builds the viewport-covering triangle and a uniform buffer for DisplayConstants. Images
 * become textures through uploadImage, and a mask through setMaskSlice. drawPane picks the program
 * from the constants and the texture kind, uploads the constants, binds units 0 to 2 and draws
 * scissored to imageBox. generation_ counts every texture upload, release and mask change.
 */
#include "view/gl_display.h"

#include "ui/gl_program.h"
#include "ui/shaders.h"

namespace vel {

namespace {

// One triangle that covers the viewport: (-1, -1), (-1, 3), (3, -1).
constexpr GLfloat kTriangle[] = {-1.0f, -1.0f, -1.0f, 3.0f, 3.0f, -1.0f};
// The same binding point is given to linkGlProgram for the "Constants" block and to
// glBindBufferBase in drawPane.
constexpr GLuint kConstantsBinding = 0;
// Image rows are tightly packed; the GL default is restored afterwards because the painter's glyph
// cache relies on it.
constexpr GLint kDefaultUnpackAlignment = 4;

} // namespace

void GlDisplay::release() {
    // Empty wrappers replace the objects; with gl_ null, every later call returns early.
    for (GlProgram& program : programs_) program = {};
    vao_ = {};
    vbo_ = {};
    ubo_ = {};
    mask_ = {};
    gl_ = nullptr;
}

bool GlDisplay::init() {
    gl_ = coreGlFunctions(error_);
    if (!gl_) return false;
    if (!compile()) {
        // Programs linked before a failure are dropped along with everything else.
        release();
        return false;
    }
    return true;
}

GlProgram GlDisplay::linkProgram(int kind) {
    // The kind is chosen with a define right after the version line.
    const GLuint program =
        linkGlProgram(gl_, shaders::display_vert, shaders::display_frag, error_,
                      "#define KIND " + std::to_string(kind) + "\n", "Constants", kConstantsBinding);
    if (!program) return {};
    gl_->glUseProgram(program);
    // Sampler units are set once: image8 on 0, image16 on 1 and the mask on 2. They match the
    // glActiveTexture choices in drawPane.
    gl_->glUniform1i(gl_->glGetUniformLocation(program, "image8"), 0);
    gl_->glUniform1i(gl_->glGetUniformLocation(program, "image16"), 1);
    gl_->glUniform1i(gl_->glGetUniformLocation(program, "maskSlice"), 2);
    gl_->glUseProgram(0);
    return GlProgram(gl_, program);
}

bool GlDisplay::compile() {
    for (int kind = 0; kind < kKinds; ++kind)
        if (!(programs_[size_t(kind)] = linkProgram(kind))) return false;

    vao_ = GlVertexArray(gl_);
    gl_->glBindVertexArray(vao_.id());
    vbo_ = GlBuffer(gl_);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
    gl_->glBufferData(GL_ARRAY_BUFFER, sizeof(kTriangle), kTriangle, GL_STATIC_DRAW);
    gl_->glEnableVertexAttribArray(0);
    // Attribute 0 holds two tightly packed floats per vertex.
    gl_->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(GLfloat), nullptr);
    gl_->glBindVertexArray(0);

    ubo_ = GlBuffer(gl_);
    gl_->glBindBuffer(GL_UNIFORM_BUFFER, ubo_.id());
    // Allocated once at 24 floats; drawPane refills it for every pane.
    gl_->glBufferData(GL_UNIFORM_BUFFER, sizeof(DisplayConstants), nullptr, GL_DYNAMIC_DRAW);
    gl_->glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // One error check covers all the set-up calls above.
    if (gl_->glGetError() != GL_NO_ERROR) {
        error_ = "OpenGL set-up failed";
        return false;
    }
    return true;
}

ImageTexture GlDisplay::uploadImage(const DicomImage& img) {
    // The counter rises even when no texture results.
    ++generation_;
    ImageTexture tex;
    if (!gl_ || !drawableImage(img)) return tex;
    GLint maxSize = 0;
    gl_->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // An image larger than the GPU allows in either dimension gets no texture; id 0 then makes
    // drawPane skip it.
    if (img.columns > uint32_t(maxSize) || img.rows > uint32_t(maxSize)) return tex;
    tex.integer = !img.isColor && img.bitsAllocated != 8;
    gl_->glGenTextures(1, &tex.id);
    gl_->glBindTexture(GL_TEXTURE_2D, tex.id);
    // Alignment 1 is needed because a row may not be a multiple of 4 bytes; for example, a
    // 3-column 8-bit row is 3 bytes.
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Nearest filtering, since the shader blends its own taps; integer textures cannot be filtered
    // linearly anyway.
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    GLsizei w = GLsizei(img.columns), h = GLsizei(img.rows);
    if (img.isColor)
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    else if (tex.integer)
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_R16UI, w, h, 0, GL_RED_INTEGER, GL_UNSIGNED_SHORT,
                          img.pixels.data());
    else
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, img.pixels.data());
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, kDefaultUnpackAlignment);
    // A failed upload deletes the texture and returns an empty one.
    if (gl_->glGetError() != GL_NO_ERROR) releaseTexture(tex);
    return tex;
}

void GlDisplay::releaseTexture(ImageTexture& tex) {
    ++generation_;
    if (gl_ && tex.id) gl_->glDeleteTextures(1, &tex.id);
    tex = {};
}

void GlDisplay::setMaskSlice(const uint8_t* data, uint32_t columns, uint32_t rows) {
    ++generation_;
    if (!gl_) return;
    // The old mask is dropped first, so null data or a zero size leaves no mask bound.
    mask_ = {};
    if (!data || columns == 0 || rows == 0) return;
    mask_ = GlTexture(gl_);
    gl_->glBindTexture(GL_TEXTURE_2D, mask_.id());
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GLsizei(columns), GLsizei(rows), 0, GL_RED, GL_UNSIGNED_BYTE,
                      data);
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, kDefaultUnpackAlignment);
}

void GlDisplay::clear(int targetWidth, int targetHeight) {
    if (!gl_) return;
    gl_->glViewport(0, 0, targetWidth, targetHeight);
    gl_->glDisable(GL_SCISSOR_TEST);
    gl_->glClearColor(0, 0, 0, 1);
    gl_->glClear(GL_COLOR_BUFFER_BIT);
}

void GlDisplay::drawPane(int x, int y, int width, int height, int targetHeight, const DisplayConstants& k,
                         const ImageTexture& tex) {
    if (!gl_ || !tex.id || width < 1 || height < 1) return;
    PixelBox box = imageBox(k, width, height);
    if (box.width() < 1 || box.height() < 1) return;
    // GL counts rows from the bottom. For example, a target of 800 with a pane at y 100 and height
    // 300 gives glY 400.
    int glY = targetHeight - (y + height);
    gl_->glViewport(x, glY, width, height);
    // The pane around the image is already black: only the pixels the image can reach are shaded.
    gl_->glEnable(GL_SCISSOR_TEST);
    // The scissor's bottom edge is flipped the same way, from box.bottom within the pane.
    gl_->glScissor(x + box.left, targetHeight - (y + box.bottom), box.width(), box.height());
    // Mask mode wins, then integer textures, then colour; anything else uses the 8-bit grey
    // program.
    int kind = k.maskMode == 1.0f ? kMask : tex.integer ? kGrey16 : k.isColor == 1.0f ? kColour : kGrey8;
    gl_->glUseProgram(programs_[size_t(kind)].id());
    gl_->glBindBuffer(GL_UNIFORM_BUFFER, ubo_.id());
    gl_->glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(DisplayConstants), &k);
    gl_->glBindBufferBase(GL_UNIFORM_BUFFER, kConstantsBinding, ubo_.id());
    // Integer textures go to unit 1 (image16), all others to unit 0 (image8).
    gl_->glActiveTexture(GL_TEXTURE0 + (tex.integer ? 1 : 0));
    gl_->glBindTexture(GL_TEXTURE_2D, tex.id);
    gl_->glActiveTexture(GL_TEXTURE2);
    // The mask is bound on every draw; when no mask is set its id is 0.
    gl_->glBindTexture(GL_TEXTURE_2D, mask_.id());
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glBindVertexArray(vao_.id());
    gl_->glDrawArrays(GL_TRIANGLES, 0, 3);
    gl_->glBindVertexArray(0);
    gl_->glUseProgram(0);
    // Scissoring is switched off again for the painter drawing after the panes.
    gl_->glDisable(GL_SCISSOR_TEST);
}

} // namespace vel
