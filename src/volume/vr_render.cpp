#include "volume/vr_render.h"

#include "volume/grid_index.h"
#include "volume/parallel_rows.h"
#include "volume/vr_density.h"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

constexpr float kVisibleOpacity = 0.003f;
constexpr float kOpaque = 0.985f;
constexpr float kMinIpBody = 0.2f;
constexpr float kSliceOpacity = 0.85f;
constexpr float kSliceStep = 1.0f / 192.0f;
// Ray directions this close to an axis get this much instead, so no division yields NaN.
constexpr float kTinyDirection = 1e-12f;
// How far from a brick's faces, in bricks, a coast through it stops.
constexpr float kCoastMargin = 0.01f;

float sat(float v) { return std::clamp(v, 0.0f, 1.0f); }
float fract(float v) { return v - std::floor(v); }

struct Vec4 {
    float r = 0, g = 0, b = 0, a = 0;
};

// Linear weights and clamped neighbours of coordinate c (0...1) on an axis of n texels.
struct Axis {
    int i0, i1;
    float f;
};
Axis axisOf(float c, int n) {
    const float x = c * float(n) - 0.5f;
    const float fl = std::floor(x);
    const int i = int(fl);
    return {std::clamp(i, 0, n - 1), std::clamp(i + 1, 0, n - 1), x - fl};
}

float lerp(float a, float b, float f) { return a + (b - a) * f; }

// Trilinear read of one channel of a grid of `channels` values per voxel, converted by `conv`.
template <class T, class Conv>
float sample3(const T* grid, int sx, int sy, int sz, int channels, int channel, const Vec3& p, Conv conv) {
    const Axis ax = axisOf(p[0], sx), ay = axisOf(p[1], sy), az = axisOf(p[2], sz);
    auto at = [&](int x, int y, int z) {
        const size_t voxel = gridIndex(size_t(x), size_t(y), size_t(z), size_t(sx), size_t(sy));
        return conv(grid[voxel * size_t(channels) + size_t(channel)]);
    };
    const float c00 = lerp(at(ax.i0, ay.i0, az.i0), at(ax.i1, ay.i0, az.i0), ax.f);
    const float c10 = lerp(at(ax.i0, ay.i1, az.i0), at(ax.i1, ay.i1, az.i0), ax.f);
    const float c01 = lerp(at(ax.i0, ay.i0, az.i1), at(ax.i1, ay.i0, az.i1), ax.f);
    const float c11 = lerp(at(ax.i0, ay.i1, az.i1), at(ax.i1, ay.i1, az.i1), ax.f);
    return lerp(lerp(c00, c10, ay.f), lerp(c01, c11, ay.f), az.f);
}

float unorm(uint8_t v) { return float(v) / 255.0f; }
float snorm(int8_t v) { return std::max(float(v) / 127.0f, -1.0f); }

struct Ray {
    const VrScene& scene;
    const RenderConstants& k;
    Vec3 rd, po, pd, inv;
    Vec3 right, up;
    float t0 = 0, t1 = 0, dt = 0;
    int steps = 0;

    Vec3 at(float t) const { return add(po, scale(pd, t)); }

