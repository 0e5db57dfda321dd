/*
 * Reads and writes the order section of the order settings file. When the file holds no address,
 * each of the two service addresses comes first from its environment variable and then from its
 * built-in default; the key and comment default to empty. Each call resolves the file path anew,
 * so the app data folder is ensured on every read and write.
 */
#include "net/order_settings.h"

#include "load/app_data.h"
#include "load/ini_file.h"

#include <cstdlib>

namespace vel {

namespace {

constexpr const char* kSection = "order";

// A variable that is set but empty counts as unset, so the fallback is used.
std::string defaultAddress(const char* env, const char* fallback) {
    const char* v = std::getenv(env);
    return v && *v ? v : fallback;
}

} // namespace

std::filesystem::path orderIniPath() {
    const std::filesystem::path dir = ensureAppDataDir();
    return dir.empty() ? std::filesystem::path("order.ini") : dir / "order.ini";
}

OrderSettings readOrderSettings() {
    const std::filesystem::path file = orderIniPath();
    OrderSettings s;
    s.url = iniRead(file, kSection, "url", defaultAddress(kOrderUrlEnv, kOrderUrlDefault), kOrderValueChars);
    s.urlMask =
        iniRead(file, kSection, "url_mask", defaultAddress(kMaskUrlEnv, kMaskUrlDefault), kOrderValueChars);
    s.key = iniRead(file, kSection, "key", "", kOrderValueChars);
    s.comment = iniRead(file, kSection, "comment", "", kOrderValueChars);
    return s;
}

bool writeOrderSettings(bool smartFill, const std::string& address, const std::string& comment,
                        const std::string& key) {
    // Only the address key of the chosen service is in the list; the other address is not among
    // the keys written by this call.
    return iniWriteKeys(orderIniPath(), kSection,
                        {{smartFill ? "url_mask" : "url", address}, {"comment", comment}, {"key", key}},
                        true);
}

} // namespace vel
