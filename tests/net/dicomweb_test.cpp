// The DICOMweb client's readers without a network: multipart bodies, QIDO-RS JSON, query addresses,
// the instance UID of a Part-10 file.

#include "net/dicomweb.h"
#include "net/multipart.h"
#include "net/received_store.h"

#include "net_test_util.h"

#include <gtest/gtest.h>

using namespace pacs;
using namespace nettest;

namespace {

// One delivered part: its content-type value, empty when absent, and its body bytes.
struct Part {
    std::string type, body;
};

// Feeds the body in pieces of `piece` bytes; the parts read, whether the body was whole, the error.
struct Reading {
    std::vector<Part> parts;
    bool ok = true, complete = false;
    std::string error;
};

// Feeding stops at the first feed that returns false, and complete() and error() are sampled only
// after the last feed. substr clamps the last piece, so a 10-byte body fed in pieces of 4 goes in
// as 4, 4 and 2 bytes.
Reading readBody(const std::string& boundary, std::string_view body, size_t piece, size_t maxPart = 1 << 20) {
    Reading r;
    MultipartReader reader(
        boundary, maxPart, [&](const MultipartReader::Headers& h, std::span<const uint8_t> b) {
            const auto t = h.find("content-type");
            r.parts.push_back({t == h.end() ? "" : t->second, std::string(b.begin(), b.end())});
            return true;
        });
    for (size_t at = 0; at < body.size() && r.ok; at += piece)
        r.ok = reader.feed(bytes(body.substr(at, piece)));
    r.complete = reader.complete();
    r.error = reader.error();
    return r;
}

// The traps, in order: a preamble before the first delimiter, the near-miss "--b0undar" inside the
// first body, spaces and a tab after the second delimiter, a lower-case header name, a padded
// extra header, a body starting with CRLF, and text after the closing delimiter.
const std::string kTwoParts = "preamble text\r\n"
                              "--b0undary\r\n"
                              "Content-Type: application/dicom\r\n"
                              "\r\n"
                              "first\r\n--b0undar\r\n"
                              "--b0undary \t\r\n"
                              "content-type: application/dicom\r\n"
                              "X-Extra:  spaced  \r\n"
                              "\r\n"
                              "\r\nsecond\r\n"
                              "--b0undary--\r\n"
                              "epilogue";

} // namespace

TEST(MultipartBoundary, ComesOnlyFromAWellFormedMultipartType) {
    struct Case {
        const char* name;
        std::string type, boundary;
    };
    // Each case pairs a Content-Type value with the boundary expected from it, and an empty string
    // means the value was refused. The 70 and 71 character cases mark the longest accepted length.
    const Case cases[] = {
        {"plain", "multipart/related; type=\"application/dicom\"; boundary=abc123", "abc123"},
        {"quoted with a semicolon in another parameter",
         "Multipart/Related; type=\"a;b\"; Boundary=\"x y:z\"", "x y:z"},
        {"not multipart", "application/dicom; boundary=abc", ""},
        {"no boundary", "multipart/related; type=\"application/dicom\"", ""},
        {"empty boundary", "multipart/related; boundary=\"\"", ""},
        {"71 characters", "multipart/related; boundary=" + std::string(71, 'a'), ""},
        {"70 characters", "multipart/related; boundary=" + std::string(70, 'a'), std::string(70, 'a')},
        {"character outside the set", "multipart/related; boundary=\"a*b\"", ""},
        {"ends in a space", "multipart/related; boundary=\"ab \"", ""},
        {"two boundaries", "multipart/related; boundary=a; boundary=b", ""},
        {"unterminated quote", "multipart/related; boundary=\"abc", ""},
        {"junk between parameters", "multipart/related; boundary=abc junk", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(multipartBoundary(c.type), c.boundary);
    }
}

TEST(MultipartReader, ReadsPartsWhateverThePiecesTheyArriveIn) {
    // A piece of 1 byte splits every delimiter across feeds, 3 and 7 split them at uneven places,
    // and 4096 delivers the whole body in one feed.
    for (size_t piece : {size_t(1), size_t(3), size_t(7), size_t(4096)}) {
        SCOPED_TRACE(piece);
        const Reading r = readBody("b0undary", kTwoParts, piece);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.complete);
        ASSERT_EQ(r.parts.size(), 2u);
        // The CRLF before a delimiter belongs to the delimiter, so the near-miss line stays in the
        // body while the trailing CRLF does not.
        EXPECT_EQ(r.parts[0].body, "first\r\n--b0undar");
        EXPECT_EQ(r.parts[1].type, "application/dicom");
        EXPECT_EQ(r.parts[1].body, "\r\nsecond");
    }
}

TEST(MultipartReader, RefusesMalformedOrOversizedBodies) {
    struct Case {
        const char* name;
        std::string body;
        size_t maxPart;
        size_t partsBefore;
    };
    // partsBefore counts the parts delivered before the failure. In the last case, "ok" is
    // delivered and then the 5000-byte second part passes its 1000-byte cap.
    const Case cases[] = {
        {"no boundary within the preamble limit", std::string(70000, 'x'), 1 << 20, 0},
        {"boundary followed by other text", "--b0undary\r\n\r\nA\r\n--b0undaryX\r\n\r\nB\r\n--b0undary--",
         1 << 20, 0},
        {"header line without a colon",
         "--b0undary\r\nContent-Type application/dicom\r\n\r\nA\r\n--b0undary--", 1 << 20, 0},
        {"folded header line", "--b0undary\r\nA: b\r\n c\r\n\r\nA\r\n--b0undary--", 1 << 20, 0},
        {"header block without end", "--b0undary\r\nA: " + std::string(20000, 'b'), 1 << 20, 0},
        {"part above its cap", "--b0undary\r\n\r\n" + std::string(2000, 'p') + "\r\n--b0undary--", 1000, 0},
        {"second part above its cap", "--b0undary\r\n\r\nok\r\n--b0undary\r\n\r\n" + std::string(5000, 'p'),
         1000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = readBody("b0undary", c.body, 512, c.maxPart);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.complete);
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.parts.size(), c.partsBefore);
    }
}