    float density(const Vec3& p) const {
        const VrVolume& v = scene.volume;
        return sample3(v.density.data(), v.sizeX, v.sizeY, v.sizeZ, 1, 0, p, unorm);
    }
    float region(const Vec3& p) const {
        const VrVolume& v = scene.volume;
        return sample3(v.region.data(), v.sizeX, v.sizeY, v.sizeZ, 1, 0, p, unorm);
    }
    Vec3 gradient(const Vec3& p) const {
        const VrVolume& v = scene.volume;
        Vec3 g;
        for (int c = 0; c < 3; ++c)
            g[size_t(c)] = sample3(v.gradient.data(), v.gradX, v.gradY, v.gradZ, 4, c, p, snorm);
        return g;
    }
    Vec4 transfer(float d) const {
        const Axis a = axisOf(d, kTransferSize);
        const TransferEntry& e0 = scene.transfer.table[size_t(a.i0)];
        const TransferEntry& e1 = scene.transfer.table[size_t(a.i1)];
        return {lerp(e0.r, e1.r, a.f), lerp(e0.g, e1.g, a.f), lerp(e0.b, e1.b, a.f), lerp(e0.a, e1.a, a.f)};
    }
    Vec4 sliceTexel(float u, float v) const {
        const VrSlice& s = scene.slice;
        const Axis au = axisOf(u, s.width), av = axisOf(v, s.height);
        Vec4 out;
        float* ch[4] = {&out.r, &out.g, &out.b, &out.a};
        for (int c = 0; c < 4; ++c) {
            auto px = [&](int x, int y) {
                return unorm(s.rgba[(size_t(y) * size_t(s.width) + size_t(x)) * 4 + c]);
            };
            *ch[c] = lerp(lerp(px(au.i0, av.i0), px(au.i1, av.i0), au.f),
                          lerp(px(au.i0, av.i1), px(au.i1, av.i1), au.f), av.f);
        }
        return out;
    }
    // The (minimum, maximum) of the brick holding p; `bn` keeps the brick for skip().
    void brick(const Vec3& p, int bn[3], float& lo, float& hi) const {
        const VrVolume& v = scene.volume;
        const int counts[3] = {v.brickX, v.brickY, v.brickZ};
        for (int a = 0; a < 3; ++a)
            bn[a] = std::clamp(int(std::floor(p[size_t(a)] * float(counts[a]))), 0, counts[a] - 1);
        const uint8_t* b = v.bricks.data() + brickOffset(bn) * 2;
        lo = unorm(b[0]);
        hi = unorm(b[1]);
    }
    size_t brickOffset(const int bn[3]) const {
        const VrVolume& v = scene.volume;
        return gridIndex(size_t(bn[0]), size_t(bn[1]), size_t(bn[2]), size_t(v.brickX), size_t(v.brickY));
    }
    // The greatest and the least density a sample in brick bn can read.
    float reach(const int bn[3]) const { return unorm(scene.volume.brickReach[brickOffset(bn)]); }
    float floorOf(const int bn[3]) const { return unorm(scene.volume.brickFloor[brickOffset(bn)]); }
    // How far t moves to leave brick bn from p: to its exit, at least one step.
    float skip(const Vec3& p, const int bn[3]) const {
        const VrVolume& v = scene.volume;
        const int counts[3] = {v.brickX, v.brickY, v.brickZ};
        float exit = INFINITY;
        for (int a = 0; a < 3; ++a) {
            const float bk = float(counts[a]);
            const float ta = (float(bn[a]) / bk - p[size_t(a)]) * inv[size_t(a)];
            const float tb = (float(bn[a] + 1) / bk - p[size_t(a)]) * inv[size_t(a)];
            exit = std::min(exit, std::max(ta, tb));
        }
        return std::max(exit + 0.0001f, dt);
    }
    bool outsideRegion(const Vec3& p) const { return k.region[0] > 0 && region(p) < 0.5f; }

    // From p in brick bn, how far the ray stays in the brick by a margin of 1 % of a brick (so
    // rounding cannot carry a point it reaches into the next one); 0 or less near a face.
    float stayInBrick(const Vec3& p, const int bn[3]) const {
        const VrVolume& v = scene.volume;
        const int counts[3] = {v.brickX, v.brickY, v.brickZ};
        float stay = INFINITY;
        for (int a = 0; a < 3; ++a) {
            const float bk = float(counts[a]), margin = kCoastMargin / bk;
            const float ta = (float(bn[a]) / bk + margin - p[size_t(a)]) * inv[size_t(a)];
            const float tb = (float(bn[a] + 1) / bk - margin - p[size_t(a)]) * inv[size_t(a)];
            stay = std::min(stay, std::max(ta, tb));
        }
        return stay;
    }
    bool inBrick(const Vec3& p, const int bn[3]) const {
        int at[3];
        float lo, hi;
        brick(p, at, lo, hi);
        return at[0] == bn[0] && at[1] == bn[1] && at[2] == bn[2];
    }
    // Moves over the steps after step i that stay in brick bn, where no sample can change the
    // result, adding dt one step at a time as the march does: the steps after land where they
    // would have. A point's coordinates grow monotonically with t, so when the last point reached
    // lies in bn, every one before it does; otherwise nothing moves.
    void coast(const Vec3& p, const int bn[3], float& t, int& i) const {
        const float until = t + stayInBrick(p, bn);
        const float tFrom = t;
        const int iFrom = i;
        while (i + 1 < steps && t + dt < until) {
            t += dt;
            ++i;
        }
        if (i != iFrom && !inBrick(at(t), bn)) {
            t = tFrom;
            i = iFrom;
        }
    }

