/*
 * Owns the OpenGL objects of the volume renderer: shader programs cached by variant, a vertex
 * array, a uniform buffer for RenderConstants and one texture per sampler unit. init loads the
 * core functions, links the composite-with-gradient program and gives every unit a 1×1
 * placeholder. The upload methods then replace textures, and uploadVolume also records density and
 * face ranges as fractions of 255. draw selects or links the program for the constants, binds
 * every unit, uploads the constants and draws three vertices within a band of rows. After release,
 * uploadVolume returns false, the other uploads do nothing and draw returns true.
 */
#include "volume/ui/vr_gl.h"

#include "ui/gl_program.h"
#include "ui/shaders.h"

#include <algorithm>
#include <vector>

namespace vel {
namespace {

// The uniform block binding point, used both when linking and in glBindBufferBase in draw.
constexpr GLuint kConstantsBinding = 0;
// Grids are tightly packed; the GL default is restored because the painter's glyph cache relies on it.
constexpr GLint kDefaultUnpackAlignment = 4;
// program() binds name u to texture unit u, so this order must match the Unit values.
constexpr const char* kSamplerNames[] = {"densityTex",  "regionTex",   "brickTex",
                                         "gradientTex", "transferTex", "sliceTex"};
// Four zero bytes fill a 1×1 placeholder texel in every format used, including RGBA8.
constexpr uint8_t kZero[4] = {0, 0, 0, 0};
constexpr GLint kDensityFormat = GL_R16;

} // namespace

// The GL objects are destroyed by assigning empty wrappers. gl_ is dropped last, so the upload
// methods and draw return early afterwards.
void VrGl::release() {
    programs_.clear();
    vao_ = {};
    ubo_ = {};
    for (GlTexture& t : textures_) t = {};
    gl_ = nullptr;
}

int VrGl::variantOf(const RenderConstants& k) {
    // Out-of-range fields are clamped, so every result decodes in program() to a mode of 0–5 and a
    // valid region.
    const int mode = std::clamp(int(k.mode), 0, 5);
    const int region = std::clamp(int(k.region[0]), 0, kRegionModes - 1);
    // The slice plane is drawn in composite mode only.
    const int slice = mode == 0 && k.slice[0] > 0 ? 1 : 0;
    const int gradient = k.gradient > 0 ? 1 : 0;
    // Mixed-radix packing, which program() decodes. For example, mode 0, region 0, no slice and
    // gradient on gives 1; mode 1 with the rest zero gives 4 × kRegionModes.
    return ((mode * kRegionModes + region) * 2 + slice) * 2 + gradient;
}

const VrGl::Program* VrGl::program(int variant) {
    // Programs are linked lazily on first use. A failed link is not cached, so it is retried on
    // the next call.
    if (auto it = programs_.find(variant); it != programs_.end()) return &it->second;
    const int gradient = variant % 2, slice = variant / 2 % 2, region = variant / 4 % kRegionModes,
              mode = variant / (4 * kRegionModes);
    const std::string defines = "#define MODE " + std::to_string(mode) + "\n#define REGION " +
                                std::to_string(region) + "\n#define SLICE " + std::to_string(slice) +
                                "\n#define GRADIENT " + std::to_string(gradient) + "\n";
    Program p;
    p.object = GlProgram(gl_, linkGlProgram(gl_, shaders::vr_vert, shaders::vr_frag, error_, defines,
                                            "Constants", kConstantsBinding));
    if (!p.object) return nullptr;
    const GLuint id = p.object.id();
    // Sampler units are program state, so they are set once here while the program is bound.
    gl_->glUseProgram(id);
    for (int u = 0; u < kUnits; ++u) gl_->glUniform1i(gl_->glGetUniformLocation(id, kSamplerNames[u]), u);
    p.targetSize = gl_->glGetUniformLocation(id, "targetSize");
    p.faceRange = gl_->glGetUniformLocation(id, "faceRange");
    p.doneRange = gl_->glGetUniformLocation(id, "doneRange");
    gl_->glUseProgram(0);
    return &(programs_[variant] = std::move(p));
}

// The composite program with gradient is linked first, so a driver that cannot link it makes init
// fail before anything else is created.
bool VrGl::init() {
    gl_ = coreGlFunctions(error_);
    if (!gl_) return false;
    RenderConstants composite{};
    composite.gradient = 1;
    if (!program(variantOf(composite))) {
        release();
        return false;
    }
    vao_ = GlVertexArray(gl_);
    ubo_ = GlBuffer(gl_);
    gl_->glBindBuffer(GL_UNIFORM_BUFFER, ubo_.id());
    // The buffer is sized here without data; draw fills it with glBufferSubData each frame.
    gl_->glBufferData(GL_UNIFORM_BUFFER, sizeof(RenderConstants), nullptr, GL_DYNAMIC_DRAW);
    gl_->glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // Every sampler reads something valid before the volume arrives.
    replace3d(kDensity, kDensityFormat, GL_RED, GL_UNSIGNED_BYTE, 1, 1, 1, kZero, GL_LINEAR);
    replace3d(kRegion, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 1, 1, kZero, GL_LINEAR);
    replace3d(kBricks, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, 1, 1, kZero, GL_NEAREST);
    replace3d(kGradient, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 1, 1, 1, kZero, GL_LINEAR);
    uploadTransfer(VrTransfer{});
    uploadSlice(VrSlice{});
    // One error check covers all of the set-up calls above.
    if (gl_->glGetError() != GL_NO_ERROR) {
        error_ = "OpenGL set-up failed";
        release();
        return false;
    }
    return true;
}

// MAX_LEVEL 0 makes level 0 alone a complete texture, so no mipmaps are needed. Clamping on all
// three axes stops edge samples from wrapping. The texture is left bound for the caller.
GlTexture VrGl::makeTexture(GLenum target, GLint filter) {
    GlTexture texture(gl_);
    gl_->glBindTexture(target, texture.id());
    gl_->glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    gl_->glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    gl_->glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
    gl_->glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    return texture;
}

void VrGl::replace3d(Unit unit, GLint internal, GLenum format, GLenum type, int sx, int sy, int sz,
                     const void* data, GLint filter) {
    // Assigning empty first frees the old texture before the new one is made, so the two never
    // exist at once.
    textures_[unit] = {};
    textures_[unit] = makeTexture(GL_TEXTURE_3D, filter);
    // Unpack alignment 1 reads tightly packed rows, since grid row lengths need not be multiples
    // of 4.
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_->glTexImage3D(GL_TEXTURE_3D, 0, internal, sx, sy, sz, 0, format, type, data);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, kDefaultUnpackAlignment);
    gl_->glBindTexture(GL_TEXTURE_3D, 0);
}

