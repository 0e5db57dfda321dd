#pragma once
// The command-line network test: one association with a server, C-ECHO, C-FIND of all studies and
// C-GET of each, every step logged to a text file.

#include <string>
#include <vector>

namespace pacs {

// Exit codes of the test besides 0 (files received).
enum PacsTestExit : int { kLogNotOpened = 10, kNotAssociated = 11, kNoFiles = 12 };

// args are the words after --pacstest: [host [port [called AE [log path]]]], defaulting to 127.0.0.1,
// 4242, "ORTHANC" and pacs_test.log in the temporary folder. Returns the process exit code.
int pacsTest(const std::vector<std::string>& args);

} // namespace pacs
