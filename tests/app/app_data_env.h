#pragma once
// Points the app-data folder ($LOCALAPPDATA/VELDOR) at a fresh temporary folder for one test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace testing_support {

class TempAppData {
  public:
    TempAppData() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                (std::string("veldor-appdata-") + info->test_suite_name() + "-" + info->name() + "-" +
                 std::to_string(getpid())); // builds of other checkouts run the same tests
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "VELDOR");
        setenv("LOCALAPPDATA", root_.c_str(), 1);
    }
    ~TempAppData() { std::filesystem::remove_all(root_); }
    std::filesystem::path dir() const { return root_ / "VELDOR"; }

  private:
    std::filesystem::path root_;
};

} // namespace testing_support
