#version 330 core
// Volume ray casting, one ray per pixel: composite with gradient shading, MIP, inverted MIP, MinIP,
// X-ray and a shaded isosurface, with empty-space skipping over 16^3 bricks. The CPU twin in
// src/volume/vr_render.cpp follows it step by step; keep the two alike.
// One program per MODE, REGION (0 off, 1 only the region, 2 in colour), SLICE and GRADIENT (defined
// after the version line): a software rasteriser runs every branch of a loop body for all pixels of
// a block, so code a frame does not need must not be in the loop at all.

layout(std140) uniform Constants {
    vec4 eye;
    vec4 right;
    vec4 up;
    vec4 forward;
    vec4 camera;    // tan(half field of view), step scale, aspect, 1
    vec4 clipMode;  // clip low, clip high, mode, gradient grid present
    vec4 brickCount;
    vec4 opacity;   // aLo, aHi, iso density, light on
    vec4 lightDir;
    vec4 slicePlane; // on, axis, position
    vec4 regionMode;
    vec4 halfSize;
};

uniform sampler3D densityTex;
uniform sampler3D regionTex;
uniform sampler3D brickTex;
uniform sampler3D gradientTex;
uniform sampler2D transferTex;
uniform sampler2D sliceTex;
uniform vec2 targetSize;
uniform vec2 faceRange[6]; // least and greatest density on each face: -x, +x, -y, +y, -z, +z
// A MinIP ray whose minimum is at or below x, a MIP ray whose maximum is at or above y, is done:
// the grid holds nothing beyond it, or the transfer table's colour no longer changes.
uniform vec2 doneRange;

out vec4 colour;

const float kTinyDirection = 1e-12;
// How far from a brick's faces, in bricks, a coast through it stops.
const float kCoastMargin = 0.01;

vec3 rd;
vec3 po;
vec3 pd;
vec3 invPd;
float t0;
float t1;
float dt;
int steps;
// The face the ray leaves the unit cube through: once past it, every sample reads only that face's
// voxels (the sampler clamps), so a result those values cannot change is final.
int exitAxis;
bool exitUp;
vec2 exitRange;
bool beyondExit(vec3 p) { return exitUp ? p[exitAxis] > 1.0 : p[exitAxis] < 0.0; }

float density(vec3 p) { return texture(densityTex, p).r; }
float regionAt(vec3 p) { return texture(regionTex, p).r; }
vec4 transfer(float d) { return texture(transferTex, vec2(d, 0.5)); }
#if REGION > 0
bool outsideRegion(vec3 p) { return regionAt(p) < 0.5; }
#else
bool outsideRegion(vec3 p) { return false; }
#endif

// The (minimum, maximum, reach, floor) of the brick holding p; the reach and the floor are the
// greatest and the least density a sample in the brick can read.
vec3 brickIndex;
vec3 brickOf(vec3 p) {
    vec3 bk = brickCount.xyz;
    return clamp(floor(p * bk), vec3(0.0), bk - 1.0);
}
vec4 brickWithReach(vec3 p) {
    brickIndex = brickOf(p);
    return texelFetch(brickTex, ivec3(brickIndex), 0);
}
vec2 brick(vec3 p) { return brickWithReach(p).rg; }
// How far the ray moves to leave the brick brick() last looked at (at least one step).
float skipBy(vec3 p) {
    vec3 bk = brickCount.xyz;
    vec3 ta = (brickIndex / bk - p) * invPd;
    vec3 tb = ((brickIndex + 1.0) / bk - p) * invPd;
    vec3 far = max(ta, tb);
    return max(min(far.x, min(far.y, far.z)) + 0.0001, dt);
}

// Moves t and i over the steps after this one that stay in the brick brick() last looked at, where
// no sample can change the result, adding dt one step at a time as the march does: the steps after
// land where they would have. The margin keeps rounding from carrying a point into the next brick;
// coordinates grow monotonically with t, so when the last point reached lies in the brick, every
// one before it does, and otherwise nothing moves.
void coast(vec3 p, inout float t, inout int i) {
    vec3 bk = brickCount.xyz;
    vec3 margin = vec3(kCoastMargin) / bk;
    vec3 ta = (brickIndex / bk + margin - p) * invPd;
    vec3 tb = ((brickIndex + 1.0) / bk - margin - p) * invPd;
    vec3 far = max(ta, tb);
    float until = t + min(far.x, min(far.y, far.z));
    float tFrom = t;
    int iFrom = i;
    while (i + 1 < steps && t + dt < until) {
        t += dt;
        ++i;
    }
    if (i != iFrom && brickOf(po + pd * t) != brickIndex) {
        t = tFrom;
        i = iFrom;
    }
}

