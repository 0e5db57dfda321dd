/*
 * Turns a pasted link into a LinkJob and reads what the services send back. planLinkJob checks for
 * the Mail.ru Cloud host, classifies the link by substring and builds the fetch address from the
 * LinkHosts bases, which linkHosts takes from the environment when set; the file name under the
 * temporary folder is then cut from that fetch address. findQuotedValue is a plain substring scan
 * over raw bytes, not a JSON parser, and resolveCloudPage chains several such scans over a Mail.ru
 * Cloud page to build a direct address from its token, file name and stock server.
 */
#include "net/link_job.h"

#include <algorithm>
#include <cstdlib>

namespace vel {

namespace {

constexpr size_t kMinNameLength = 4;
constexpr size_t kMaxNameLength = 199;
// The "url" key must begin within this many bytes after the end of the stock marker; a url found
// further on makes resolveCloudPage return empty.
constexpr size_t kStockUrlReach = 128;
constexpr std::string_view kYandexApiPath = "/v1/disk/public/resources/download?public_key=";
constexpr std::string_view kGoogleDownloadPath = "/uc?export=download&confirm=t&id=";
constexpr std::string_view kStockMarker = "\"stock\":{\"count\":";

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string_view asText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string unescapeSlashes(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        // A backslash is dropped only when a slash follows it, so "\/" becomes "/" while any other
        // backslash is kept as written.
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '/') ++i;
        out += raw[i];
    }
    return out;
}

std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset, so setting VELDOR_YANDEX_API to nothing keeps the product
    // address.
    return v && *v ? v : fallback;
}

} // namespace

LinkHosts linkHosts() {
    LinkHosts h;
    h.yandexApiBase = envOr(kYandexApiEnv, kYandexApiBase);
    h.googleDownloadBase = envOr(kGoogleDownloadEnv, kGoogleDownloadBase);
    return h;
}

LinkKind classifyLink(std::string_view link) {
    // The Yandex test runs first, so a link that names both a Yandex and a Google host is treated
    // as Yandex.
    if (contains(link, kYandexShortHost) || contains(link, kYandexHostPrefix)) return LinkKind::Yandex;
    if (contains(link, kGoogleDriveHost) || contains(link, kGoogleDocsHost)) return LinkKind::Google;
    return LinkKind::Direct;
}

bool isCloudPageLink(std::string_view link) {
    std::string lower(link);
    // Only ASCII A to Z are lowered, byte by byte; multi-byte characters pass through unchanged.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return contains(lower, kMailCloudHost);
}

std::string googleFileId(std::string_view link) {
    if (const size_t d = link.find("/d/"); d != std::string_view::npos) {
        const size_t start = d + 3;
        // When no "/", "?" or "#" follows, find_first_of gives npos and substr keeps the rest, so
        // ".../file/d/AB12/view" gives "AB12" and ".../d/AB12" gives "AB12" too.
        return std::string(link.substr(start, link.find_first_of("/?#", start) - start));
    }
    if (const size_t id = link.find("id="); id != std::string_view::npos) {
        const size_t start = id + 3;
        return std::string(link.substr(start, link.find('&', start) - start));
    }
    return {};
}

std::string percentEncode(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            // The high and low four bits index the hex table: a space (0x20) becomes "%20", a
            // slash "%2F".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string linkFileName(std::string_view url) {
    // A backslash separates too, so that no name can reach outside the folder on any platform.
    const size_t slash = url.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
    // "files/scan.zip?dl=1" gives "scan.zip"; a Google address ends in "uc?export=...", which
    // gives "uc", two characters, so the default name is used.
    name = name.substr(0, name.find_first_of("?#"));
    if (name.size() < kMinNameLength || name.size() > kMaxNameLength) return kDefaultDownloadName;
    return std::string(name);
}

bool planLinkJob(std::string_view link, const std::filesystem::path& folder, const LinkHosts& hosts,
                 LinkJob& job) {
    job.cloudPage = isCloudPageLink(link);
    switch (classifyLink(link)) {
    case LinkKind::Yandex:
        // The whole link, percent-encoded, is the public_key; apiUrl is set only in this case and
        // stays as it was for the other kinds.
        job.apiUrl = hosts.yandexApiBase + std::string(kYandexApiPath) + percentEncode(link);
        job.downloadUrl = link;
        break;
    case LinkKind::Google: {
        const std::string id = googleFileId(link);
        if (id.empty()) return false;
        job.downloadUrl = hosts.googleDownloadBase + std::string(kGoogleDownloadPath) + id;
        break;
    }
    case LinkKind::Direct:
        job.downloadUrl = link;
        break;
    }
    job.folder = folder;
    // The name comes from downloadUrl, not from the pasted link, so every Google job is saved
    // under kDefaultDownloadName.
    job.destPath = folder / linkFileName(job.downloadUrl);
    return true;
}

bool findQuotedValue(std::span<const uint8_t> text, std::string_view key, size_t from, std::string& value,
                     size_t* at) {
    const std::string_view all = asText(text);
    const std::string pattern = "\"" + std::string(key) + "\":\"";
    const size_t pos = all.find(pattern, from);
    if (pos == std::string_view::npos) return false;
    const size_t start = pos + pattern.size();
    const size_t end = all.find('"', start);
    if (end == std::string_view::npos) return false;
    value = unescapeSlashes(all.substr(start, end - start));
    if (at) *at = pos;
    return true;
}

std::string resolveCloudPage(std::span<const uint8_t> page) {
    std::string token, name, candidate, url;
    size_t tokenAt = 0;
    // A page without a non-empty "dwl_token" value cannot be resolved, so no other key is looked
    // at.
    if (!findQuotedValue(page, "dwl_token", 0, token, &tokenAt) || token.empty()) return {};
    // The file's name is the last one given before the token.
    for (size_t from = 0, at = 0; findQuotedValue(page, "name", from, candidate, &at) && at < tokenAt;
         from = at + 1)
        name = candidate;
    if (name.empty()) return {};
    const std::string_view all = asText(page);
    const size_t stock = all.find(kStockMarker);
    if (stock == std::string_view::npos) return {};
    const size_t after = stock + kStockMarker.size();
    size_t urlAt = 0;
    // Only the first "url" after the marker is tried; if it starts more than kStockUrlReach bytes
    // past the marker, the page counts as unresolved.
    if (!findQuotedValue(page, "url", after, url, &urlAt) || urlAt > after + kStockUrlReach) return {};
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (url.empty()) return {};
    // With url "X", token "T" and name "a b.zip" the result is "X/stock/get/T/a%20b.zip".
    return url + "/stock/get/" + token + "/" + percentEncode(name);
}

} // namespace vel
