#pragma once
// The PACS part of the built-in self-test: the real dialog driven against the server that
// VELDOR_SELFTEST_PACS names ("HOST:PORT:AET", or an http(s) base address for DICOMweb): Check,
// Search, the first study, Download. Each step is reported; the files go to the caller to open.

#include "net/ui/pacs_dialog.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

struct PacsSelfTestServer {
    std::string host; // a host, or the whole http(s) address
    std::string port, aet;
};

// The server of a VELDOR_SELFTEST_PACS value; nothing when it is malformed.
std::optional<PacsSelfTestServer> parsePacsSelfTest(std::string_view value);

using PacsSelfTestCheck = std::function<void(const std::string& name, bool ok, const std::string& detail)>;

// Shows the dialog over parent (settings in settingsPath, never the user's pacs.ini), runs the four
// steps through its buttons and closes it; returns the number of files handed to onFiles.
int runPacsSelfTest(QWidget* parent, const PacsColours& colours, const PacsSelfTestServer& server,
                    const std::filesystem::path& settingsPath, const PacsFilesHandler& onFiles,
                    const PacsSelfTestCheck& check);

} // namespace vel
