// How links are classified and turned into addresses and file names, and how the services' answers
// are read.

#include "net/link_download.h"
#include "net/link_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vel;

namespace {

// Copies the characters into a byte vector, the input type the answer parsers take.
std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

} // namespace

// Links are classified by host substrings found anywhere in the link. The Yandex check is
// case-sensitive and runs before the Google one, so a Google address with the Yandex host in its
// query counts as Yandex. The cloud-page check lowers the case first, and such links stay Direct.
TEST(LinkKinds, ByHostSubstring) {
    struct Case {
        const char* link;
        LinkKind kind;
        bool cloudPage;
    };
    for (const Case& c : {
             Case{"https://yadi.sk/d/AbCd", LinkKind::Yandex, false},
             Case{"https://disk.yandex.ru/d/AbCd", LinkKind::Yandex, false},
             Case{"https://disk.yandex.com.tr/i/AbCd", LinkKind::Yandex, false},
             Case{"https://DISK.YANDEX.ru/d/AbCd", LinkKind::Direct, false}, // case-sensitive
             Case{"https://drive.google.com/file/d/ID/view", LinkKind::Google, false},
             Case{"https://docs.google.com/uc?id=ID", LinkKind::Google, false},
             Case{"https://drive.google.com/?q=disk.yandex.ru", LinkKind::Yandex, false}, // Yandex first
             Case{"https://cloud.mail.ru/public/Ab/Cd", LinkKind::Direct, true},
             Case{"https://CLOUD.Mail.RU/public/Ab/Cd", LinkKind::Direct, true}, // compared lower-cased
             Case{"http://example.org/study.zip", LinkKind::Direct, false},
         }) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(classifyLink(c.link), c.kind);
        EXPECT_EQ(isCloudPageLink(c.link), c.cloudPage);
    }
}

// As the cases show, the id is taken after "/d/" up to the next "/", "?" or "#", or from the id
// query parameter up to "&"; a missing or empty id gives an empty string.
TEST(LinkKinds, GoogleFileId) {
    struct Case {
        const char* link;
        const char* id;
    };
    for (const Case& c : {
             Case{"https://drive.google.com/file/d/1AbC-x_9/view?usp=sharing", "1AbC-x_9"},
             Case{"https://drive.google.com/open?id=1AbC&x=1", "1AbC"},
             Case{"https://docs.google.com/document/d/XyZ#heading", "XyZ"},
             Case{"https://drive.google.com/file/d/XyZ?usp=drivesdk", "XyZ"},
             Case{"https://drive.google.com/uc?export=download&id=Last", "Last"},
             Case{"https://drive.google.com/drive/folders", ""},
             Case{"https://drive.google.com/file/d//view", ""},
         }) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(googleFileId(c.link), c.id);
    }
}

TEST(LinkKinds, PlannedAddresses) {
    LinkHosts hosts;
    const std::filesystem::path folder = "/tmp/VELDOR_dl";
    LinkJob y;
    // The Yandex job asks the public API with the whole link percent-encoded as public_key, the
    // space becoming %20, and keeps the link itself as downloadUrl.
    ASSERT_TRUE(planLinkJob("https://disk.yandex.ru/d/Ab Cd", folder, hosts, y));
    EXPECT_EQ(y.apiUrl, "https://cloud-api.yandex.net/v1/disk/public/resources/download?public_key="
                        "https%3A%2F%2Fdisk.yandex.ru%2Fd%2FAb%20Cd");
    EXPECT_EQ(y.downloadUrl, "https://disk.yandex.ru/d/Ab Cd");
    LinkJob g;
    // A Google link becomes a direct download address carrying confirm=t and the extracted id,
    // with no API step.
    ASSERT_TRUE(planLinkJob("https://drive.google.com/file/d/1AbC/view", folder, hosts, g));
    EXPECT_EQ(g.downloadUrl, "https://drive.google.com/uc?export=download&confirm=t&id=1AbC");
    EXPECT_TRUE(g.apiUrl.empty());
    // The name comes from the last segment of the download address, "uc", which is shorter than
    // the 4-character minimum, so the default name is used.
    EXPECT_EQ(g.destPath, folder / "veldor_dl"); // "uc" is too short a name
    LinkJob none;
    // A Drive address without a file id cannot be planned, so planLinkJob returns false.
    EXPECT_FALSE(planLinkJob("https://drive.google.com/drive/my-drive", folder, hosts, none));
    LinkJob d;
    ASSERT_TRUE(planLinkJob("http://127.0.0.1:8/a/study.zip?dl=1", folder, hosts, d));
    // For a direct link the query is cut from the file name, and no API address is set.
    EXPECT_EQ(d.destPath, folder / "study.zip");
    EXPECT_TRUE(d.apiUrl.empty());
}

// Every byte outside A-Z, a-z, 0-9 and -_.~ becomes "%" plus two upper-case hex digits, and a
// multi-byte character is encoded byte by byte.
TEST(LinkText, PercentEncodeKeepsOnlyUnreserved) {
    EXPECT_EQ(percentEncode("AZaz09-_.~"), "AZaz09-_.~");
    EXPECT_EQ(percentEncode("a b/?&=%"), "a%20b%2F%3F%26%3D%25");
    EXPECT_EQ(percentEncode("\xD0\xB6\x01\xFF"), "%D0%B6%01%FF");
}

