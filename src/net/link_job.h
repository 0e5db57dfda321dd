#pragma once
// One link download: how a link is classified and turned into the address to fetch, the job record
// shared with the worker, and the readers of the services' answers.

#include "net/link_hosts.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vel {

inline constexpr int kLinkFail = -1;  // any failure
inline constexpr int kLinkAbort = -2; // a transfer stopped by cancel

// Phases reported with progress.
inline constexpr int kPhaseDownload = 1;
inline constexpr int kPhaseResolve = 2;
inline constexpr int kPhaseUnpack = 3;

inline constexpr const char* kDefaultDownloadName = "veldor_dl";

struct LinkJob {
    std::string apiUrl;               // Yandex.Disk API request; empty for other kinds
    std::string downloadUrl;          // the address to fetch
    std::filesystem::path folder;     // the temporary folder, which also holds the auxiliary files
    std::filesystem::path destPath;   // folder / file name
    std::filesystem::path extractDir; // where the archive was unpacked; empty when nothing was
    int status = 0;                   // 0 success, kLinkFail, kLinkAbort
    bool notPublic = false;           // resolving the link failed
    bool cloudPage = false;           // a Mail.ru Cloud link
    bool cancelled = false;
};

enum class LinkKind { Direct, Yandex, Google };

// Yandex.Disk before Google, both case-sensitive; anything else is direct.
LinkKind classifyLink(std::string_view link);
// The lower-cased link names the Mail.ru Cloud host; independent of classifyLink.
bool isCloudPageLink(std::string_view link);

// The text after "/d/" up to "/", "?" or "#"; without "/d/", the text after "id=" up to "&". Empty when
// neither is there.
std::string googleFileId(std::string_view link);

// Letters, digits and "-_.~" stay; every other byte becomes "%" and two upper-case hex digits.
std::string percentEncode(std::string_view bytes);

// The text after the last "/" of the address, cut at the first "?" or "#"; kDefaultDownloadName unless
// it is 4 to 199 characters long.
std::string linkFileName(std::string_view url);

// Fills apiUrl, downloadUrl and cloudPage, and destPath under `folder`. False (and nothing to fetch)
// for a Google link without a file ID.
bool planLinkJob(std::string_view link, const std::filesystem::path& folder, const LinkHosts& hosts,
                 LinkJob& job);

// The string value of the JSON-style key written "key":"value" (no spaces) at or after `from`: the text up
// to the next double quote, each "\/" turned into "/". `at` receives the position of the key's quote.
bool findQuotedValue(std::span<const uint8_t> text, std::string_view key, size_t from, std::string& value,
                     size_t* at = nullptr);

// The direct address of the file a Mail.ru Cloud page offers; empty when the page does not say.
std::string resolveCloudPage(std::span<const uint8_t> page);

} // namespace vel
