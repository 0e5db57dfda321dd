// Settings files as anyone may have edited them: parse, read, change one key, write back, reparse.

#include "load/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    vel::IniText text = vel::parseIni(bytes);
    for (const char* key : {"lang", "theme", "tool:zoom"}) (void)vel::iniValue(text, "ui", key);
    if (vel::iniSet(text, "keys", "tool:zoom", "0x4B,1")) {
        const vel::IniText again = vel::parseIni(vel::serializeIni(text));
        if (vel::iniValue(again, "keys", "tool:zoom") != "0x4B,1") __builtin_trap();
    }
    vel::iniRemoveKey(text, "ui", "lang");
    vel::iniRemoveSection(text, "keys");
    if (vel::iniValue(text, "keys", "tool:zoom")) __builtin_trap();
    return 0;
}
