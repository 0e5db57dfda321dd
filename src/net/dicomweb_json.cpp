// The only user of the JSON library: QIDO-RS answers in the DICOM JSON model.
#include "net/dicomweb.h"

#include <nlohmann/json.hpp>

namespace pacs {

namespace {

using Json = nlohmann::json;

// One value as DICOM text: strings as they are, numbers in decimal, person names by their
// alphabetic group.
std::string valueText(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number()) return std::to_string(v.get<double>());
    if (v.is_object()) {
        const auto it = v.find("Alphabetic");
        if (it != v.end() && it->is_string()) return it->get<std::string>();
    }
    return {};
}

// The attribute's values joined with "\" as in a DICOM string; empty when absent.
std::string attribute(const Json& study, const char* tag) {
    const auto it = study.find(tag);
    if (it == study.end() || !it->is_object()) return {};
    const auto values = it->find("Value");
    if (values == it->end() || !values->is_array()) return {};
    std::string out;
    for (const Json& v : *values) {
        if (!out.empty()) out += '\\';
        out += valueText(v);
    }
    return out;
}

Json parse(std::string_view text) { return Json::parse(text.begin(), text.end(), nullptr, false); }

} // namespace

bool parseStudiesJson(std::string_view json, std::vector<StudyRecord>& out) {
    if (json.find_first_not_of(" \t\r\n") == std::string_view::npos) return true; // 204: no studies
    const Json doc = parse(json);
    if (!doc.is_array()) return false;
    for (const Json& s : doc) {
        if (!s.is_object()) return false;
        out.push_back({attribute(s, "00100010"), attribute(s, "00100020"), attribute(s, "00080020"),
                       attribute(s, "00081030"), attribute(s, "0020000D"), attribute(s, "00080061")});
    }
    return true;
}

int studyInstanceCount(std::string_view json) {
    const Json doc = parse(json);
    if (!doc.is_array() || doc.empty() || !doc[0].is_object()) return 0;
    const std::string text = attribute(doc[0], "00201208");
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || n > 1000000) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace pacs
