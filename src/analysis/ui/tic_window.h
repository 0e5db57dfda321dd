#pragma once
// The time-intensity curve window (680 × 400): the line chart of the curve, and buttons that copy
// the values (tab-separated) and save them as a CSV file.

#include "analysis/ui/fx_window.h"

#include <functional>
#include <vector>

namespace vel {

class TicWindow : public FxWindow {
    Q_OBJECT
  public:
    // times: seconds from the first image when known (same length as values), else empty.
    TicWindow(QWidget* owner, std::vector<float> values, std::vector<double> times);

    QRect plotBox() const { return QRect(QPoint(52, 70), QPoint(width() - 52, height() - 56)); }
    QRect copyButton() const { return {16, height() - 40, 110, 26}; }
    QRect csvButton() const { return {134, height() - 40, 130, 26}; }
    // Point i of the chart in client coordinates.
    QPoint pointOf(size_t i) const;

    // The values as the clipboard receives them.
    QString tableText() const;
    // Writes the CSV file completely or not at all.
    bool saveCsv(const QString& path) const;
    // Asks for the CSV file's path; a file dialog unless replaced (tests).
    void setPathChooser(std::function<QString()> chooser) { choosePath_ = std::move(chooser); }
    // The last failure text shown in the window, empty when none.
    QString message() const { return message_; }

  protected:
    void paintBody(QPainter& p) override;
    void pressAt(QPoint at) override;

  private:
    void paintChart(QPainter& p, const QRect& box);
    void paintButton(QPainter& p, const QRect& r, const QString& label);
    void saveByChoice();

    std::vector<float> values_;
    std::vector<double> times_;
    float lo_ = 0, range_ = 1;
    std::function<QString()> choosePath_;
    QString message_;
};

} // namespace vel
