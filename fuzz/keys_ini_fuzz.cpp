// keys.ini as anyone may have edited it: every binding read from it must be a usable key, and a
// binding set afterwards must survive the write-back into the damaged file and a fresh read.

#include "app/key_bindings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::filesystem::path& iniFile() {
    static const std::filesystem::path file =
        std::filesystem::path(std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") /
        ("veldor-keys-fuzz-" + std::to_string(getpid()) + ".ini");
    return file;
}

void writeFile(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(iniFile().c_str(), "wb");
    if (!f) __builtin_trap();
    if (size && std::fwrite(data, 1, size, f) != size) __builtin_trap();
    std::fclose(f);
}

void checkBindings() {
    const auto commands = vel::keyCommands();
    for (size_t row = 0; row < commands.size(); ++row) {
        const vel::KeyBinding b = vel::boundKey(int(row));
        if (b.key < 1 || b.key > 0xFE) __builtin_trap();
        if (!vel::keyMatches(commands[row].name, b.key, b.ctrl)) __builtin_trap();
        if (vel::keyName(b.key, b.ctrl).empty()) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFile(data, size);
    vel::loadKeyBindingsFrom(iniFile());
    checkBindings();
    const int row = size ? data[0] % int(vel::keyCommands().size()) : 0;
    const int key = size > 1 ? 1 + data[1] % 0xFE : 0x4B;
    const bool ctrl = size > 2 && (data[2] & 1);
    vel::setKeyBinding(row, key, ctrl);
    vel::loadKeyBindingsFrom(iniFile());
    checkBindings();
    const vel::KeyBinding again = vel::boundKey(row);
    if (again.key != key || again.ctrl != ctrl) __builtin_trap();
    return 0;
}
