#pragma once
// The link download's worker: fetching into the temporary folder, unpacking an archive, the
// diagnostics of a failed download, and what the downloaded file turned out to be.

#include "net/link_job.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vel {

// Text table keys of the messages the user sees.
inline constexpr const char* kLinkNoFileId = "linkNoFileId";
inline constexpr const char* kLinkNotPublic = "linkNotPublic";
inline constexpr const char* kLinkFailed = "linkDlFailed";
inline constexpr const char* kLinkHtmlPage = "linkHtmlPage";
inline constexpr const char* kLinkNotDicom = "linkNotDicom";
inline constexpr const char* kDebugFileName = "dl_debug.txt";

// Set by Cancel or Esc, read by the worker; cleared when a download starts.
std::atomic<bool>& cancelRequested();

// Diagnostics of the current download, written to the debug file when it fails.
std::string downloadLog();
void resetDownloadLog(std::string_view text);
void appendDownloadLog(std::string_view text);

// percent, phase; called on the worker thread.
using LinkProgress = std::function<void(int percent, int phase)>;

// Fetches `url` into `destPath` (through a ".part" file beside it, renamed when complete). Progress is
// reported for the download phase when the length is known. 0, kLinkFail, or kLinkAbort (the partial
// file is then deleted; after kLinkFail it stays as destPath + ".part").
int downloadToFile(const std::string& url, const std::filesystem::path& destPath,
                   const LinkProgress& progress, int phase);

// The path under the target folder an archive entry is written to: empty for names that are absolute,
// carry a drive letter, or climb out with "..", with "\" taken as a separator as well as "/".
std::filesystem::path safeEntryPath(std::string_view name);

// Unpacks every file entry; entries whose names would leave the folder are skipped and counted failed.
// True when no cancel was requested and a file was written or the archive has no entries.
bool unzipToFolder(const std::filesystem::path& archivePath, const std::filesystem::path& folder,
                   const LinkProgress& progress);

// Deletes the folder and everything below it; symbolic links are removed, never followed.
void removeTree(const std::filesystem::path& folder);

// "P", "K", then 3, 5 or 7, then 4, 6 or 8.
bool isZipSignature(std::span<const uint8_t> head);

// The worker: resolve, download, unpack. `done` is called last.
void linkWorker(LinkJob& job, const LinkProgress& progress, const std::function<void()>& done);

// Appends "\r\n--- <ms since start-up> ---\r\n" + downloadLog() + "\r\n" to folder/dl_debug.txt.
void appendDebugFile(const std::filesystem::path& folder);

// The text table key of the message for a job that ended with status < 0 and was not cancelled.
const char* linkFailureText(const LinkJob& job);

enum class DownloadedFile { Folder, Dicom, HtmlPage, Unknown };

// What the completion step opens: the unpacked folder, a DICOM file, or neither.
DownloadedFile inspectDownload(const LinkJob& job);

} // namespace vel
