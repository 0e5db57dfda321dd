#pragma once
// A strict, streaming reader of multipart/related bodies (RFC 2046, 2387), as WADO-RS answers come:
// the boundary from the Content-Type, then parts fed in as the bytes arrive. Anything that is not a
// well-formed body ends the reading; every part and every header block is bounded.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pacs {

// The boundary of a multipart Content-Type (1 to 70 characters of the permitted set, quoted or
// not); empty when the type is not multipart or the boundary is missing or malformed.
std::string multipartBoundary(std::string_view contentType);

// The media type of a Content-Type value, lower case, without parameters ("application/dicom").
std::string mediaType(std::string_view contentType);

class MultipartReader {
  public:
    // Part headers by lower-case name.
    using Headers = std::map<std::string, std::string>;
    // Returns false to stop reading.
    using PartSink = std::function<bool(const Headers& headers, std::span<const uint8_t> body)>;

    MultipartReader(std::string boundary, size_t maxPart, PartSink sink);

    // Takes the next bytes of the body; false once the body is malformed, a part is too large or the
    // sink said stop (later calls then do nothing and return false).
    bool feed(std::span<const uint8_t> bytes);
    // True once the closing delimiter has been read: the body is whole.
    bool complete() const { return state_ == State::Done; }
    const std::string& error() const { return error_; }

  private:
    enum class State { Preamble, Headers, Body, Done, Failed };
    enum class Line { Incomplete, Close, Next, Bad };
    bool step();
    bool fail(const char* why);
    // What follows a delimiter that ends at `at`; `next` gets where the next part's headers begin.
    Line delimiterLine(size_t at, size_t& next) const;
    // Finds the next delimiter whose line is whole; false while more bytes are needed.
    bool findDelimiter(size_t limit, size_t& found, Line& line, size_t& next, const char* tooLong);
    bool takeHeaders();
    bool takeBody();

    std::string delimiter_; // "\r\n--" + boundary
    size_t maxPart_;
    PartSink sink_;
    std::vector<uint8_t> pending_;
    size_t scanFrom_ = 0;
    Headers headers_;
    State state_ = State::Preamble;
    std::string error_;
};

} // namespace pacs