vec3 normalAt(vec3 p, vec3 fallback) {
#if GRADIENT
    vec3 g = texture(gradientTex, p).xyz;
    if (dot(g, g) > 0.000001) return normalize(g / halfSize.xyz);
    return fallback;
#else
    const float h = 1.0 / 192.0;
    vec3 n = vec3(density(p + vec3(h, 0.0, 0.0)) - density(p - vec3(h, 0.0, 0.0)),
                  density(p + vec3(0.0, h, 0.0)) - density(p - vec3(0.0, h, 0.0)),
                  density(p + vec3(0.0, 0.0, h)) - density(p - vec3(0.0, 0.0, h)));
    return normalize(-n / halfSize.xyz + 0.00001);
#endif
}

vec3 shade(vec3 c, vec3 n) {
    vec3 headLight = -rd;
    vec3 key = opacity.w > 0.0 ? lightDir.xyz : normalize(headLight + 0.5 * up.xyz + 0.35 * right.xyz);
    float diffuse = 0.55 * clamp(dot(n, key), 0.0, 1.0) + 0.35 * clamp(dot(n, headLight), 0.0, 1.0) + 0.20;
    float specular = pow(clamp(dot(n, normalize(key + headLight)), 0.0, 1.0), 40.0) * 0.22;
    return c * diffuse + vec3(specular);
}

vec3 mip(bool inverted) {
    float dmax = 0.0;
    float t = t0 + dt / 2.0;
    for (int i = 0; i < steps; ++i) {
        vec3 p = po + pd * t;
        if (dmax >= doneRange.y || (dmax >= exitRange.y && beyondExit(p))) break;
        if (outsideRegion(p)) { t += dt; continue; }
        vec4 mm = brickWithReach(p);
        if (mm.y < dmax) { t += skipBy(p); continue; }
        // No sample in a brick that cannot read above the running maximum changes it.
        if (mm.z > dmax) dmax = max(dmax, density(p));
        else coast(p, t, i);
        t += dt;
    }
    vec3 c = transfer(dmax).rgb;
    return inverted ? 1.0 - c : c;
}

vec3 minIp(vec3 background) {
    float dmin = 1.0;
    float t = t0 + dt / 2.0;
    bool entered = false;
    bool constantFace = exitRange.x == exitRange.y && REGION == 0;
    for (int i = 0; i < steps; ++i) {
        vec3 p = po + pd * t;
        if (entered && dmin <= doneRange.x) break;
        if (beyondExit(p)) {
            if (!entered && exitRange.y < 0.2) break;
            // Every later sample reads the same value: the first of them is the last word.
            if (entered && constantFace) {
                dmin = min(dmin, exitRange.x);
                break;
            }
            if (entered && dmin <= exitRange.x) break;
        }
        if (outsideRegion(p)) { t += dt; continue; }
        vec4 mm = brickWithReach(p);
        if (entered ? mm.x > dmin : mm.y < 0.2) { t += skipBy(p); continue; }
        // Once inside, no sample in a brick that cannot read below the running minimum lowers it.
        if (entered && mm.w >= dmin) {
            coast(p, t, i);
        } else {
            float d = density(p);
            if (entered) dmin = min(dmin, d);
            else entered = d >= 0.2;
        }
        t += dt;
    }
    return entered ? transfer(dmin).rgb : background;
}

vec3 xray() {
    float od = 0.0;
    float t = t0 + dt / 2.0;
    for (int i = 0; i < steps; ++i) {
        vec3 p = po + pd * t;
        if (exitRange.y == 0.0 && beyondExit(p)) break;
        if (outsideRegion(p)) { t += dt; continue; }
        vec2 mm = brick(p);
        if (mm.y <= 0.001) { t += skipBy(p); continue; }
        od += density(p) * dt;
        t += dt;
    }
    return vec3(1.0 - exp(-8.0 * od));
}

vec3 isosurface(vec3 background) {
    float iso = opacity.z;
    float t = t0 + dt / 2.0;
    for (int i = 0; i < steps; ++i) {
        vec3 p = po + pd * t;
        if (exitRange.y < iso && beyondExit(p)) break;
        if (outsideRegion(p)) { t += dt; continue; }
        vec2 mm = brick(p);
        if (mm.y < iso) { t += skipBy(p); continue; }
        if (density(p) >= iso) {
            vec4 c = transfer(iso);
            vec3 base = c.a <= 0.02 ? vec3(0.85, 0.82, 0.75) : c.rgb;
            return shade(base, normalAt(p, -rd));
        }
        t += dt;
    }
    return background;
}

vec4 sliceTexel(vec3 pc, int axis) {
    vec2 st = axis == 0 ? pc.xy : (axis == 1 ? pc.xz : pc.yz);
    return texture(sliceTex, st);
}