    Vec3 normal(const Vec3& p, const Vec3& fallback) const {
        const Vec3 half{k.half[0], k.half[1], k.half[2]};
        if (k.gradient > 0) {
            const Vec3 g = gradient(p);
            if (dot(g, g) > 0.000001f) return normalize({g[0] / half[0], g[1] / half[1], g[2] / half[2]});
            return fallback;
        }
        Vec3 n;
        for (int a = 0; a < 3; ++a) {
            Vec3 hi = p, lo = p;
            hi[size_t(a)] += kSliceStep;
            lo[size_t(a)] -= kSliceStep;
            n[size_t(a)] = -(density(hi) - density(lo)) / half[size_t(a)] + 0.00001f;
        }
        return normalize(n);
    }
    Vec3 shade(const Vec3& colour, const Vec3& n) const {
        const Vec3 headLight = scale(rd, -1);
        const Vec3 key = k.lightOn > 0 ? Vec3{k.lightDir[0], k.lightDir[1], k.lightDir[2]}
                                       : normalize(add(add(headLight, scale(up, 0.5f)), scale(right, 0.35f)));
        const float diffuse = 0.55f * sat(dot(n, key)) + 0.35f * sat(dot(n, headLight)) + 0.20f;
        const float specular = std::pow(sat(dot(n, normalize(add(key, headLight)))), 40.0f) * 0.22f;
        return add(scale(colour, diffuse), {specular, specular, specular});
    }

    // The face the ray leaves the unit cube through: once past it, every sample reads only that
    // face's voxels (the sampler clamps), so a result those values cannot change is final.
    int exitAxis = 0;
    bool exitUp = true;
    float exitLo = 0, exitHi = 1;
    float volumeLo = 0, volumeHi = 1; // the whole grid's range
    bool beyondExit(const Vec3& p) const {
        return exitUp ? p[size_t(exitAxis)] > 1 : p[size_t(exitAxis)] < 0;
    }

    // Runs the ray's `steps` iterations from t: `stop(p, t)` ends the march when nothing further can
    // change the result, a point outside the region moves one step, a brick that `skipBrick(lo, hi)`
    // rejects is left, a brick where `still(bn)` says no sample can change the result is coasted
    // through, and every other point goes to `sample(p, bn)` (bn its brick), which returns false to
    // end.
    template <class Stop, class Skip, class Sample, class Still>
    void march(float t, Stop stop, Skip skipBrick, Sample sample, Still still) const {
        for (int i = 0; i < steps; ++i) {
            const Vec3 p = at(t);
            if (stop(p, t)) return;
            if (outsideRegion(p)) {
                t += dt;
                continue;
            }
            float lo, hi;
            int bn[3];
            brick(p, bn, lo, hi);
            if (skipBrick(lo, hi)) {
                t += skip(p, bn);
                continue;
            }
            if (still(bn))
                coast(p, bn, t, i);
            else if (!sample(p, bn))
                return;
            t += dt;
        }
    }
    template <class Stop, class Skip, class Sample>
    void march(float t, Stop stop, Skip skipBrick, Sample sample) const {
        march(t, stop, skipBrick, sample, [](const int*) { return false; });
    }

    Vec3 mip(bool inverted) const {
        float dmax = 0;
        const float done = std::min(volumeHi, scene.transfer.flatAbove);
        march(
            t0 + dt / 2,
            [&](const Vec3& p, float) { return dmax >= done || (dmax >= exitHi && beyondExit(p)); },
            [&](float, float hi) { return hi < dmax; },
            [&](const Vec3& p, const int*) {
                dmax = std::max(dmax, density(p));
                return true;
            },
            // No sample in a brick that cannot read above the running maximum changes it.
            [&](const int* bn) { return reach(bn) <= dmax; });
        const Vec4 c = transfer(dmax);
        return inverted ? Vec3{1 - c.r, 1 - c.g, 1 - c.b} : Vec3{c.r, c.g, c.b};
    }

