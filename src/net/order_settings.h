#pragma once
// order.ini: the addresses of the order and mask services, the service key and the last comment.
// The key is a secret: it is written owner-only and never logged, shown or passed on a command line.

#include <filesystem>
#include <string>

namespace vel {

// Default service addresses (the paths are fixed, the hosts are product settings); VELDOR_ORDER_URL
// and VELDOR_MASK_URL replace them, as tests point them at 127.0.0.1.
inline constexpr const char* kOrderUrlDefault = "https://order.veldor.app/submit";
inline constexpr const char* kMaskUrlDefault = "https://mask.veldor.app/mask";
inline constexpr const char* kOrderUrlEnv = "VELDOR_ORDER_URL";
inline constexpr const char* kMaskUrlEnv = "VELDOR_MASK_URL";
inline constexpr size_t kOrderValueChars = 511;

struct OrderSettings {
    std::string url;     // case order upload address
    std::string urlMask; // smart fill upload address, also the base of the polling address
    std::string key;     // service key; empty when none was installed
    std::string comment;
};

// <app data>/order.ini (the folder created), or order.ini in the current folder when there is none.
std::filesystem::path orderIniPath();

OrderSettings readOrderSettings();

// What a Send writes back: the address to "url" (order) or "url_mask" (smart fill), the comment and
// the key, in one owner-only replacement of the file.
bool writeOrderSettings(bool smartFill, const std::string& address, const std::string& comment,
                        const std::string& key);

} // namespace vel