vec3 composite(vec3 background, vec2 pixel) {
    float j = fract(52.9829189 * fract(pixel.x * 0.06711056 + pixel.y * 0.00583715));
    float t = t0 + dt * j;
    vec3 acc = vec3(0.0);
    float alpha = 0.0;
#if SLICE
    float tp = -1.0;
    int axis = int(slicePlane.y);
    if (abs(pd[axis]) >= 0.000001) {
        tp = (slicePlane.z - po[axis]) / pd[axis];
        if (!(tp > t0 && tp < t1)) tp = -1.0;
    }
#endif
    // The inner loop marches to the next sample that shows; shading runs only for those.
    int i = 0;
    while (i < steps) {
        vec3 p;
        vec4 c = vec4(0.0);
        for (; i < steps; ++i) {
            p = po + pd * t;
#if SLICE
            if (tp >= 0.0 && t + dt / 2.0 >= tp) {
                vec4 s = sliceTexel(po + pd * tp, axis);
                float a = s.a * 0.85;
                acc += s.rgb * ((1.0 - alpha) * a);
                alpha += (1.0 - alpha) * a;
                tp = -1.0;
            }
#endif
#if REGION != 2
            // Outside the box the faces fade every sample to nothing.
            if (beyondExit(p)) {
                i = steps;
                break;
            }
#endif
            if (outsideRegion(p)) { t += dt; continue; }
            vec2 mm = brick(p);
            if (mm.y < opacity.x || mm.x > opacity.y) { t += skipBy(p); continue; }
            c = transfer(density(p));
            vec3 edge = min(p, 1.0 - p);
            c.a *= clamp(min(edge.x, min(edge.y, edge.z)) * 144.0, 0.0, 1.0);
#if REGION == 2
            if (regionAt(p) >= 0.5) c = vec4(1.0, 0.32, 0.24, max(c.a, 0.85));
#endif
            if (c.a > 0.001 || alpha > 0.985) break;
            t += dt;
        }
        if (i >= steps) break;
        if (c.a > 0.001) {
            vec3 shaded = shade(c.rgb, normalAt(p, -rd));
            acc += shaded * ((1.0 - alpha) * c.a);
            alpha += (1.0 - alpha) * c.a;
        }
        if (alpha > 0.985) break;
        t += dt;
        ++i;
    }
    return alpha < 0.001 ? background : acc;
}

void main() {
    vec2 pixel = vec2(gl_FragCoord.x, targetSize.y - gl_FragCoord.y); // top-down, pixel centre
    vec2 uv = pixel / targetSize;
    float tanHalf = camera.x;
    rd = normalize(forward.xyz + right.xyz * ((uv.x - 0.5) * 2.0 * tanHalf * camera.z) +
                   up.xyz * ((0.5 - uv.y) * 2.0 * tanHalf));
    vec3 background = (MODE == 2 || MODE == 3) ? vec3(1.0) : vec3(0.0);
    po = eye.xyz / (2.0 * halfSize.xyz) + 0.5;
    pd = rd / (2.0 * halfSize.xyz);
    for (int a = 0; a < 3; ++a)
        if (abs(pd[a]) < kTinyDirection) pd[a] = pd[a] < 0.0 ? -kTinyDirection : kTinyDirection;
    invPd = 1.0 / pd;
    vec3 ta = (vec3(clipMode.x) - po) * invPd;
    vec3 tb = (vec3(clipMode.y) - po) * invPd;
    vec3 nearT = min(ta, tb);
    vec3 farT = max(ta, tb);
    float tNear = max(nearT.x, max(nearT.y, nearT.z));
    float tFar = min(farT.x, min(farT.y, farT.z));
    if (tFar <= max(tNear, 0.0)) {
        colour = vec4(background, 1.0);
        return;
    }
    vec3 cubeFar = max(-po * invPd, (1.0 - po) * invPd);
    exitAxis = cubeFar.x <= cubeFar.y ? (cubeFar.x <= cubeFar.z ? 0 : 2) : (cubeFar.y <= cubeFar.z ? 1 : 2);
    exitUp = pd[exitAxis] > 0.0;
    exitRange = faceRange[exitAxis * 2 + (exitUp ? 1 : 0)];
    t0 = max(tNear, 0.0);
    t1 = tFar;
    float span = t1 - t0;
    steps = int(clamp(camera.y * span * 320.0, 48.0, 2048.0));
    dt = span / float(steps);
#if MODE == 1 || MODE == 2
    vec3 c = mip(MODE == 2);
#elif MODE == 3
    vec3 c = minIp(background);
#elif MODE == 4
    vec3 c = xray();
#elif MODE == 5
    vec3 c = isosurface(background);
#else
    vec3 c = composite(background, pixel);
#endif
    colour = vec4(clamp(c, 0.0, 1.0), 1.0);
}
