#pragma once
// The internal resolution of frames drawn while the view moves: chosen from the time the last
// frames took so that a moving view keeps its frame rate; the full-resolution frame follows when
// the input rests.

namespace vel {

class AdaptiveResolution {
  public:
    // A frame budget of 70 ms keeps motion above 10 frames per second with room for the overlays.
    explicit AdaptiveResolution(double budgetSeconds = 0.07) : budget_(budgetSeconds) {}

    // The linear scale (0.1...1) of the next moving frame.
    double scale() const { return scale_; }
    // Render size at the current scale for a full size of width x height.
    void size(int width, int height, int& outWidth, int& outHeight) const;
    // Records a moving frame's time; the next scale aims at the budget (the cost follows the pixels).
    void frameDone(double seconds, double renderedScale);

    static constexpr double kMinScale = 0.1;

  private:
    double budget_;
    double scale_ = 0.5;
};

} // namespace vel
