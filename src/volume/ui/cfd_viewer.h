#pragma once
// The CFD package of the 3D window: opened from the "viz" slot, the B key or VELDOR_VIZ, drawn over
// every frame by the renderer (OpenGL pass or CPU path) with its legend, coloured by speed or, with
// T, by turbulence energy.

#include "volume/cfd_draw.h"
#include "volume/cfd_package.h"

#include <QPainter>
#include <QSize>

#include <filesystem>
#include <string>

namespace vel {

class VrRenderer;
class VrWindow;

inline constexpr const char* kVizEnv = "VELDOR_VIZ";

class CfdViewer {
  public:
    explicit CfdViewer(VrWindow& window) : window_(window) {}
    CfdViewer(const CfdViewer&) = delete;
    CfdViewer& operator=(const CfdViewer&) = delete;

    // Replaces the package (a failure leaves none); on success the camera moves to the package view.
    bool load(const std::filesystem::path& path, std::string& error);
    // The open dialog, then load; a failure is shown as "viz-пакет: " and the loader's text.
    void open();
    // T: speed and turbulence colours, when the package has both.
    void toggleColouring();
    // The geometry pass: hands the buffers to a renderer made since, draws the legend.
    void drawOver(QPainter& painter, QSize area);

    const CfdPackage& package() const { return package_; }
    bool turbulence() const { return turbulence_; }

  private:
    void attach();
    void warn(const std::string& error);

    VrWindow& window_;
    CfdPackage package_;
    CfdDrawData data_;
    bool turbulence_ = false;
    VrRenderer* attached_ = nullptr; // the renderer holding the current buffers
};

// Gives the window its CFD slot, keys and geometry pass; the viewer lives as long as the window.
// The first frame drawn in the process loads the package VELDOR_VIZ names, once.
void attachCfdViewer(VrWindow& window);

} // namespace vel
