// A WADO-RS answer: the first line is the Content-Type, the rest the body. The body is read once
// whole and once in pieces of varying size, as the network hands it over; both readings must
// give the same parts and the same end.

#include "net/multipart.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kMaxPart = 1 << 20;

struct Reading {
    std::vector<std::string> parts; // headers and body of each part, flattened
    bool complete = false;
    bool failed = false;
};

Reading read(const std::string& boundary, std::span<const uint8_t> body, uint8_t pieceSeed) {
    Reading r;
    pacs::MultipartReader reader(
        boundary, kMaxPart, [&r](const pacs::MultipartReader::Headers& headers, std::span<const uint8_t> b) {
            std::string flat;
            for (const auto& [name, value] : headers) flat += name + ':' + value + '\n';
            flat.append(reinterpret_cast<const char*>(b.data()), b.size());
            r.parts.push_back(std::move(flat));
            return true;
        });
    size_t step = pieceSeed == 0 ? body.size() : pieceSeed;
    while (!body.empty()) {
        const size_t n = std::min(step, body.size());
        if (!reader.feed(body.first(n))) {
            r.failed = true;
            break;
        }
        body = body.subspan(n);
        step = step % 97 + 1; // 1 … 97 bytes: a delimiter split at every place
    }
    r.complete = reader.complete();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t eol = text.find('\n');
    if (eol == std::string_view::npos) return 0;
    const std::string_view contentType = text.substr(0, eol);
    (void)pacs::mediaType(contentType);
    const std::string boundary = pacs::multipartBoundary(contentType);
    if (boundary.empty()) return 0;
    if (boundary.size() > 70) __builtin_trap();
    const std::span<const uint8_t> body(data + eol + 1, size - eol - 1);
    const Reading whole = read(boundary, body, 0);
    const Reading pieces = read(boundary, body, uint8_t(1 + size % 13));
    if (whole.parts != pieces.parts || whole.complete != pieces.complete || whole.failed != pieces.failed)
        __builtin_trap();
    return 0;
}