    Vec3 minIp(const Vec3& background) const {
        float dmin = 1;
        bool entered = false;
        const bool constantFace = exitLo == exitHi && k.region[0] == 0;
        const float done = std::max(volumeLo, scene.transfer.flatBelow);
        march(
            t0 + dt / 2,
            [&](const Vec3& p, float) {
                if (entered && dmin <= done) return true;
                if (!beyondExit(p)) return false;
                if (!entered) return exitHi < kMinIpBody;
                // Every later sample reads the same value: the first of them is the last word.
                if (constantFace) dmin = std::min(dmin, exitLo);
                return constantFace || dmin <= exitLo;
            },
            [&](float lo, float hi) { return entered ? lo > dmin : hi < kMinIpBody; },
            [&](const Vec3& p, const int*) {
                const float d = density(p);
                if (entered)
                    dmin = std::min(dmin, d);
                else
                    entered = d >= kMinIpBody;
                return true;
            },
            // Once inside, no sample in a brick that cannot read below the running minimum lowers it.
            [&](const int* bn) { return entered && floorOf(bn) >= dmin; });
        if (!entered) return background;
        const Vec4 c = transfer(dmin);
        return {c.r, c.g, c.b};
    }

    Vec3 xray() const {
        float od = 0;
        march(
            t0 + dt / 2, [&](const Vec3& p, float) { return exitHi == 0 && beyondExit(p); },
            [&](float, float hi) { return hi <= 0.001f; },
            [&](const Vec3& p, const int*) {
                od += density(p) * dt;
                return true;
            });
        const float g = 1 - std::exp(-8 * od);
        return {g, g, g};
    }

    Vec3 isosurface(const Vec3& background) const {
        bool hit = false;
        Vec3 colour = background;
        march(
            t0 + dt / 2, [&](const Vec3& p, float) { return exitHi < k.iso && beyondExit(p); },
            [&](float, float hi) { return hi < k.iso; },
            [&](const Vec3& p, const int*) {
                if (density(p) < k.iso) return true;
                const Vec4 c = transfer(k.iso);
                const Vec3 base = c.a <= 0.02f ? Vec3{0.85f, 0.82f, 0.75f} : Vec3{c.r, c.g, c.b};
                colour = shade(base, normal(p, scale(rd, -1)));
                hit = true;
                return false;
            });
        return hit ? colour : background;
    }

    Vec3 composite(const Vec3& background, float px, float py) const {
        const float j = fract(52.9829189f * fract(px * 0.06711056f + py * 0.00583715f));
        Vec3 acc{0, 0, 0};
        float alpha = 0;
        // The slice plane's crossing, composited once where the march passes it.
        float tp = -1;
        const int axis = int(k.slice[1]);
        if (k.slice[0] > 0 && std::fabs(pd[size_t(axis)]) >= 0.000001f) {
            tp = (k.slice[2] - po[size_t(axis)]) / pd[size_t(axis)];
            if (!(tp > t0 && tp < t1)) tp = -1;
        }
        auto blend = [&](const Vec3& colour, float a) {
            acc = add(acc, scale(colour, (1 - alpha) * a));
            alpha += (1 - alpha) * a;
        };
        const bool colourRegion = k.region[0] == 2.0f;
        march(
            t0 + dt * j,
            [&](const Vec3& p, float t) {
                if (tp >= 0 && t + dt / 2 >= tp) {
                    const Vec3 pc = at(tp);
                    const Vec4 s = axis == 0   ? sliceTexel(pc[0], pc[1])
                                   : axis == 1 ? sliceTexel(pc[0], pc[2])
                                               : sliceTexel(pc[1], pc[2]);
                    blend({s.r, s.g, s.b}, s.a * kSliceOpacity);
                    tp = -1;
                }
                // Outside the box the faces fade every sample to nothing, unless the region colours it.
                return !colourRegion && beyondExit(p);
            },
            [&](float lo, float hi) { return hi < k.aLo || lo > k.aHi; },
            [&](const Vec3& p, const int*) {
                Vec4 c = transfer(density(p));
                const float face =
                    std::min({std::min(p[0], 1 - p[0]), std::min(p[1], 1 - p[1]), std::min(p[2], 1 - p[2])});
                c.a *= sat(face * 144);
                if (colourRegion && region(p) >= 0.5f) c = {1.0f, 0.32f, 0.24f, std::max(c.a, 0.85f)};
                if (c.a > 0.001f) blend(shade({c.r, c.g, c.b}, normal(p, scale(rd, -1))), c.a);
                return alpha <= kOpaque;
            });
        return alpha < 0.001f ? background : acc;
    }
};

} // namespace

