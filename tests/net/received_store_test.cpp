/*
 * Tests where storeReceivedObject writes a received object and what it writes: a Part 10 file of
 * preamble, meta group and the data set as received, at base/folder/recv_NNNN.dcm. The base comes
 * from VELDOR_PACS_DIR, else VELDOR/PACS under LOCALAPPDATA; the folder is the UID when
 * instanceFolderName accepts it, else misc. Each test sets its own base through ScopedEnv inside a
 * TempDir.
 */
#include "net/received_store.h"
#include "net/uids.h"

#include "net_test_util.h"

#include <gtest/gtest.h>

using namespace pacs;
using namespace nettest;
namespace fs = std::filesystem;

namespace {

// A 16-bit value as two little-endian bytes.
std::vector<uint8_t> le16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

// A group 0002 element in explicit VR with a 16-bit length; padded must already have even length.
std::vector<uint8_t> metaElement(uint16_t element, std::string_view vr, std::string_view padded) {
    return concat({le16(2), le16(element), bytes(vr), le16(uint16_t(padded.size())), bytes(padded)});
}

// Counts regular files at any depth, to show nothing was written elsewhere.
size_t filesUnder(const fs::path& dir) {
    size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir)) n += e.is_regular_file();
    return n;
}

} // namespace

TEST(InstanceFolder, OnlyPlainUidsNameAFolder) {
    struct Case {
        const char* name;
        std::string uid, folder;
    };
    // Only non-empty strings of digits and single inner dots, at most 64 characters, name a
    // folder; anything else, a lone dot or a NUL included, gives misc.
    const Case cases[] = {
        {"plain UID", "1.2.840.113619.2.1", "1.2.840.113619.2.1"},
        {"64 characters", std::string(64, '1'), std::string(64, '1')},
        {"65 characters", std::string(65, '1'), "misc"},
        {"empty", "", "misc"},
        {"parent folder", "..", "misc"},
        {"double dot inside", "1.2..3", "misc"},
        {"a lone dot names the base folder", ".", "misc"},
        {"leading dot", ".1.2", "misc"},
        {"trailing dot", "1.2.", "misc"},
        {"climbing path", "../../etc", "misc"},
        {"slash", "1.2/3", "misc"},
        {"absolute path", "/tmp/x", "misc"},
        {"backslash", "1\\2", "misc"},
        {"letters", "1.2.abc", "misc"},
        {"trailing NUL", std::string("1.2\0", 4), "misc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(instanceFolderName(c.uid), c.folder);
    }
}

TEST(ReceivedObject, WritesPreambleMetaGroupAndTheDataSetUnchanged) {
    TempDir dir;
    ScopedEnv env("VELDOR_PACS_DIR", dir.path().c_str());
    const std::vector<uint8_t> data = {0x08, 0x00, 0x16, 0x00, 2, 0, 0, 0, 'x', 0};
    const StoredObject stored =
        storeReceivedObject("1.2.840.10008.5.1.4.1.1.2", "1.2.3", "1.2.840.10008.1.2.1", data, 12);
    ASSERT_TRUE(stored.ok()) << stored.error;
    EXPECT_EQ(stored.path, dir.path() / "1.2.3" / "recv_0012.dcm");

    // Version with its two reserved bytes and 4-byte length, then SOP class, instance, transfer
    // syntax, implementation class UID and version name, each UID NUL-padded to even length, e.g.
    // "1.2.3" to 6 bytes.
    const auto meta = concat({
        concat({le16(2), le16(1), bytes("OB"), {0, 0}, {2, 0, 0, 0}, {0, 1}}),
        metaElement(0x0002, "UI", std::string("1.2.840.10008.5.1.4.1.1.2\0", 26)),
        metaElement(0x0003, "UI", std::string("1.2.3\0", 6)),
        metaElement(0x0010, "UI", "1.2.840.10008.1.2.1" + std::string(1, '\0')),
        metaElement(0x0012, "UI",
                    std::string(kImplementationClassUid) +
                        std::string(kImplementationClassUid.size() % 2, '\0')),
        metaElement(0x0013, "SH", "VELDOR"),
    });
    // 128 zero bytes and "DICM", then the group length element holding the meta size; only its low
    // two bytes are set, as the meta is far below 65536 bytes.
    const auto expected = concat({std::vector<uint8_t>(128, 0), bytes("DICM"),
                                  concat({le16(2),
                                          le16(0),
                                          bytes("UL"),
                                          le16(4),
                                          {uint8_t(meta.size()), uint8_t(meta.size() >> 8), 0, 0}}),
                                  meta, data});
    // The data set follows the meta group byte for byte.
    EXPECT_EQ(readFile(stored.path), expected);
    EXPECT_EQ(filesUnder(dir.path()), 1u) << "no temporary file is left behind";
}

TEST(ReceivedObject, ClimbingUidsLandInMisc) {
    TempDir dir;
    const fs::path base = dir.path() / "pacs";
    ScopedEnv env("VELDOR_PACS_DIR", base.c_str());
    const std::vector<uint8_t> data = {1, 2, 3, 4};
    int index = 0;
    // Each climbing or absolute UID goes to misc; indexes 0 to 3 name the four files.
    for (const char* uid : {"../../escaped", "..", "/tmp/abs", "1.2/../../x"}) {
        SCOPED_TRACE(uid);
        const StoredObject stored = storeReceivedObject("1.2", uid, "1.2.840.10008.1.2", data, index);
        ASSERT_TRUE(stored.ok()) << stored.error;
        EXPECT_EQ(stored.path, base / "misc" / ("recv_000" + std::to_string(index) + ".dcm"));
        ++index;
    }
    // All four files under the test folder are in misc, so none left the base.
    EXPECT_EQ(filesUnder(dir.path()), 4u);
    EXPECT_EQ(filesUnder(base / "misc"), 4u);
}

TEST(ReceivedObject, SameIndexOverwritesWholeFile) {
    TempDir dir;
    ScopedEnv env("VELDOR_PACS_DIR", dir.path().c_str());
    const std::vector<uint8_t> longer(1000, 7), shorter(10, 9);
    ASSERT_TRUE(storeReceivedObject("1.2", "1.5", "1.2.840.10008.1.2", longer, 0).ok());
    const StoredObject again = storeReceivedObject("1.2", "1.5", "1.2.840.10008.1.2", shorter, 0);
    ASSERT_TRUE(again.ok());
    const auto content = readFile(again.path);
    ASSERT_GE(content.size(), shorter.size());
    // Rewriting index 0 with 10 bytes after 1000 leaves a file of exactly the new size ending in
    // the new data, so no tail of the old file survives.
    EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), content.end() - ptrdiff_t(shorter.size())));
    EXPECT_EQ(content.size(), part10Bytes("1.2", "1.5", "1.2.840.10008.1.2", shorter).size());
    EXPECT_EQ(filesUnder(dir.path()), 1u);
}

