#version 330 core
// Draws one image into one pane: inverse pane transform, manual bilinear interpolation of the
// stored values (integer loads only), rescale, window/level, inversions. Must stay in step with
// renderPaneCpu, which the tests compare against this output.

layout(std140) uniform Constants {
    float zoom; float panX; float panY; float screenAspect;
    float wc; float ww; float slope; float intercept;
    float inv; float isColor; float maxRaw; float signMask;
    float fitX; float fitY; float opsRot; float opsFlip;
    float opsInv; float pad1; float pad2; float uintMode;
    float maskMode; float pad4; float pad5; float pad6;
};

uniform sampler2D image8;    // colour RGBA8 or 8-bit greyscale R8
uniform usampler2D image16;  // 16-bit greyscale, raw integers
uniform sampler2D maskSlice; // R8, 255 inside the mask
uniform vec4 paneRect;       // x, y (GL window coordinates of the bottom-left corner), width, height

out vec4 fragColor;

float raw16(ivec2 p) {
    float v = float(texelFetch(image16, p, 0).r);
    return (signMask == 1.0 && v > 32767.0) ? v - 65536.0 : v;
}

float raw8(ivec2 p) {
    float v = texelFetch(image8, p, 0).r * maxRaw;
    return (signMask == 1.0 && v > 127.5) ? v - 256.0 : v;
}

void main() {
    float u = (gl_FragCoord.x - paneRect.x) / paneRect.z;
    float v = 1.0 - (gl_FragCoord.y - paneRect.y) / paneRect.w;
    float cx = (u - 0.5) * screenAspect / zoom + panX;
    float cy = (v - 0.5) / zoom + panY;
    float boxX = fitX * screenAspect;
    if (abs(cx) > 0.5 * boxX || abs(cy) > 0.5 * fitY) {
        fragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    float s = cx / boxX + 0.5;
    float t = cy / fitY + 0.5;
    for (int r = 0; r < int(opsRot); ++r) {
        float s0 = s;
        s = t;
        t = 1.0 - s0;
    }
    int flip = int(opsFlip);
    if (flip == 2 || flip == 3) t = 1.0 - t;
    if (flip == 1 || flip == 3) s = 1.0 - s;

    float x = s * (pad1 - 1.0);
    float y = t * (pad2 - 1.0);
    ivec2 hi = ivec2(int(pad1) - 1, int(pad2) - 1);
    if (maskMode == 1.0) {
        float m = texelFetch(maskSlice, clamp(ivec2(floor(x), floor(y)), ivec2(0), hi), 0).r;
        fragColor = vec4(m, m, m, 1.0);
        return;
    }
    float fx0 = floor(x);
    float fy0 = floor(y);
    ivec2 p00 = clamp(ivec2(int(fx0), int(fy0)), ivec2(0), hi);
    ivec2 p11 = clamp(ivec2(int(fx0) + 1, int(fy0) + 1), ivec2(0), hi);
    ivec2 p10 = ivec2(p11.x, p00.y);
    ivec2 p01 = ivec2(p00.x, p11.y);
    float fx = x - fx0;
    float fy = y - fy0;

    if (isColor == 1.0) {
        vec3 a = mix(texelFetch(image8, p00, 0).rgb, texelFetch(image8, p10, 0).rgb, fx);
        vec3 b = mix(texelFetch(image8, p01, 0).rgb, texelFetch(image8, p11, 0).rgb, fx);
        vec3 c = mix(a, b, fy);
        if (opsInv == 1.0) c = vec3(1.0) - c;
        fragColor = vec4(c, 1.0);
        return;
    }
    float h;
    if (uintMode == 1.0) {
        h = mix(mix(raw16(p00), raw16(p10), fx), mix(raw16(p01), raw16(p11), fx), fy);
    } else {
        h = mix(mix(raw8(p00), raw8(p10), fx), mix(raw8(p01), raw8(p11), fx), fy);
    }
    h = h * slope + intercept;
    float f = clamp((h - (wc - ww / 2.0)) / ww, 0.0, 1.0);
    float g = inv == 1.0 ? 1.0 - f : f;
    if (opsInv == 1.0) g = 1.0 - g;
    fragColor = vec4(g, g, g, 1.0);
}
