// Language tags of SWORD modules as BCP 47 tags.
#pragma once

// Language tags of SWORD modules as the reader's BCP 47 tags.

#include <cctype>
#include <string>

namespace lang_tag {

// A module's Lang may use "_" and any letter case; the reader wants a BCP 47 tag and its
// primary language subtag.
inline std::string bcp47(std::string tag) {
    for (auto& c : tag) {
        if (c == '_') {
            c = '-';
        }
    }
    std::string out;
    std::size_t start = 0;
    int part = 0;
    while (start <= tag.size()) {
        std::size_t end = tag.find('-', start);
        if (end == std::string::npos) {
            end = tag.size();
        }
        std::string sub = tag.substr(start, end - start);
        for (auto& c : sub) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (part > 0 && sub.size() == 4) {  // script: Latn
            sub[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sub[0])));
        } else if (part > 0 && sub.size() == 2) {  // region: US
            for (auto& c : sub) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
        }
        out += (part > 0 ? "-" : "") + sub;
        ++part;
        start = end + 1;
    }
    return out;
}

inline bool valid_language_tag(const std::string& tag) {
    if (tag.empty() || tag.size() > 35) {
        return false;
    }
    std::size_t primary = tag.find('-');
    if (primary == std::string::npos) {
        primary = tag.size();
    }
    if (primary < 2 || primary > 8) {
        return false;
    }
    for (char c : tag) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) {
            return false;
        }
    }
    return true;
}

}  // namespace lang_tag