// The name is what follows the last "/" or backslash of the whole address, cut at "?" or "#", and
// is kept only at 4 to 199 characters; anything else gives the default name. In the "next=/b" case
// the last "/" leaves "b", which is too short.
TEST(LinkText, FileNameRule) {
    struct Case {
        std::string url;
        std::string name;
    };
    for (const Case& c : {
             Case{"http://h/dir/study.zip", "study.zip"},
             Case{"http://h/dir/", "veldor_dl"},
             Case{"http://h/a.z", "veldor_dl"}, // 3 characters
             Case{"http://h/abcd", "abcd"},
             Case{"http://h/x/file.dcm?token=12#part", "file.dcm"},
             Case{"http://h/x/file.dcm?next=/b", "veldor_dl"}, // the last "/" is in the query
             Case{"http://h/" + std::string(199, 'n'), std::string(199, 'n')},
             Case{"http://h/" + std::string(200, 'n'), "veldor_dl"},
             Case{"http://h/evil\\..\\..\\name.zip", "name.zip"},
         }) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(linkFileName(c.url), c.name);
    }
}

// The address is the stock url with "\/" decoded and trailing slashes trimmed, then "/stock/get/",
// the token, "/" and the percent-encoded last name found before the token; here "CT scan ж.zip"
// wins over "folder".
TEST(LinkAnswers, CloudPage) {
    const std::string good =
        R"({"name":"folder","weblink":{"name":"CT scan ж.zip"},"dwl_token":"T0k",)"
        R"("x":{"stock":{"count":{"all":1},"url":"https:\/\/cdn.example\/weblink\/\/"}}})";
    struct Case {
        const char* what;
        std::string page;
        std::string url;
    };
    // Each failing case gives an empty address: a missing or empty token, a name only after the
    // token, no stock entry, a url too far after the stock count, or a url made only of slashes.
    for (const Case& c : {
             Case{"the last name before the token", good,
                  "https://cdn.example/weblink/stock/get/T0k/CT%20scan%20%D0%B6.zip"},
             Case{"no token", R"({"name":"a.zip","stock":{"count":{},"url":"https:\/\/c"}})", ""},
             Case{"empty token",
                  R"({"name":"a.zip","dwl_token":"","stock":{"count":{},"url":"https:\/\/c"}})", ""},
             Case{"name only after the token",
                  R"({"dwl_token":"T","name":"a.zip","stock":{"count":{},"url":"https:\/\/c"}})", ""},
             Case{"no stock entry", R"({"name":"a.zip","dwl_token":"T","url":"https:\/\/c"})", ""},
             Case{"url too far from the stock count",
                  R"({"name":"a.zip","dwl_token":"T","stock":{"count":{)" + std::string(130, ' ') +
                      R"(},"url":"https:\/\/c"}})",
                  ""},
             Case{"only slashes", R"({"name":"a.zip","dwl_token":"T","stock":{"count":{},"url":"\/\/"}})",
                  ""},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(resolveCloudPage(bytes(c.page)), c.url);
    }
}

TEST(LinkAnswers, HrefKeyWithoutSpaces) {
    std::string value;
    // The key must be followed directly by a colon and an opening quote; within the value only
    // "\/" becomes "/", and other escapes stay as written.
    EXPECT_TRUE(findQuotedValue(bytes(R"({"href":"https:\/\/h\/f?a=1\u0026b","m":1})"), "href", 0, value));
    EXPECT_EQ(value, R"(https://h/f?a=1\u0026b)"); // only "\/" is decoded
    // A space after the colon, a value without its closing quote, and a missing key all give
    // false.
    EXPECT_FALSE(findQuotedValue(bytes(R"({"href": "https://h"})"), "href", 0, value));
    EXPECT_FALSE(findQuotedValue(bytes(R"({"href":"unterminated)"), "href", 0, value));
    EXPECT_FALSE(findQuotedValue(bytes(R"({"error":"DiskNotFoundError"})"), "href", 0, value));
}

// Backslashes count as separators, and "." and empty parts are dropped; a name that climbs out of
// the folder or ends at the folder itself, an absolute path, a drive prefix or an empty name gives
// an empty path.
TEST(LinkArchive, EntryNamesStayInsideTheFolder) {
    struct Case {
        const char* name;
        const char* path; // "" when refused
    };
    for (const Case& c : {
             Case{"series/IM0001.dcm", "series/IM0001.dcm"},
             Case{"./a//b.dcm", "a/b.dcm"},
             Case{"a\\b.dcm", "a/b.dcm"},
             Case{"../escape.dcm", ""},
             Case{"a/../../escape.dcm", ""},
             Case{"a/..", ""},
             Case{"/etc/passwd", ""},
             Case{"\\server\\share", ""},
             Case{"C:escape.dcm", ""},
             Case{"a\\..\\..\\escape.dcm", ""},
             Case{"", ""},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(safeEntryPath(c.name).generic_string(), c.path);
    }
}

// Only upper-case "PK" followed by one of the accepted byte pairs counts as a zip, and a head
// shorter than four bytes is refused.
TEST(LinkArchive, ZipSignature) {
    struct Case {
        std::vector<uint8_t> head;
        bool zip;
    };
    for (const Case& c : {
             Case{{'P', 'K', 3, 4}, true},
             Case{{'P', 'K', 5, 6}, true}, // an empty archive
             Case{{'P', 'K', 7, 8}, true},
             Case{{'P', 'K', 3, 6}, true},
             Case{{'P', 'K', 4, 3}, false},
             Case{{'P', 'K', 3}, false},
             Case{{'p', 'k', 3, 4}, false},
         }) {
        EXPECT_EQ(isZipSignature(c.head), c.zip);
    }
}
