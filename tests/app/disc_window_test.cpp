// Open CD-ROM and the CD/DVD button on the real main window, with folders laid out as discs: the
// scan runs on its thread, the status line counts, and the study on the disc is loaded; a missing
// drive and an empty disc are told in a message box.

#include "app/commands.h"
#include "app/features/disc.h"
#include "app/main_window.h"
#include "load/log.h"
#include "load/text_table.h"

#include "app_data_env.h"
#include "main_window_fixture.h"
#include "temp_dir.h"
#include "window_watch.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

namespace fs = std::filesystem;

class DiscWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (std::getenv("DISPLAY")) testing_support::qtApp();
    }
    void SetUp() override {
        if (const std::string why = testing_support::windowTestUnavailable(); !why.empty())
            GTEST_SKIP() << why;
        vel::selectLanguage(1);
        window_ = std::make_unique<vel::MainWindow>(state_, false);
        window_->show();
        watch_.setKeep(window_.get());
    }
    void TearDown() override {
        window_.reset();
        vel::discVolumeLister() = vel::listMountedVolumes;
        vel::selectLanguage(0);
    }

    // Runs the command, then lets the scan and the load finish (at most 20 s).
    void openDisc(int id, const fs::path& root, vel::DriveType type = vel::DriveType::Optical) {
        vel::discVolumeLister() = [root, type] { return std::vector<vel::MountedVolume>{{root, type}}; };
        vel::runCommand(window_->dispatcher(), id);
        statusAtStart_ = status();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && (state_.viewer.series.empty() || vel::loadProgress().running()) &&
               opened_.empty()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            for (std::string& o : watch_.take()) opened_.push_back(std::move(o));
        }
    }
    std::string status() const { return window_->statusState().message.toStdString(); }

    vel::AppState state_;
    testing_support::TempAppData appData_;
    testing_support::WindowWatch watch_;
    std::unique_ptr<vel::MainWindow> window_;
    std::string statusAtStart_;
    std::vector<std::string> opened_;
};

TEST_F(DiscWindowTest, StudyOnADiscWithADicomFolderIsLoaded) {
    testing_support::TempDir disc("veldor-disc");
    fs::create_directories(disc.path() / "DICOM" / "ST000001");
    for (const auto& entry : fs::directory_iterator(testing_support::daikonSeries()))
        fs::copy_file(entry.path(), disc.path() / "DICOM" / "ST000001" / entry.path().filename());
    openDisc(vel::cmd::kOpenCd, disc.path());
    EXPECT_EQ(statusAtStart_, vel::lookupText("cdReading"));
    EXPECT_TRUE(opened_.empty()) << opened_.front();
    ASSERT_FALSE(state_.viewer.series.empty());
    EXPECT_EQ(state_.viewer.series[0].images.size(), 20u);
    EXPECT_EQ(state_.viewer.view.paneSeries[0], 0);
    EXPECT_FALSE(window_->statusState().busy);
}

// The CD/DVD button runs the same scan: a disc without a DICOM folder is walked from its root.
TEST_F(DiscWindowTest, ButtonScansAWholeDiscWithoutADicomFolder) {
    testing_support::TempDir disc("veldor-disc");
    fs::create_directories(disc.path() / "a" / "b");
    for (const auto& entry : fs::directory_iterator(testing_support::daikonSeries()))
        fs::copy_file(entry.path(), disc.path() / "a" / "b" / entry.path().filename());
    openDisc(vel::cmd::kDisc, disc.path());
    ASSERT_FALSE(state_.viewer.series.empty());
    EXPECT_EQ(state_.viewer.series[0].images.size(), 20u);
}

TEST_F(DiscWindowTest, EmptyDiscAndNoDriveAreTold) {
    testing_support::TempDir disc("veldor-disc");
    fs::create_directories(disc.path() / "DICOM");
    openDisc(vel::cmd::kOpenCd, disc.path());
    ASSERT_EQ(opened_.size(), 1u);
    const std::string caption = std::string("message: ") + vel::lookupText("openCd") + ": ";
    EXPECT_EQ(opened_[0], caption + vel::lookupText("noDicomCd") + "\n\n" + vel::logPath().string());
    EXPECT_EQ(status(), vel::lookupText("noDicomCd"));
    EXPECT_TRUE(state_.viewer.series.empty());

    opened_.clear();
    vel::discVolumeLister() = [] { return std::vector<vel::MountedVolume>{}; };
    vel::runCommand(window_->dispatcher(), vel::cmd::kDisc);
    opened_ = watch_.take();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], caption + vel::lookupText("noCdDrive") + "\n\n" + vel::logPath().string());
}

} // namespace
