// Case order and smart fill against order_service.py on 127.0.0.1: what the services receive (the
// multipart layout, the key, case.zip's entries and meta.json), their answers, the polling, the time
// limit by an injected clock, the settings file, and temporary files gone on every path.

#include "order_service.h"
#include "shell_output.h"
#include "test_data.h"

#include "load/text_table.h"
#include "load/zip_archive.h"
#include "net/case_upload.h"
#include "net/case_zip.h"
#include "net/order_settings.h"
#include "net/order_workers.h"
#include "volume/mask_nifti.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using ordertest::kKey;

// Reads the whole file as bytes; a missing file gives an empty string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string text(const char* key) { return vel::lookupText(key); }

// One service, one order.ini pointing at /submit and one loaded case are shared by all tests; each
// test cleans up its own zip and received files.
class Order : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        world_ = std::make_unique<ordertest::OrderWorld>();
        ASSERT_GT(world_->service.port(), 0);
        ASSERT_TRUE(vel::writeOrderSettings(false, world_->service.url("/submit"), "", kKey));
        std::string message;
        ASSERT_TRUE(ordertest::loadCase(series_, volume_, mask_, message)) << message;
    }
    static void TearDownTestSuite() { world_.reset(); }

    static std::vector<std::string> leftovers() { return world_->leftovers(); }
    static fs::path lastReport(const char* ext) { return world_->lastReport(ext); }

    // The binary's path is single-quoted for the shell, and stderr is dropped so that only stdout
    // is returned.
    static std::string runCli(const std::string& args, int& status) {
        const std::string command =
            "'" + (testing_support::binDir() / "veldor-cli").string() + "' " + args + " 2>/dev/null";
        const testing_support::ShellRun r = testing_support::runShell(command);
        status = r.status;
        return r.out;
    }

    // The same largest series that loadCase built the volume from.
    static const vel::Series& caseSeries() { return series_[size_t(vel::largestSeries(series_))]; }

    // Each file path is single-quoted after a space, ready to append to a CLI command line.
    static std::string seriesPaths() {
        std::string paths;
        for (const vel::DicomImage& image : caseSeries().images)
            paths += " '" + image.filePath.string() + "'";
        return paths;
    }

    static std::unique_ptr<ordertest::OrderWorld> world_;
    static vel::SeriesList series_;
    static vel::Volume volume_;
    static vel::Mask mask_;
};

std::unique_ptr<ordertest::OrderWorld> Order::world_;
vel::SeriesList Order::series_;
vel::Volume Order::volume_;
vel::Mask Order::mask_;