TEST(MultipartReader, BodyWithoutItsClosingDelimiterIsNotComplete) {
    // The second part "B" has no delimiter to end it, so it is never delivered. The reader reports
    // no error but is not complete.
    const Reading r = readBody("b0undary", "--b0undary\r\n\r\nA\r\n--b0undary\r\n\r\nB", 64);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.parts.size(), 1u);
}

TEST(QidoAnswer, ReadsTheStudyAttributesOfTheJsonModel) {
    // The second study has a PN attribute without a Value, which must read as an empty name. The
    // instance count is a JSON number, not a string.
    const std::string json = R"([{
        "00100010": {"vr": "PN", "Value": [{"Alphabetic": "DOE^JOHN"}]},
        "00100020": {"vr": "LO", "Value": ["ID7"]},
        "00080020": {"vr": "DA", "Value": ["20240102"]},
        "00081030": {"vr": "LO", "Value": ["Chest"]},
        "0020000D": {"vr": "UI", "Value": ["1.2.3"]},
        "00080061": {"vr": "CS", "Value": ["CT", "SR"]},
        "00201208": {"vr": "IS", "Value": [300]}
      }, {"0020000D": {"vr": "UI", "Value": ["1.2.4"]}, "00100010": {"vr": "PN"}}])";
    std::vector<StudyRecord> studies;
    ASSERT_TRUE(parseStudiesJson(json, studies));
    ASSERT_EQ(studies.size(), 2u);
    EXPECT_EQ(studies[0].patientName, "DOE^JOHN");
    EXPECT_EQ(studies[0].patientId, "ID7");
    EXPECT_EQ(studies[0].studyDate, "20240102");
    EXPECT_EQ(studies[0].studyDescription, "Chest");
    EXPECT_EQ(studies[0].studyInstanceUid, "1.2.3");
    // Multiple values are joined with a backslash, so ["CT", "SR"] becomes CT\SR.
    EXPECT_EQ(studies[0].modalitiesInStudy, "CT\\SR");
    EXPECT_EQ(studies[1].studyInstanceUid, "1.2.4");
    EXPECT_EQ(studies[1].patientName, "");
    EXPECT_EQ(studyInstanceCount(json), 300);
}

TEST(QidoAnswer, RefusesWhatIsNotAnArrayOfObjects) {
    // Each case must be refused: an object, an array of numbers, an unclosed array, HTML and null.
    for (const char* json : {"{}", "[1, 2]", "[{\"a\": 1}", "<html>", "null"}) {
        SCOPED_TRACE(json);
        std::vector<StudyRecord> studies;
        EXPECT_FALSE(parseStudiesJson(json, studies));
    }
    std::vector<StudyRecord> none;
    EXPECT_TRUE(parseStudiesJson("", none)); // 204 No Content
    EXPECT_TRUE(none.empty());
}

TEST(QidoAddress, CarriesTheFiltersEncodedWhereTheyMustBe) {
    // A trailing slash on the base is not doubled. With no filters only the includefield
    // parameters remain.
    EXPECT_EQ(qidoStudiesUrl("http://h/dicom-web/", "", "", ""),
              "http://h/dicom-web/studies?includefield=00081030&includefield=00080061");
    // Matching characters stay as they are; separators, spaces and non-ASCII bytes are encoded.
    EXPECT_EQ(qidoStudiesUrl("http://h/dw", "DOE^J* &x=1#\xD0\x98", "20240101-", "CT"),
              "http://h/dw/"
              "studies?includefield=00081030&includefield=00080061&PatientName=DOE^J*%20%26x%3D1%23%D0%98"
              "&ModalitiesInStudy=CT&StudyDate=20240101-");
}

TEST(DicomWebAddress, OnlyHttpAndHttpsNameAServer) {
    // The scheme is matched without regard to case; a bare host, another scheme, or "http:" with
    // one slash is refused.
    EXPECT_TRUE(isDicomWebAddress("http://127.0.0.1:8042/dicom-web"));
    EXPECT_TRUE(isDicomWebAddress("HTTPS://pacs.example/dw"));
    EXPECT_FALSE(isDicomWebAddress("127.0.0.1"));
    EXPECT_FALSE(isDicomWebAddress("ftp://host"));
    EXPECT_FALSE(isDicomWebAddress("http:/host"));
}

TEST(Part10File, InstanceUidComesFromTheMetaGroup) {
    const std::string file = part10Bytes("1.2.840.10008.5.1.4.1.1.2", "1.2.3.4.5", "1.2.840.10008.1.2.1", {});
    EXPECT_EQ(part10InstanceUid(bytes(file)), "1.2.3.4.5");
    // A file cut to 200 bytes yields no UID, and neither does a file too short for the preamble.
    EXPECT_EQ(part10InstanceUid(bytes(file.substr(0, 200))), "");
    EXPECT_EQ(part10InstanceUid(bytes("no preamble")), "");
    std::string noMagic = file;
    // Offset 128 is the first byte of the "DICM" marker after the 128-byte preamble, so changing
    // it must make the file unreadable.
    noMagic[128] = 'X';
    EXPECT_EQ(part10InstanceUid(bytes(noMagic)), "");
}
