#pragma once
// The viewport window ("veldor_vp"): draws the panes with OpenGL 3.3 (or with the CPU reference
// when no such context exists) and the overlays over them, and hands its input to its owner.

#include "view/shell_style.h"
#include "view/viewer.h"

#include <QImage>

#include <memory>
#include <string>

class QWidget;
class QMouseEvent;
class QWheelEvent;
class QKeyEvent;
class QDropEvent;
class QDragEnterEvent;

namespace vel {

// What the viewport does with its input: the owner interprets it.
class ViewportInput {
  public:
    virtual ~ViewportInput() = default;
    virtual void viewportPress(QMouseEvent& e) = 0;
    virtual void viewportMove(QMouseEvent& e) = 0;
    virtual void viewportRelease(QMouseEvent& e) = 0;
    virtual void viewportDoubleClick(QMouseEvent& e) = 0;
    virtual void viewportWheel(QWheelEvent& e) = 0;
    virtual void viewportKey(QKeyEvent& e) = 0;
    virtual void viewportLeave() = 0;
    virtual void viewportDragEnter(QDragEnterEvent& e) = 0;
    virtual void viewportDrop(QDropEvent& e) = 0;
};

class Viewport {
  public:
    virtual ~Viewport() = default;
    virtual QWidget* widget() = 0;
    virtual bool usesGl() const = 0;
    // Textures follow the list by series id: none kept for a series that left the list. An image's
    // texture is made when it is first drawn, and the least recently drawn go beyond a budget.
    virtual void syncResources(const SeriesList& list) = 0;
    // The drawn viewport, overlays included.
    virtual QImage grabImage() = 0;
};

// Whether an OpenGL 3.3 core context with the display shaders can be had; `error` says why not.
bool probeOpenGl(std::string& error);

// The viewport widget: OpenGL when `useGl`, else the CPU path.
std::unique_ptr<Viewport> makeViewport(bool useGl, const Viewer& viewer, const ShellStyle& style,
                                       ViewportInput& input, QWidget* parent);

} // namespace vel