TEST(JsonQuote, EscapesAsTheServicesRead) {
    struct Case {
        std::string in, out;
    };
    for (const Case& c :
         {Case{"plain", "\"plain\""}, Case{"a\"b\\c\nd", R"("a\"b\\c\nd")"},
          Case{"tab\there\r", R"("tab\u0009here\r")"}, Case{std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
          Case{"Иванов^Иван", "\"Иванов^Иван\""}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(vel::jsonQuote(c.in), c.out);
    }
}

// 5000000000 needs more than 32 bits, spacing is printed with four decimals, and the members come
// in a fixed order without spaces.
TEST(CaseMeta, MembersInOrderWithoutSpaces) {
    vel::CaseMeta m;
    m.slices = 19;
    m.maskVoxels = 5000000000ull;
    m.nx = 256;
    m.ny = 192;
    m.nz = 20;
    m.spacing[0] = 0.9375f;
    m.spacing[1] = 0.5f;
    m.spacing[2] = 5;
    m.patient = "DOE^JOHN";
    m.series = "T1 \"axial\"";
    m.comment = "left\nside";
    EXPECT_EQ(
        vel::caseMetaJson(m),
        R"({"slices":19,"mask_voxels":5000000000,"nx":256,"ny":192,"nz":20,"spacing_mm":[0.9375,0.5000,5.0000],)"
        R"("app":"VELDOR","patient":"DOE^JOHN","series":"T1 \"axial\"","comment":"left\nside"})");
}

// An address without a path gets the default path, placed before any query; the scheme is
// lowercased. Refused are other schemes, an empty host, a missing scheme, credentials, port 0 or
// above 65535, and a space in the path.
TEST(ServiceUrl, DefaultPathAndRefusals) {
    struct Case {
        const char* url;
        const char* normalised; // null: refused
    };
    for (const Case& c : {Case{"http://127.0.0.1:8080", "http://127.0.0.1:8080/submit"},
                          Case{"HTTPS://host.example/api/v1", "https://host.example/api/v1"},
                          Case{"http://host?x=1", "http://host/submit?x=1"},
                          Case{"http://[::1]:81", "http://[::1]:81/submit"}, Case{"ftp://host/", nullptr},
                          Case{"http://", nullptr}, Case{"host/submit", nullptr},
                          Case{"http://user:pw@host/", nullptr}, Case{"http://host:0/", nullptr},
                          Case{"http://host:99999/", nullptr}, Case{"http://host/a b", nullptr}}) {
        SCOPED_TRACE(c.url);
        std::string out;
        // The output is compared only when the address is accepted.
        EXPECT_EQ(vel::normaliseServiceUrl(c.url, vel::kOrderDefaultPath, out), c.normalised != nullptr);
        if (c.normalised) { EXPECT_EQ(out, c.normalised); }
    }
}

// A smart-fill write changes the mask address and the comment but keeps the order address it read.
TEST_F(Order, SettingsAreOwnerOnlyAndSmartFillKeepsTheOrderAddress) {
    const vel::OrderSettings before = vel::readOrderSettings();
    EXPECT_EQ(before.key, kKey);
    ASSERT_TRUE(vel::writeOrderSettings(true, world_->service.url("/mask"), "note", kKey));
    const vel::OrderSettings after = vel::readOrderSettings();
    EXPECT_EQ(after.url, before.url);
    EXPECT_EQ(after.urlMask, world_->service.url("/mask"));
    EXPECT_EQ(after.comment, "note");
    struct stat st {};
    ASSERT_EQ(::stat(vel::orderIniPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Order, CliOrderDeliversSeriesMaskAndDescription) {
    const fs::path maskFile = world_->home.path() / "mask.nii.gz";
    std::string error;
    ASSERT_TRUE(vel::writeMaskNifti(maskFile, mask_, volume_, vel::niftiFlagsForVolume(volume_), error))
        << error;
    int status = -1;
    const std::string out =
        runCli("order --url " + world_->service.url("/submit") + " --comment 'say \"hi\"\\ now' --mask '" +
                   maskFile.string() + "'" + seriesPaths(),
               status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(R"("ok":true,"slices":20,"maskVoxels":50)"), std::string::npos) << out;
    EXPECT_NE(out.find("заказ A17 принят"), std::string::npos) << out;
    const std::string report = readText(lastReport(".json"));
    EXPECT_NE(report.find(R"("ua": "VELDOR-order/1")"), std::string::npos) << report;
    EXPECT_NE(report.find(R"("problem": null)"), std::string::npos) << report;
    EXPECT_NE(report.find(std::string(R"("key": ")") + kKey + "\""), std::string::npos);
    EXPECT_NE(report.find(R"("mask_voxels": 50)"), std::string::npos) << report;
    EXPECT_NE(report.find(R"("methods": [8])"), std::string::npos) << report;
    EXPECT_NE(report.find(R"(\"comment\":\"say \\\"hi\\\"\\\\ now\"})"), std::string::npos) << report;
    // The entries in order, each DICOM entry the source file byte for byte.
    const auto zip = vel::ZipArchive::openFile(lastReport(".zip"));
    ASSERT_TRUE(zip);
    const auto& images = caseSeries().images;
    ASSERT_EQ(zip->entryCount(), images.size() + 2);
    // An extraction budget of 1 GiB, passed by reference to extract for every entry.
    uint64_t budget = 1ull << 30;
    for (size_t j = 0; j < images.size(); ++j) {
        vel::ZipEntry entry;
        ASSERT_TRUE(zip->stat(j, entry));
        char name[32];
        // The index is zero-padded to six digits: j = 7 gives dicom/000007.dcm.
        std::snprintf(name, sizeof name, "dicom/%06zu.dcm", j);
        EXPECT_EQ(entry.name, name);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(zip->extract(j, bytes, budget));
        const std::string source = readText(images[j].filePath);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), source) << name;
    }
    vel::ZipEntry mask, meta;
    ASSERT_TRUE(zip->stat(images.size(), mask) && zip->stat(images.size() + 1, meta));
    EXPECT_EQ(mask.name, "mask.nii.gz");
    EXPECT_EQ(meta.name, "meta.json");
    EXPECT_TRUE(leftovers().empty());
}

// Image 5 has no file and is left out, so 19 of the 20 slices are packed. Entries keep the image's
// own index, which is why 000005 is missing while 000019 is still there.
TEST_F(Order, ImagesWithoutFilesAreLeftOutAndCounted) {
    vel::SeriesList list = series_;
    vel::Series& s = list[size_t(vel::largestSeries(list))];
    s.images[5].filePath.clear();
    fs::path zipPath;
    std::string error;
    vel::CaseMeta meta;
    // The last two arguments pack the mask and return the case's metadata through meta.
    ASSERT_TRUE(vel::buildCaseZip(list, volume_, mask_, zipPath, error, {}, "", true, &meta)) << error;
    EXPECT_EQ(meta.slices, 19);
    const auto zip = vel::ZipArchive::openFile(zipPath);
    ASSERT_TRUE(zip);
    uint64_t index;
    EXPECT_TRUE(zip->locate("dicom/000004.dcm", index));
    EXPECT_FALSE(zip->locate("dicom/000005.dcm", index));
    EXPECT_TRUE(zip->locate("dicom/000019.dcm", index));
    ASSERT_TRUE(zip->locate("meta.json", index));
    std::vector<uint8_t> bytes;
    uint64_t budget = 1 << 20;
    ASSERT_TRUE(zip->extract(index, bytes, budget));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).rfind(R"({"slices":19,"mask_voxels":50,)", 0), 0u);
    fs::remove(zipPath);
}

