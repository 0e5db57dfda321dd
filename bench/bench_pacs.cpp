// A 300-slice CT study (512x512, 16-bit) downloaded from Orthanc on 127.0.0.1: veldor-cli pacs get
// (C-GET, and WADO-RS through Orthanc's DICOMweb plugin) side by side with dcmtk's getscu, every file
// written to disk. Runs alternate between the contenders; prints the best wall time of each and the
// ratios.

#include "dicom/dicom_writer.h"
#include "load_average.h"
#include "synthetic_slices.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Also the exact number of files a retrieval must leave on disk for runMs to accept its time.
constexpr int kSlices = 300;
constexpr int kSize = 512;
constexpr int kRuns = 5;
// Written into every slice and passed to all four retrieval commands, so each one fetches this
// whole study.
const std::string kStudy = "1.2.826.0.1.3680043.8.498.77.0";

// The values are masked to 12 bits (0 to 4095) from a generator with a fixed seed, so every run of
// the benchmark writes the same pixels.
bool writeSlices(const fs::path& dir) {
    std::mt19937 random(7);
    vel::DicomSlice s;
    s.width = s.height = kSize;
    s.spacingX = s.spacingY = 0.5f;
    s.patientName = "BENCH^PACS";
    s.windowWidth = 400;
    s.windowLevel = 1040;
    s.studyUid = kStudy;
    s.seriesUid = "1.2.826.0.1.3680043.8.498.77.1";
    s.frameOfReferenceUid = "1.2.826.0.1.3680043.8.498.77.2";
    s.studyDate = "20240101";
    return bench::writeSlices(dir, s, kSlices, "1.2.826.0.1.3680043.8.498.77",
                              [&random](std::vector<uint16_t>& pixels, int) {
                                  for (auto& p : pixels) p = uint16_t(random() & 0xFFF);
                              });
}

// Binding to port 0 on loopback lets the kernel choose an unused port; getsockname reads it back,
// and closing the socket releases it so Orthanc can bind it.
uint16_t freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), len);
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

// The parent returns right after fork without waiting for Orthanc to listen, which is why main
// sleeps before uploading.
pid_t startOrthanc(const fs::path& dir, uint16_t dicomPort, uint16_t httpPort) {
    const fs::path config = dir / "orthanc.json";
    std::ofstream(config) << "{ \"Name\": \"BENCH\", \"StorageDirectory\": \"" << (dir / "db").string()
                          << "\", \"IndexDirectory\": \"" << (dir / "db").string()
                          << "\", \"DicomAet\": \"ORTHANC\", \"DicomPort\": " << dicomPort
                          << ", \"HttpPort\": " << httpPort
                          << ", \"RemoteAccessAllowed\": false, \"StorageCompression\": false,"
                          << " \"Plugins\": [\"/usr/share/orthanc/plugins/libOrthancDicomWeb.so\"],"
                          << " \"DicomWeb\": { \"Enable\": true, \"Root\": \"/dicom-web/\" },"
                          << " \"DicomModalities\": { \"b\": { \"AET\": \"VELDOR\", \"Host\": \"127.0.0.1\","
                          << " \"Port\": 104, \"AllowGet\": true } } }\n";
    const pid_t pid = fork();
    if (pid == 0) {
        // stdout truncates the log and stderr then appends to it, so both streams end up in one
        // file.
        std::freopen((dir / "orthanc.log").c_str(), "w", stdout);
        std::freopen((dir / "orthanc.log").c_str(), "a", stderr);
        execlp("Orthanc", "Orthanc", config.c_str(), nullptr);
        // Reached only when exec fails; _exit skips the parent's atexit handlers and stdio
        // flushing in the child.
        _exit(127);
    }
    return pid;
}

// The output directory is emptied first so the file count reflects this run alone; the count walks
// subdirectories, and a failed command or any count other than kSlices gives -1.
double runMs(const std::string& command, const fs::path& out) {
    fs::remove_all(out);
    fs::create_directories(out);
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(out)) files += e.is_regular_file();
    return files == size_t(kSlices) ? ms : -1;
}

} // namespace

