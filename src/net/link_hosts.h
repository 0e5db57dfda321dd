#pragma once
// Where the cloud storage services live: product settings, each address replaceable through the
// environment so that a test can point it at a server on this machine.

#include <string>

namespace vel {

// Link classification (substring searches).
inline constexpr const char* kYandexShortHost = "yadi.sk";
inline constexpr const char* kYandexHostPrefix = "disk.yandex."; // every country domain
inline constexpr const char* kGoogleDriveHost = "drive.google.com";
inline constexpr const char* kGoogleDocsHost = "docs.google.com";
inline constexpr const char* kMailCloudHost = "cloud.mail.ru";

// Service addresses: scheme and host, no trailing slash.
inline constexpr const char* kYandexApiBase = "https://cloud-api.yandex.net";
inline constexpr const char* kGoogleDownloadBase = "https://drive.google.com";
inline constexpr const char* kYandexApiEnv = "VELDOR_YANDEX_API";
inline constexpr const char* kGoogleDownloadEnv = "VELDOR_GOOGLE_DOWNLOAD";

struct LinkHosts {
    std::string yandexApiBase = kYandexApiBase;
    std::string googleDownloadBase = kGoogleDownloadBase;
};

// The product settings with the environment's replacements (non-empty values) applied.
LinkHosts linkHosts();

} // namespace vel