// Each refusal puts the text of its key in error and leaves no file in the temporary folder.
TEST_F(Order, PackingFailuresSayWhyAndLeaveNoFile) {
    vel::SeriesList noFiles = series_;
    for (vel::Series& s : noFiles)
        for (vel::DicomImage& image : s.images) image.filePath.clear();
    vel::Volume otherVolume = volume_;
    otherVolume.seriesUid = "1.2.3.999";
    vel::Mask empty = mask_;
    // A mask counting zero voxels is refused as empty.
    empty.count = 0;
    struct Case {
        const vel::SeriesList* list;
        const vel::Volume* volume;
        const vel::Mask* mask;
        bool withMask;
        const char* key;
    };
    for (const Case& c : {Case{&noFiles, &volume_, &mask_, true, "orderNoFiles"},
                          Case{&series_, &otherVolume, &mask_, true, "orderNoSeries"},
                          Case{&series_, &volume_, &empty, true, "orderNoMask"}}) {
        SCOPED_TRACE(c.key);
        fs::path zipPath;
        std::string error;
        EXPECT_FALSE(vel::buildCaseZip(*c.list, *c.volume, *c.mask, zipPath, error, {}, "", c.withMask));
        EXPECT_EQ(error, text(c.key));
        EXPECT_TRUE(leftovers().empty());
    }
}