bool VrGl::uploadVolume(const VrVolume& vol) {
    if (!gl_) return false;
    // Pending errors are drained first, so the check at the end reports only this upload's
    // failures.
    while (gl_->glGetError() != GL_NO_ERROR) {}
    // Held in 16 bits, into which the bytes widen exactly (v x 257): an R8 texture may be filtered
    // to 8 bits (llvmpipe does), which bands MIP and MinIP and moves an isosurface by a density
    // level, away from the CPU's float interpolation.
    replace3d(kDensity, kDensityFormat, GL_RED, GL_UNSIGNED_BYTE, vol.sizeX, vol.sizeY, vol.sizeZ,
              vol.density.data(), GL_LINEAR);
    // One fetch gives a brick's minimum, maximum, reach and floor.
    std::vector<uint8_t> bricks(vol.brickReach.size() * 4);
    // vol.bricks holds min/max pairs, so brick b's pair sits at 2b and 2b+1. For example, brick 3
    // takes bricks[6] and bricks[7] into texel bytes 12 and 13, then reach and floor into 14 and
    // 15.
    for (size_t b = 0; b < vol.brickReach.size(); ++b) {
        bricks[4 * b] = vol.bricks[2 * b];
        bricks[4 * b + 1] = vol.bricks[2 * b + 1];
        bricks[4 * b + 2] = vol.brickReach[b];
        bricks[4 * b + 3] = vol.brickFloor[b];
    }
    replace3d(kBricks, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, vol.brickX, vol.brickY, vol.brickZ, bricks.data(),
              GL_NEAREST);
    if (vol.hasGradient())
        replace3d(kGradient, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, vol.gradX, vol.gradY, vol.gradZ,
                  vol.gradient.data(), GL_LINEAR);
    else
        replace3d(kGradient, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 1, 1, 1, kZero, GL_LINEAR);
    uploadRegion(vol);
    // The ranges are kept as fractions of 255, matching normalised texture values. For example, a
    // density of 51 becomes 0.2.
    volumeRange_[0] = float(vol.densityMin) / 255.0f;
    volumeRange_[1] = float(vol.densityMax) / 255.0f;
    for (int f = 0; f < 6; ++f) {
        faceRange_[2 * f] = float(vol.faceMin[f]) / 255.0f;
        faceRange_[2 * f + 1] = float(vol.faceMax[f]) / 255.0f;
    }
    if (gl_->glGetError() != GL_NO_ERROR) {
        error_ = "volume textures not created";
        return false;
    }
    return true;
}