VrTransfer makeTransfer(const TransferTable& table) {
    VrTransfer out;
    out.table = table;
    int first = -1, last = -1;
    for (int i = 0; i < kTransferSize; ++i)
        if (table[size_t(i)].a > kVisibleOpacity) {
            if (first < 0) first = i;
            last = i;
        }
    // The colour at density d mixes entries floor(d x 256 - 0.5) and the next: from half an entry
    // past the first of a flat run on, it is that run's colour whatever the rounding.
    auto sameColour = [&](int a, int b) {
        return table[size_t(a)].r == table[size_t(b)].r && table[size_t(a)].g == table[size_t(b)].g &&
               table[size_t(a)].b == table[size_t(b)].b;
    };
    int flatFrom = kTransferSize - 1, flatTo = 0;
    while (flatFrom > 0 && sameColour(flatFrom - 1, kTransferSize - 1)) --flatFrom;
    while (flatTo + 1 < kTransferSize && sameColour(flatTo + 1, 0)) ++flatTo;
    out.flatAbove = (float(flatFrom) + 1.5f) / float(kTransferSize);
    out.flatBelow = (float(flatTo) - 0.5f) / float(kTransferSize);
    out.aLo = first < 0 ? 1.0f : float(first) / 255.0f;
    out.aHi = last < 0 ? 0.0f : float(last) / 255.0f;
    if (out.aLo > out.aHi) {
        out.aLo = 0;
        out.aHi = 1;
    }
    return out;
}

RenderConstants makeRenderConstants(const VrSettings& settings, const VrCamera& camera, const VrVolume& vol,
                                    const VrTransfer& transfer, const VrSlice& slice, int width, int height) {
    RenderConstants k{};
    auto put = [](float* dst, const Vec3& v) { std::copy(v.begin(), v.end(), dst); };
    put(k.eye, camera.eye());
    put(k.right, camera.right());
    put(k.up, camera.up);
    put(k.forward, camera.forward);
    k.tanHalfFov = kTanHalfFov;
    k.stepScale = settings.render.stepScale;
    k.aspect = float(std::max(1, width)) / float(std::max(1, height));
    k.one = 1;
    k.clipLo = 0.5f - settings.clip / 2;
    k.clipHi = 0.5f + settings.clip / 2;
    k.mode = float(int(settings.render.mode));
    k.gradient = vol.hasGradient() ? 1.0f : 0.0f;
    k.bricks[0] = float(vol.brickX);
    k.bricks[1] = float(vol.brickY);
    k.bricks[2] = float(vol.brickZ);
    k.aLo = transfer.aLo;
    k.aHi = transfer.aHi;
    k.iso = (kIsoValues[std::clamp(settings.isoIndex, 0, 2)] - kVrDensityMinHu) / kVrDensityRangeHu;
    k.lightOn = settings.light.on ? 1.0f : 0.0f;
    put(k.lightDir, lightDirection(settings.light));
    const bool sliceShown = settings.sliceOn && slice.present();
    k.slice[0] = sliceShown ? 1.0f : 0.0f;
    k.slice[1] = sliceShown ? float(slice.axis) : 0.0f;
    k.slice[2] = sliceShown ? slice.position : 0.0f;
    k.region[0] = settings.regionMode != 0 && !vol.region.empty() ? float(settings.regionMode) : 0.0f;
    std::copy(vol.half, vol.half + 3, k.half);
    return k;
}

