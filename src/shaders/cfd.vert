#version 330 core
// CFD package geometry in the 3D window's camera: the same perspective as the ray caster.
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
uniform vec3 eye;
uniform vec3 right;
uniform vec3 up;
uniform vec3 forward;
uniform float aspect;
uniform float tanHalfFov;
out vec4 vColour;
void main() {
    vec3 rel = position - eye;
    float z = max(0.05, dot(rel, forward));
    gl_Position = vec4(dot(rel, right) / (z * tanHalfFov * aspect), dot(rel, up) / (z * tanHalfFov), 0.5, 1.0);
    vColour = colour;
}
