// veldor-cli pacs: the network client's one-shot operations from the command line.
//   pacs echo HOST PORT CALLED [--calling AE]
//   pacs find HOST PORT CALLED [--patient P] [--date RANGE] [--modality M] [--calling AE]
//   pacs get  HOST PORT CALLED STUDYUID [--calling AE]
// With an http:// or https:// base address instead of HOST PORT CALLED the same run over DICOMweb;
// --user names the HTTP user, whose password comes from $VELDOR_PACS_PASSWORD (never the command line).

#include "commands.h"
#include "json_writer.h"
#include "net/dicomweb.h"
#include "net/pacs_client.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace cli {

namespace {

// The parsed command line: operation word, connection target, remaining plain words and the search
// filters.
struct PacsArgs {
    std::string operation;
    pacs::PacsTarget target;
    std::vector<std::string> positional;        // after HOST PORT CALLED (or the address)
    std::map<std::string, std::string> options; // --patient, --date, --modality
};

int pacsUsage() {
    std::fprintf(stderr, "usage: veldor-cli pacs echo HOST PORT CALLED [--calling AE]\n"
                         "       veldor-cli pacs find HOST PORT CALLED [--patient P] [--date RANGE] "
                         "[--modality M] [--calling AE]\n"
                         "       veldor-cli pacs get HOST PORT CALLED STUDYUID [--calling AE]\n"
                         "       (or http[s]://BASE instead of HOST PORT CALLED, with [--user NAME] and the "
                         "password in VELDOR_PACS_PASSWORD)\n");
    return 2;
}

// The whole string must be a decimal number from 1 to 65535: "0", "80x", "+80" and "" are all
// refused.
bool parsePort(const char* text, uint16_t& port) {
    unsigned value = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || value == 0 || value > 65535) return false;
    port = uint16_t(value);
    return true;
}

// Options may stand anywhere and each takes the next argument; an unknown option or one with no
// value after it fails the parse.
bool parseArgs(int argc, char** argv, PacsArgs& out) {
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (!word.starts_with("--")) {
            words.push_back(word);
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string name = word.substr(2);
        // --calling and --user go straight into the target, the three filters into the map; a
        // repeated option keeps its last value.
        if (name == "calling")
            out.target.callingAe = argv[++i];
        else if (name == "user")
            out.target.user = argv[++i];
        else if (name == "patient" || name == "date" || name == "modality")
            out.options[name] = argv[++i];
        else
            return false;
    }
    // At least the operation and the host or address must be present.
    if (words.size() < 2) return false;
    out.operation = words[0];
    out.target.host = words[1];
    size_t rest = 2;
    // A DICOMweb address needs no port or called AE; the password is taken only from the
    // environment and left untouched when the variable is unset.
    if (pacs::isDicomWebAddress(out.target.host)) {
        const char* password = std::getenv("VELDOR_PACS_PASSWORD");
        if (password) out.target.password = password;
    } else {
        // The classic form needs a valid port and the called AE; --user is refused here because
        // only DICOMweb uses it.
        if (words.size() < 4 || !parsePort(words[2].c_str(), out.target.port) || !out.target.user.empty())
            return false;
        out.target.calledAe = words[3];
        rest = 4;
    }
    out.positional.assign(words.begin() + ptrdiff_t(rest), words.end());
    return true;
}

// pacs::kOk maps to exit 0; any other code is printed as a number to stderr and gives exit 1.
int reportCode(const PacsArgs& a, int code) {
    if (code == pacs::kOk) return 0;
    std::fprintf(stderr, "pacs %s: %d\n", a.operation.c_str(), code);
    return 1;
}

int runFind(const PacsArgs& a) {
    std::vector<pacs::StudyRecord> studies;
    const auto option = [&](const char* name) {
        const auto it = a.options.find(name);
        return it == a.options.end() ? std::string() : it->second;
    };
    // Filters that were not given are passed as empty strings.
    const int code = pacs::pacsFind(a.target, option("patient"), option("date"), option("modality"), studies);
    // Records are printed before the code is checked, so whatever arrived is shown even when the
    // query ends with an error.
    for (const pacs::StudyRecord& s : studies) {
        JsonObject o;
        o.add("patientName", s.patientName)
            .add("patientId", s.patientId)
            .add("studyDate", s.studyDate)
            .add("studyDescription", s.studyDescription)
            .add("studyInstanceUid", s.studyInstanceUid)
            .add("modalitiesInStudy", s.modalitiesInStudy);
        std::printf("%s\n", o.str().c_str());
    }
    return reportCode(a, code);
}

int runGet(const PacsArgs& a) {
    pacs::GetCallbacks callbacks;
    // Each received file's path goes to stdout as it arrives; failed files go to stderr.
    callbacks.fileReceived = [](const std::filesystem::path& p) { std::printf("%s\n", p.string().c_str()); };
    callbacks.fileFailed = [](const std::filesystem::path& p, const std::string& reason) {
        std::fprintf(stderr, "not written: %s: %s\n", p.string().c_str(), reason.c_str());
    };
    // runPacs allows this call only with exactly one positional word, the study UID.
    return reportCode(a, pacs::pacsGet(a.target, a.positional[0], callbacks));
}

} // namespace

int runPacs(int argc, char** argv) {
    PacsArgs a;
    if (!parseArgs(argc, argv, a)) return pacsUsage();
    // Only the three search filters count here; --calling and --user live in the target, so echo
    // and get still accept them.
    const bool filters = !a.options.empty();
    if (a.operation == "echo" && a.positional.empty() && !filters)
        return reportCode(a, pacs::pacsEcho(a.target));
    if (a.operation == "find" && a.positional.empty()) return runFind(a);
    if (a.operation == "get" && a.positional.size() == 1 && !filters) return runGet(a);
    return pacsUsage();
}

} // namespace cli
