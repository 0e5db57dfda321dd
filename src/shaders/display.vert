#version 330 core
// One triangle covering the pane's viewport. Every step from the pane position to the image
// coordinate (pane transform, fit, rotation, flips) is affine, so it is computed here per corner and
// interpolated instead of per pixel.
layout(location = 0) in vec2 position;

layout(std140) uniform Constants {
    float zoom; float panX; float panY; float screenAspect;
    float wc; float ww; float slope; float intercept;
    float inv; float isColor; float maxRaw; float signMask;
    float fitX; float fitY; float opsRot; float opsFlip;
    float opsInv; float texWidth; float texHeight; float uintMode;
    float maskMode; float std140Pad0; float std140Pad1; float std140Pad2;
};

noperspective out vec2 st; // image coordinate, 0..1 inside the image
flat out vec2 texMax;      // last texel column and row
flat out vec2 level;       // window: lower edge and 1 / width
flat out vec2 shade;       // grey = shade.x + shade.y * window fraction (both inversions folded in)
flat out float signShift;  // 65536 or 256 for signed images, else 0

void main() {
    float u = (position.x + 1.0) * 0.5;
    float v = 1.0 - (position.y + 1.0) * 0.5;
    float cx = (u - 0.5) * screenAspect / zoom + panX;
    float cy = (v - 0.5) / zoom + panY;
    float s = cx / (fitX * screenAspect) + 0.5;
    float t = cy / fitY + 0.5;
    for (int r = 0; r < int(opsRot); ++r) {
        float s0 = s;
        s = t;
        t = 1.0 - s0;
    }
    int flip = int(opsFlip);
    if (flip == 2 || flip == 3) t = 1.0 - t;
    if (flip == 1 || flip == 3) s = 1.0 - s;
    st = vec2(s, t);
    texMax = vec2(texWidth - 1.0, texHeight - 1.0);
    level = vec2(wc - ww / 2.0, 1.0 / ww);
    bool flipGrey = (inv == 1.0) != (opsInv == 1.0);
    shade = flipGrey ? vec2(1.0, -1.0) : vec2(0.0, 1.0);
    signShift = signMask == 1.0 ? (uintMode == 1.0 ? 65536.0 : 256.0) : 0.0;
    gl_Position = vec4(position, 0.0, 1.0);
}
