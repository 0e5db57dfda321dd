// veldor-cli link URL: downloads a shared link into the temporary folder as the viewer does and prints
// one JSON object with the outcome and what would be opened. Exit code 0 when there is something to open.

#include "commands.h"
#include "json_writer.h"

#include "load/temp_folder.h"
#include "net/link_download.h"

#include <cstdio>

namespace cli {

namespace {

const char* kindName(vel::DownloadedFile kind) {
    switch (kind) {
    case vel::DownloadedFile::Folder:
        return "folder";
    case vel::DownloadedFile::Dicom:
        return "dicom";
    case vel::DownloadedFile::HtmlPage:
        return "html";
    case vel::DownloadedFile::Unknown:
        break;
    }
    return "unknown";
}

} // namespace

int runLink(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: veldor-cli link URL\n");
        return 2;
    }
    const std::filesystem::path folder = vel::downloadFolder();
    vel::LinkJob job;
    JsonObject o;
    if (folder.empty()) {
        std::printf("%s\n", o.add("error", vel::kLinkFailed).str().c_str());
        return 1;
    }
    if (!vel::planLinkJob(argv[0], folder, vel::linkHosts(), job)) {
        std::printf("%s\n", o.add("error", vel::kLinkNoFileId).str().c_str());
        return 1;
    }
    vel::linkWorker(job, {}, {});
    o.add("status", job.status).add("notPublic", job.notPublic);
    if (job.status < 0) {
        vel::appendDebugFile(folder);
        o.add("error", vel::linkFailureText(job)).add("log", vel::downloadLog());
        std::printf("%s\n", o.str().c_str());
        return 1;
    }
    const vel::DownloadedFile kind = vel::inspectDownload(job);
    const bool opens = kind == vel::DownloadedFile::Folder || kind == vel::DownloadedFile::Dicom;
    o.add("kind", kindName(kind));
    o.add("path", (kind == vel::DownloadedFile::Folder ? job.extractDir : job.destPath).string());
    if (!opens)
        o.add("error", kind == vel::DownloadedFile::HtmlPage ? vel::kLinkHtmlPage : vel::kLinkNotDicom);
    std::printf("%s\n", o.str().c_str());
    return opens ? 0 : 1;
}

} // namespace cli
