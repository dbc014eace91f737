#pragma once
// The rule file UserData/replace: named sets of replacement rules, one section per set, with
// the patterns in "a" and the replacements in "b", line i of one belonging to line i of the other.
// A value is one line of the file, so each CR LF is stored as the marker "hhhqqqaaa".
#include <string>

#include "tools/poster/PosterUserData.h"

inline constexpr const char* kRuleLineBreakMarker = "hhhqqqaaa";

struct ReplaceRuleSet {
    std::string patterns;      // lines joined by CR LF
    std::string replacements;  // lines joined by CR LF
};

class ReplaceRuleFile : public PosterIniFile {
public:
    ReplaceRuleFile() : PosterIniFile(ReplaceRuleFilePath()) {}
    explicit ReplaceRuleFile(std::string path) : PosterIniFile(std::move(path)) {}

    // A rule set exists when its "a" is not empty.
    bool Exists(const std::string& name) const;
    ReplaceRuleSet Read(const std::string& name) const;
    // Writes "a" then "b". Raises std::runtime_error when the name cannot be a section or the
    // file cannot be written.
    void Write(const std::string& name, const ReplaceRuleSet& rules);
};
