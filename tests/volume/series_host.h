#pragma once
// A volume session over a list of series and no main window, for the volume windows' own tests and
// benchmarks: the volume is built on the series `volumeSeries` names, the active slice is whatever
// the test sets, dropped paths and mask changes are recorded.

#include "volume/ui/volume_host.h"

#include <filesystem>
#include <vector>

namespace volume_test {

class SeriesHost final : public vel::VolumeHost {
  public:
    SeriesHost(vel::WindowPrompts& prompts, vel::SeriesList list = {})
        : prompts_(prompts), series(std::move(list)) {}

    vel::VolumeState state;
    vel::SeriesList series;
    size_t volumeSeries = 0;
    float windowCenter = 40, windowWidth = 400;
    vel::SliceRequest slice;
    std::vector<std::filesystem::path> opened;
    int maskChanges = 0;

    vel::VolumeState& volumeState() override { return state; }
    const vel::SeriesList& seriesList() const override { return series; }
    const vel::Series* sourceSeries() const override { return vel::seriesOfVolume(series, state.volume); }
    bool prepareVolume(QWidget* owner) override {
        if (volumeSeries >= series.size()) return false;
        return vel::prepareVolumeFor(state, prompts_, owner, series[volumeSeries], windowCenter, windowWidth);
    }
    vel::SliceRequest activeSlice() const override { return slice; }
    void openPaths(const std::vector<std::filesystem::path>& paths) override {
        opened.insert(opened.end(), paths.begin(), paths.end());
    }
    void maskChanged() override { ++maskChanges; }
    vel::WindowPrompts& prompts() override { return prompts_; }

  private:
    vel::WindowPrompts& prompts_;
};

} // namespace volume_test
