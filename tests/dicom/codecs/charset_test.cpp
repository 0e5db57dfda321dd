// Display text of DICOM strings by Specific Character Set.

#include "reference_support.h"

#include "dicom/charset.h"
#include "dicom/dicom_reader.h"

#include <sstream>

namespace {

using namespace codectest;

std::string fromHex(const std::string& hex) {
    std::string out;
    // Reads two hex digits per character; a lone trailing digit is ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Person names end with padding and, in some files, an empty last component.
std::string trimName(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0' || s.back() == '=')) s.pop_back();
    return s;
}

TEST(Charset, SampleFilesShowTheExpectedNames) {
    // The script prints one line per file with four fields: the character set, the raw name and
    // the expected text, each in hex, then the path. Hex keeps spaces and arbitrary bytes from
    // splitting the whitespace-separated fields.
    const fs::path dir = testing_support::testData() / "pydicom/charset_files";
    ASSERT_TRUE(fs::is_directory(dir));
    const fs::path script = scriptPath("charset_names.py");
    TempDir out;
    std::string command = "/usr/bin/python3 " + quoted(script);
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".dcm") command += " " + quoted(e.path());
    // Standard error is discarded, and the test fails if the script exits with a nonzero status.
    ASSERT_EQ(std::system((command + " > " + quoted(out.path() / "names.txt") + " 2>/dev/null").c_str()), 0);
    int checked = 0;
    for (const std::string& line : readLines(out.path() / "names.txt")) {
        std::istringstream fields(line);
        std::string charsetHex, rawHex, expectedHex, path;
        fields >> charsetHex >> rawHex >> expectedHex >> path;
        SCOPED_TRACE(path);
        const std::string charset = fromHex(charsetHex), raw = fromHex(rawHex);
        EXPECT_EQ(trimName(vel::dicomTextToUtf8(raw, charset)), trimName(fromHex(expectedHex)));

        // The record keeps the raw name and the dataset's character set for this conversion.
        vel::DicomImage image;
        vel::parseDicom(readBytes(path), image);
        // The record's name starts with the raw bytes unchanged; any padding after them is not
        // compared.
        EXPECT_EQ(image.patientName.substr(0, raw.size()), raw);
        EXPECT_EQ(trimName(image.specificCharacterSet), trimName(charset));
        ++checked;
    }
    // Requires a minimum count, so an empty or truncated script output cannot pass unnoticed.
    EXPECT_GE(checked, 14);
}

TEST(Charset, ConvertsByTheDeclaredSet) {
    struct Case {
        const char* name;
        std::string charset, raw, expected;
    };
    // An empty or unknown set falls back to Latin-1 for bytes that are not valid UTF-8. Padding
    // after the set name is ignored. Under ISO 2022, escapes switch sets, two-byte characters are
    // kept whole, and unknown escapes or cut characters show as the replacement character.
    const Case cases[] = {
        {"no character set keeps UTF-8", "", "Ren\xC3\xA9", "Ren\xC3\xA9"},
        {"no character set reads other bytes as Latin-1", "", "Ren\xE9", "Ren\xC3\xA9"},
        {"ISO_IR 6 reads other bytes as Latin-1", "ISO_IR 6", "Ren\xE9", "Ren\xC3\xA9"},
        {"Latin-2", "ISO_IR 101", "\xB1", "\xC4\x85"},
        {"Cyrillic", "ISO_IR 144", "\xBF\xE0\xD8\xD2\xD5\xE2",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"Thai", "ISO_IR 166", "\xA1", "\xE0\xB8\x81"},
        {"half-width katakana", "ISO_IR 13", "\xB1", "\xEF\xBD\xB1"},
        {"GBK", "GBK", "\xCD\xF5", "\xE7\x8E\x8B"},
        {"invalid UTF-8 becomes a replacement character", "ISO_IR 192",
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"an unknown set falls back to Latin-1", "ISO_IR 999", "\xE9", "\xC3\xA9"},
        {"trailing padding of the set is ignored", "ISO_IR 100 ", "\xE9", "\xC3\xA9"},
        {"ISO 2022 escape to Latin-1 in G1", "\\ISO 2022 IR 100", "a\x1B-A\xE9", "a\xC3\xA9"},
        {"JIS X 0208 pairs are not split at '^'", "\\ISO 2022 IR 87", "\x1B$B$^\x1B(B", "\xE3\x81\xBE"},
        {"an unknown escape is shown as a replacement", "\\ISO 2022 IR 87", "a\x1B%Zb", "a\xEF\xBF\xBD%Zb"},
        {"a cut two-byte character is a replacement", "\\ISO 2022 IR 87", "\x1B$B$", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vel::dicomTextToUtf8(c.raw, c.charset), c.expected);
    }
}

} // namespace