// A fresh zip is built for each case and removed afterwards. url("") has no path, https to the
// plain-HTTP service fails as a network error, and "http//nowhere" fails as a bad address.
TEST_F(Order, ServerAnswersOtherThan200AreFailures) {
    struct Case {
        std::string url;
        bool ok;
        std::string expected; // body on success, error otherwise
    };
    const std::string https = "https://127.0.0.1:" + std::to_string(world_->service.port()) + "/submit";
    for (const Case& c :
         {Case{world_->service.url(""), true, "заказ A17 принят"},
          Case{world_->service.url("/slow"), true, "order slow"},
          Case{world_->service.url("/created"), false,
               text("orderServerCode") + " 201: created, not accepted"},
          Case{world_->service.url("/fail"), false, text("orderServerCode") + " 500: boom"},
          Case{https, false, text("orderNetFail")}, Case{"http//nowhere", false, text("orderBadUrl")}}) {
        SCOPED_TRACE(c.url);
        fs::path zipPath;
        std::string error, body;
        ASSERT_TRUE(vel::buildCaseZip(series_, volume_, mask_, zipPath, error, {}, "", true));
        int lastPercent = -1;
        bool waited = false;
        vel::UploadHooks hooks;
        hooks.progress = [&](int p) { lastPercent = p; };
        hooks.waiting = [&] { waited = true; };
        EXPECT_EQ(vel::uploadCase(c.url, kKey, zipPath, body, error, hooks), c.ok);
        EXPECT_EQ(c.ok ? body : error, c.expected);
        // A success must have reported 100 percent and called the waiting hook.
        if (c.ok) { EXPECT_TRUE(lastPercent == 100 && waited); }
        fs::remove(zipPath);
    }
    // The address without a path went to /submit.
    bool sawDefault = false;
    for (const auto& e : fs::directory_iterator(world_->reports.path()))
        if (e.path().extension() == ".json")
            sawDefault |= readText(e.path()).find(R"("path": "/submit")") != std::string::npos;
    EXPECT_TRUE(sawDefault);
}

TEST_F(Order, ServiceThatStopsAnsweringEndsAsNetworkError) {
    fs::path zipPath;
    std::string error, body;
    ASSERT_TRUE(vel::buildCaseZip(series_, volume_, mask_, zipPath, error, {}, "", true));
    vel::UploadHooks hooks;
    hooks.stallSeconds = 2;
    // With stallSeconds at 2, the upload to /stall returns a network error instead of waiting.
    EXPECT_FALSE(vel::uploadCase(world_->service.url("/stall"), kKey, zipPath, body, error, hooks));
    EXPECT_EQ(error.rfind(text("orderNetFail"), 0), 0u) << error;
    fs::remove(zipPath);
}

// The CLI sends the series, polls and writes the received mask to the given path; read back
// against the volume it holds 18 voxels, and polls.txt shows three polls of /mask/abc with the
// client's user agent.
TEST_F(Order, CliSmartFillPollsAndWritesTheMask) {
    const fs::path out = world_->home.path() / "received.nii.gz";
    int status = -1;
    const std::string json =
        runCli("smartfill --url " + world_->service.url("/mask") + seriesPaths() + " '" + out.string() + "'",
               status);
    EXPECT_EQ(status, 0) << json;
    EXPECT_NE(json.find(R"("ok":true,"voxels":18,"status":")" + text("smGot") + " 18 v.\""),
              std::string::npos)
        << json;
    vel::Mask back;
    std::string error;
    EXPECT_TRUE(vel::importMaskNifti(out, back, volume_, vel::niftiFlagsForVolume(volume_), error)) << error;
    EXPECT_EQ(back.count, 18u);
    const std::string polls = readText(world_->reports.path() / "polls.txt");
    EXPECT_NE(polls.find("/mask/abc VELDOR-order/1\n/mask/abc VELDOR-order/1\n/mask/abc VELDOR-order/1\n"),
              std::string::npos)
        << polls;
    EXPECT_TRUE(leftovers().empty());
}

