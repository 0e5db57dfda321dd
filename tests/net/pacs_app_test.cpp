// The PACS feature in the real main window: the self-test's PACS steps against Orthanc put the
// downloaded study into the viewer.

#include "main_window_fixture.h"
#include "net_test_util.h"
#include "pacs_servers.h"

#include "app/app_state.h"
#include "app/features/pacs.h"
#include "net/ui/pacs_dialog.h"

#include <gtest/gtest.h>

using namespace vel;
using namespace nettest;

// Runs the PACS self-test against a live Orthanc through a real MainWindow and checks that the
// downloaded study reaches the viewer. LOCALAPPDATA and VELDOR_PACS_DIR point at fresh temporary
// directories for the test's lifetime. The step callback records every step name and collects
// failures with their detail. Once the dialog workers are joined, the test expects no failures, a
// final step of "pacs: study shown", exactly one series in the viewer, and no pacs.ini under the
// temporary home.
TEST(PacsFeature, SelfTestStepsOpenTheDownloadedStudyInTheViewer) {
    if (const std::string why = testing_support::windowTestUnavailable(); !why.empty()) GTEST_SKIP() << why;
    const auto server = startOrthanc();
    ASSERT_TRUE(server);
    ASSERT_TRUE(
        loadFiles(*server, {testing_support::testData() / "pydicom" / "test_files" / "CT_small.dcm"}));
    TempDir home, received;
    ScopedEnv local("LOCALAPPDATA", home.path().c_str());
    ScopedEnv pacsDir("VELDOR_PACS_DIR", received.path().c_str());
    testing_support::qtApp();
    AppState state;
    MainWindow window(state, false);
    window.show();
    std::vector<std::string> steps, failed;
    runPacsFeatureSelfTest(window, "127.0.0.1:" + std::to_string(server->port) + ":ORTHANC", home.path(),
                           [&](const std::string& name, bool ok, const std::string& detail) {
                               steps.push_back(name);
                               if (!ok) failed.push_back(name + ": " + detail);
                           });
    // Joining the dialog's worker threads first means the checks below read state only after every
    // background operation has returned.
    pacsdlg::joinWorkers();
    EXPECT_TRUE(failed.empty()) << failed.front();
    EXPECT_EQ(steps.back(), "pacs: study shown");
    ASSERT_EQ(state.viewer.series.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(home.path() / "VELDOR" / "pacs.ini"))
        << "the user's settings were written";
}
