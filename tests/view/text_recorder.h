/*
 * A paint device whose engine drops every drawing call except text, storing each drawn string with
 * the point it was drawn at, so a test can read back what an overlay wrote. Painting goes through
 * the one Engine, which appends to the recorder's texts_ in drawing order; find then returns the
 * first entry whose text starts with a given prefix.
 */
#pragma once
// A paint device that records the texts drawn on it, with their positions, so that a test can read
// what an overlay wrote.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QTextItem>

#include <vector>

namespace testing_support {

struct DrawnText {
    QString text;
    QPointF at;
};

class TextRecorder : public QPaintDevice {
  public:
    TextRecorder(int width, int height) : width_(width), height_(height), engine_(*this) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<DrawnText>& texts() const { return texts_; }
    // The pointer refers into texts_ and stays valid only until more text is drawn, since a
    // push_back may reallocate the vector.
    const DrawnText* find(const QString& prefix) const {
        for (const DrawnText& t : texts_)
            if (t.text.startsWith(prefix)) return &t;
        return nullptr;
    }

  protected:
    // Metrics are fixed, not read from any screen: the given size, 96 dpi in both directions,
    // 32-bit depth and a pixel ratio of 1.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return width_;
        case PdmHeight:
            return height_;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1;
        }
    }

  private:
    class Engine : public QPaintEngine {
      public:
        explicit Engine(TextRecorder& owner) : QPaintEngine(AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {} // antialiased figures of the measurements
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            owner_.texts_.push_back({item.text(), p});
        }
        Type type() const override { return User; }

      private:
        TextRecorder& owner_;
    };

    int width_, height_;
    std::vector<DrawnText> texts_;
    // Mutable because paintEngine() is const yet must return a non-const engine pointer.
    mutable Engine engine_;
};

} // namespace testing_support