TEST(ReceivedObject, GoesBelowTheApplicationDataFolderWithoutTheVariable) {
    TempDir dir;
    // With VELDOR_PACS_DIR given nullptr, the expected path shows the base falling back to
    // LOCALAPPDATA.
    ScopedEnv pacsDir("VELDOR_PACS_DIR", nullptr);
    ScopedEnv local("LOCALAPPDATA", dir.path().c_str());
    const StoredObject stored = storeReceivedObject("1.2", "1.7", "1.2.840.10008.1.2", bytes("ab"), 3);
    ASSERT_TRUE(stored.ok()) << stored.error;
    EXPECT_EQ(stored.path, dir.path() / "VELDOR" / "PACS" / "1.7" / "recv_0003.dcm");
}

TEST(ReceivedObject, UnwritableFolderReportsAnErrorAndWritesNothing) {
    TempDir dir;
    const fs::path blocker = dir.path() / "not-a-folder";
    std::ofstream(blocker) << "x";
    // The base is a regular file, so no folder can be made below it.
    ScopedEnv env("VELDOR_PACS_DIR", blocker.c_str());
    const StoredObject stored = storeReceivedObject("1.2", "1.9", "1.2.840.10008.1.2", bytes("ab"), 0);
    EXPECT_FALSE(stored.ok());
    EXPECT_TRUE(stored.path.empty());
    // The error starts with ERR and names the path it meant to write, and the blocker stays the
    // only file.
    EXPECT_EQ(stored.error.rfind("ERR", 0), 0u) << stored.error;
    EXPECT_NE(stored.error.find((blocker / "1.9" / "recv_0000.dcm").string()), std::string::npos)
        << stored.error;
    EXPECT_EQ(filesUnder(dir.path()), 1u);
}
