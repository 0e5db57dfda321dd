#version 330 core
// Draws one image into one pane: manual bilinear interpolation of the stored values (integer loads
// only), rescale, window/level, inversions. Compiled once per image kind (KIND, defined by the
// program) so that no pixel pays for the branches of the others. Must stay in step with
// renderPaneCpu, which the tests compare against this output.
#define KIND_GREY16 0
#define KIND_GREY8 1
#define KIND_COLOUR 2
#define KIND_MASK 3

layout(std140) uniform Constants {
    float zoom; float panX; float panY; float screenAspect;
    float wc; float ww; float slope; float intercept;
    float inv; float isColor; float maxRaw; float signMask;
    float fitX; float fitY; float opsRot; float opsFlip;
    float opsInv; float texWidth; float texHeight; float uintMode;
    float maskMode; float std140Pad0; float std140Pad1; float std140Pad2;
};

uniform sampler2D image8;    // colour RGBA8 or 8-bit greyscale R8
uniform usampler2D image16;  // 16-bit greyscale, raw integers
uniform sampler2D maskSlice; // R8, 255 inside the mask

noperspective in vec2 st;
flat in vec2 texMax;
flat in vec2 level;
flat in vec2 shade;
flat in float signShift;

out vec4 fragColor;

void main() {
    if (any(lessThan(st, vec2(0.0))) || any(greaterThan(st, vec2(1.0)))) {
        fragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec2 p = st * texMax;
    vec2 p0 = floor(p);
    ivec2 hi = ivec2(texMax);
#if KIND == KIND_MASK
    float m = texelFetch(maskSlice, clamp(ivec2(p0), ivec2(0), hi), 0).r;
    fragColor = vec4(m, m, m, 1.0);
#else
    ivec2 p00 = clamp(ivec2(p0), ivec2(0), hi);
    ivec2 p11 = clamp(ivec2(p0) + 1, ivec2(0), hi);
    ivec2 p10 = ivec2(p11.x, p00.y);
    ivec2 p01 = ivec2(p00.x, p11.y);
    vec2 f = p - p0;
#if KIND == KIND_COLOUR
    vec3 a = mix(texelFetch(image8, p00, 0).rgb, texelFetch(image8, p10, 0).rgb, f.x);
    vec3 b = mix(texelFetch(image8, p01, 0).rgb, texelFetch(image8, p11, 0).rgb, f.x);
    vec3 c = mix(a, b, f.y);
    if (opsInv == 1.0) c = vec3(1.0) - c;
    fragColor = vec4(c, 1.0);
#else
    // Corners as (p00, p10, p01, p11); a signed value above the positive range wraps below zero.
#if KIND == KIND_GREY16
    vec4 q = vec4(float(texelFetch(image16, p00, 0).r), float(texelFetch(image16, p10, 0).r),
                  float(texelFetch(image16, p01, 0).r), float(texelFetch(image16, p11, 0).r));
    q -= signShift * step(32768.0, q);
#else
    vec4 q = vec4(texelFetch(image8, p00, 0).r, texelFetch(image8, p10, 0).r, texelFetch(image8, p01, 0).r,
                  texelFetch(image8, p11, 0).r) * maxRaw;
    q -= signShift * step(127.5, q);
#endif
    vec2 row = mix(q.xz, q.yw, f.x);
    float h = mix(row.x, row.y, f.y) * slope + intercept;
    float g = shade.x + shade.y * clamp((h - level.x) * level.y, 0.0, 1.0);
    fragColor = vec4(g, g, g, 1.0);
#endif
#endif
}