void VrGl::uploadRegion(const VrVolume& vol) {
    if (!gl_) return;
    // An empty region becomes a 1×1 zero texture instead of a full-size one.
    if (vol.region.empty())
        replace3d(kRegion, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 1, 1, kZero, GL_LINEAR);
    else
        replace3d(kRegion, GL_R8, GL_RED, GL_UNSIGNED_BYTE, vol.sizeX, vol.sizeY, vol.sizeZ,
                  vol.region.data(), GL_LINEAR);
}

void VrGl::uploadTransfer(const VrTransfer& transfer) {
    if (!gl_) return;
    const TransferTable& table = transfer.table;
    flatRange_[0] = transfer.flatBelow;
    flatRange_[1] = transfer.flatAbove;
    // The transfer texture is created once at kTransferSize × 1 and then updated in place on every
    // call.
    if (!textures_[kTransfer]) {
        textures_[kTransfer] = makeTexture(GL_TEXTURE_2D, GL_LINEAR);
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kTransferSize, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    gl_->glBindTexture(GL_TEXTURE_2D, textures_[kTransfer].id());
    // Each entry must be exactly one RGBA float texel, so table.data() can be uploaded directly.
    static_assert(sizeof(TransferEntry) == 4 * sizeof(float));
    gl_->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kTransferSize, 1, GL_RGBA, GL_FLOAT, table.data());
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
}

void VrGl::uploadSlice(const VrSlice& slice) {
    if (!gl_) return;
    // The slice texture is recreated on each call because its size can change.
    textures_[kSlice] = {};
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

bool VrGl::draw(const RenderConstants& k, int width, int height, int firstRow, int endRow) {
    // An empty target or row range counts as success with nothing drawn; false means only that no
    // program could be linked.
    if (!gl_ || width < 1 || height < 1 || endRow <= firstRow) return true;
    const Program* p = program(variantOf(k));
    if (!p) return false;
    gl_->glViewport(0, 0, width, height);
    gl_->glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom. For example, height 100 and rows 20–50 give a scissor y of
    // 50 and height 30.
    gl_->glScissor(0, height - endRow, width, endRow - firstRow);
    gl_->glDisable(GL_BLEND);
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glUseProgram(p->object.id());
    gl_->glUniform2f(p->targetSize, float(width), float(height));
    gl_->glUniform2fv(p->faceRange, 6, faceRange_);
    // doneRange is the overlap of the volume and flat ranges. For example, a volume range of
    // 0.1–0.9 and a flat range of 0.2–1.0 give 0.2–0.9.
    gl_->glUniform2f(p->doneRange, std::max(volumeRange_[0], flatRange_[0]),
                     std::min(volumeRange_[1], flatRange_[1]));
    gl_->glBindBuffer(GL_UNIFORM_BUFFER, ubo_.id());
    gl_->glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(RenderConstants), &k);
    gl_->glBindBufferBase(GL_UNIFORM_BUFFER, kConstantsBinding, ubo_.id());
    for (int u = 0; u < kUnits; ++u) {
        gl_->glActiveTexture(GL_TEXTURE0 + GLenum(u));
        // The transfer and slice units hold 2D textures; every other unit holds a 3D texture.
        gl_->glBindTexture(u == kTransfer || u == kSlice ? GL_TEXTURE_2D : GL_TEXTURE_3D, textures_[u].id());
    }
    gl_->glBindVertexArray(vao_.id());
    // Three vertices are drawn with the empty vertex array; no attribute buffer is bound.
    gl_->glDrawArrays(GL_TRIANGLES, 0, 3);
    gl_->glBindVertexArray(0);
    // Unbinding runs in reverse, so unit 0 is left active afterwards.
    for (int u = kUnits - 1; u >= 0; --u) {
        gl_->glActiveTexture(GL_TEXTURE0 + GLenum(u));
        gl_->glBindTexture(u == kTransfer || u == kSlice ? GL_TEXTURE_2D : GL_TEXTURE_3D, 0);
    }
    gl_->glUseProgram(0);
    gl_->glDisable(GL_SCISSOR_TEST);
    return true;
}

} // namespace vel