void applyAutoRegion(VrSettings& settings, uint64_t maskCount) {
    if (settings.maskCountSeen == 0 && maskCount >= 1 && settings.regionMode == 0) settings.regionMode = 1;
    settings.maskCountSeen = maskCount;
}

Vec3 renderVrPixel(const VrScene& scene, const RenderConstants& k, int x, int y, int width, int height) {
    Ray ray{scene, k, {}, {}, {}, {}, {}, {}};
    const float u = (float(x) + 0.5f) / float(width), v = (float(y) + 0.5f) / float(height);
    const Vec3 forward{k.forward[0], k.forward[1], k.forward[2]};
    ray.right = {k.right[0], k.right[1], k.right[2]};
    ray.up = {k.up[0], k.up[1], k.up[2]};
    ray.rd = normalize(add(add(forward, scale(ray.right, (u - 0.5f) * 2 * k.tanHalfFov * k.aspect)),
                           scale(ray.up, (0.5f - v) * 2 * k.tanHalfFov)));
    const int mode = int(k.mode);
    const Vec3 background = mode == 2 || mode == 3 ? Vec3{1, 1, 1} : Vec3{0, 0, 0};
    float tNear = -INFINITY, tFar = INFINITY;
    for (size_t a = 0; a < 3; ++a) {
        ray.po[a] = k.eye[a] / (2 * k.half[a]) + 0.5f;
        ray.pd[a] = ray.rd[a] / (2 * k.half[a]);
        if (std::fabs(ray.pd[a]) < kTinyDirection) ray.pd[a] = std::copysign(kTinyDirection, ray.pd[a]);
        ray.inv[a] = 1.0f / ray.pd[a];
        const float ta = (k.clipLo - ray.po[a]) * ray.inv[a], tb = (k.clipHi - ray.po[a]) * ray.inv[a];
        tNear = std::max(tNear, std::min(ta, tb));
        tFar = std::min(tFar, std::max(ta, tb));
    }
    if (tFar <= std::max(tNear, 0.0f)) return background;
    float cubeExit = INFINITY;
    for (size_t a = 0; a < 3; ++a) {
        const float far = std::max(-ray.po[a] * ray.inv[a], (1 - ray.po[a]) * ray.inv[a]);
        if (far < cubeExit) {
            cubeExit = far;
            ray.exitAxis = int(a);
        }
    }
    ray.exitUp = ray.pd[size_t(ray.exitAxis)] > 0;
    const int face = ray.exitAxis * 2 + (ray.exitUp ? 1 : 0);
    ray.exitLo = unorm(scene.volume.faceMin[face]);
    ray.exitHi = unorm(scene.volume.faceMax[face]);
    ray.volumeLo = unorm(scene.volume.densityMin);
    ray.volumeHi = unorm(scene.volume.densityMax);
    ray.t0 = std::max(tNear, 0.0f);
    ray.t1 = tFar;
    const float span = ray.t1 - ray.t0;
    ray.steps = int(std::clamp(k.stepScale * span * 320.0f, 48.0f, 2048.0f));
    ray.dt = span / float(ray.steps);
    switch (mode) {
    case 1:
    case 2:
        return ray.mip(mode == 2);
    case 3:
        return ray.minIp(background);
    case 4:
        return ray.xray();
    case 5:
        return ray.isosurface(background);
    default:
        return ray.composite(background, float(x) + 0.5f, float(y) + 0.5f);
    }
}

void renderVrCpu(const VrScene& scene, const RenderConstants& k, int width, int height, uint32_t* out,
                 int stride, int firstRow, int endRow, unsigned threads) {
    auto byte = [](float v) { return uint32_t(std::lround(sat(v) * 255.0f)); };
    firstRow = std::clamp(firstRow, 0, height);
    endRow = std::clamp(endRow, firstRow, height);
    forEachRowParallel(
        endRow - firstRow,
        [&](int band) {
            const int y = firstRow + band;
            uint32_t* row = out + size_t(y) * size_t(stride);
            for (int x = 0; x < width; ++x) {
                const Vec3 c = renderVrPixel(scene, k, x, y, width, height);
                row[x] = 0xFF000000u | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
            }
        },
        threads);
}

} // namespace vel