int main() {
    const char* binEnv = std::getenv("VELDOR_BIN");
    const fs::path bin = binEnv ? fs::path(binEnv) : fs::path("bin");
    const fs::path dir = fs::temp_directory_path() / "veldor-bench-pacs";
    fs::remove_all(dir);
    fs::create_directories(dir / "slices");
    if (!writeSlices(dir / "slices")) return 1;
    const uint16_t dicomPort = freePort(), httpPort = freePort();
    const pid_t orthanc = startOrthanc(dir, dicomPort, httpPort);
    // A fixed start-up wait; nothing here polls the server.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::string port = std::to_string(dicomPort);
    // storescu loads the study into Orthanc before any timing; on failure Orthanc is killed so no
    // server stays running.
    if (std::system(("storescu -aec ORTHANC 127.0.0.1 " + port + " " + (dir / "slices").string() +
                     "/*.dcm >/dev/null 2>&1")
                        .c_str()) != 0) {
        std::fprintf(stderr, "storescu could not load the study\n");
        kill(orthanc, SIGKILL);
        return 1;
    }
    const fs::path out = dir / "out";
    // The output directory is handed to veldor-cli through VELDOR_PACS_DIR, and both the C-GET and
    // WADO-RS commands share the same prefix.
    const std::string cli =
        "VELDOR_PACS_DIR='" + out.string() + "' '" + (bin / "veldor-cli").string() + "' pacs get ";
    const std::string dimse = cli + "127.0.0.1 " + port + " ORTHANC " + kStudy + " >/dev/null";
    const std::string web =
        cli + "http://127.0.0.1:" + std::to_string(httpPort) + "/dicom-web " + kStudy + " >/dev/null";
    const std::string getscu =
        "getscu -aet VELDOR -aec ORTHANC -k QueryRetrieveLevel=STUDY -k StudyInstanceUID=" + kStudy +
        " -od '" + out.string() + "' 127.0.0.1 " + port + " >/dev/null 2>&1";
    // dcmtk leaves Nagle's algorithm on unless TCP_NODELAY is set: each C-STORE-RSP then waits for a
    // delayed acknowledgement. Both forms are measured.
    const std::string getscuNoDelay = "TCP_NODELAY=1 " + getscu;
    // Indexed like commands below; an entry stays -1 when every run of that contender failed.
    double best[4] = {-1, -1, -1, -1};
    const double loadBefore = bench::loadAverage();
    for (int run = 0; run < kRuns; ++run) {
        // Each round runs all four contenders in turn, so a change in machine load during the
        // benchmark falls on each of them.
        const std::string* commands[4] = {&getscu, &getscuNoDelay, &dimse, &web};
        for (int c = 0; c < 4; ++c) {
            const double ms = runMs(*commands[c], out);
            // The ms > 0 test drops the -1 of a failed or incomplete run.
            if (ms > 0 && (best[c] < 0 || ms < best[c])) best[c] = ms;
        }
    }
    kill(orthanc, SIGKILL);
    // Reaps the killed child so it does not linger as a zombie.
    waitpid(orthanc, nullptr, 0);
    std::printf(
        "study            %d x %dx%d 16-bit (%.0f MiB), Orthanc on 127.0.0.1, best of %d alternating runs\n",
        kSlices, kSize, kSize, kSlices * (kSize * kSize * 2.0) / (1 << 20), kRuns);
    std::printf("load average     %.2f before, %.2f after\n", loadBefore, bench::loadAverage());
    std::printf("getscu                 %8.1f ms\n", best[0]);
    std::printf("getscu, TCP_NODELAY=1  %8.1f ms\n", best[1]);
    // A ratio below 1 means veldor-cli finished faster than that getscu variant.
    std::printf("veldor C-GET           %8.1f ms  (%.2f x getscu, %.2f x getscu with TCP_NODELAY)\n", best[2],
                best[2] / best[0], best[2] / best[1]);
    std::printf("veldor WADO-RS         %8.1f ms  (%.2f x getscu, %.2f x getscu with TCP_NODELAY)\n", best[3],
                best[3] / best[0], best[3] / best[1]);
    fs::remove_all(dir);
    // Status 0 only when each of the four had at least one complete run.
    return best[0] > 0 && best[1] > 0 && best[2] > 0 && best[3] > 0 ? 0 : 1;
}
