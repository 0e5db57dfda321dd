#pragma once
// A small JSON writer for the command-line tool: one object per line, keys in insertion order.

#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

// Escapes text for a JSON string; bytes that are not valid UTF-8 become \u00XX of their value.
std::string jsonEscape(std::string_view bytes);

class JsonObject {
public:
    JsonObject& add(std::string_view key, std::string_view text);
    JsonObject& add(std::string_view key, const char* text) { return add(key, std::string_view(text)); }
    JsonObject& add(std::string_view key, bool value);
    JsonObject& add(std::string_view key, int64_t value);
    JsonObject& add(std::string_view key, uint64_t value);
    JsonObject& add(std::string_view key, int value) { return add(key, int64_t(value)); }
    JsonObject& add(std::string_view key, unsigned value) { return add(key, uint64_t(value)); }
    JsonObject& add(std::string_view key, double value);
    // Inserts already-formatted JSON (an array or a nested object).
    JsonObject& addRaw(std::string_view key, std::string_view json);
    std::string str() const { return body_ + "}"; }

private:
    void key(std::string_view key);
    std::string body_ = "{";
};

// Formats a float as the shortest text that reads back to the same float.
std::string jsonNumber(double value);

} // namespace cli