// Collects every posted message. Each reading of the clock advances it by step, and sleep returns
// at once, so a worker's polling runs without real waiting.
struct Posted {
    std::vector<std::pair<int, std::string>> messages;
    vel::OrderHooks hooks(double step) {
        vel::OrderHooks h;
        h.post = [this](int kind, const std::string& t) { messages.emplace_back(kind, t); };
        h.now = [this, step] { return clock += step; };
        h.sleep = [](int) {};
        return h;
    }
    double clock = 0;
};

TEST_F(Order, SmartFillEndings) {
    const uint64_t limit = volume_.voxelCount() * 8 + (1u << 20);
    struct Case {
        const char* path;
        int lastKind;
        std::string lastText;
    };
    for (const Case& c : {Case{"/mask500", vel::kOrderMsgFailed, text("orderFail") + "  model crashed"},
                          Case{"/mask202", vel::kOrderMsgFailed, text("orderFail") + "  timeout"},
                          Case{"/fail", vel::kOrderMsgFailed,
                               text("orderFail") + "  " + text("orderServerCode") + " 500: boom"},
                          Case{"/maskbad", vel::kOrderMsgMask, text("orderDone")}}) {
        SCOPED_TRACE(c.path);
        fs::path zipPath, received;
        std::string error;
        // Smart fill packs the series without the mask.
        ASSERT_TRUE(vel::buildCaseZip(series_, volume_, mask_, zipPath, error, {}, "", false));
        Posted posted;
        // Each reading of the clock moves it ten minutes on: the hour passes within a few rounds.
        vel::smartFillWorker({world_->service.url(c.path), kKey, zipPath}, limit, posted.hooks(600),
                             received);
        ASSERT_FALSE(posted.messages.empty());
        EXPECT_EQ(posted.messages.back().first, c.lastKind);
        EXPECT_EQ(posted.messages.back().second, c.lastText);
        // The worker removes its zip on every ending.
        EXPECT_FALSE(fs::exists(zipPath));
        // With ten-minute steps, the first progress text shows 10:00 of elapsed time.
        if (std::string(c.path) == "/mask202") {
            bool elapsedShown = false;
            for (const auto& [kind, t] : posted.messages)
                elapsedShown |= kind == vel::kOrderMsgProgress && t == "NN… 10:00";
            EXPECT_TRUE(elapsedShown);
        }
        if (c.lastKind != vel::kOrderMsgMask) continue;
        // A mask of another size is refused with the importer's text; the current mask stays, the
        // file goes.
        vel::Mask current = mask_;
        bool contour = false;
        std::string status;
        // The /maskbad file is received but does not fit the volume.
        EXPECT_FALSE(vel::applySmartFillMask(received, current, volume_, contour, status));
        EXPECT_EQ(status.rfind(text("orderFail") + "  ", 0), 0u) << status;
        EXPECT_NE(status.find("не совпал"), std::string::npos) << status;
        EXPECT_EQ(current.count, 50u);
        EXPECT_FALSE(contour);
        EXPECT_FALSE(fs::exists(received));
    }
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Order, CancelEndsPollingWithItsText) {
    fs::path zipPath, received;
    std::string error;
    ASSERT_TRUE(vel::buildCaseZip(series_, volume_, mask_, zipPath, error, {}, "", false));
    Posted posted;
    // A step of 1 keeps the clock far from the time limit, so only the cancel can end the polling.
    vel::OrderHooks hooks = posted.hooks(1);
    int rounds = 0;
    // rounds is counted only after more than one message has been posted, thanks to the
    // short-circuit; the worker is cancelled on the 41st such check.
    hooks.cancelled = [&] { return posted.messages.size() > 1 && ++rounds > 40; };
    vel::smartFillWorker({world_->service.url("/mask202"), kKey, zipPath}, 1 << 20, hooks, received);
    ASSERT_FALSE(posted.messages.empty());
    EXPECT_EQ(posted.messages.back(), std::make_pair(vel::kOrderMsgFailed, text("orderCancel")));
    // A cancelled worker hands back no received file.
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(leftovers().empty());
}

} // namespace
