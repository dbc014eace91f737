/*
 * Stores each rule set as one section with the patterns in "a" and the replacements in "b",
 * turning line breaks into the marker on write and back into CR LF on read.
 */
#include "tools/poster/ReplaceRuleFile.h"

#include "toolkit/IniFile.h"
#include "tools/common/ReplaceRule.h"

namespace {

// Every line break becomes the marker; a lone CR or LF (pasted from elsewhere) would otherwise
// end the value's line in the file.
std::string ToStored(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            out += text[i];
            continue;
        }
        // A CR LF pair yields one marker, so "x\r\ny" and "x\ny" are both stored as "x", marker,
        // "y" and read back as "x\r\ny".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        out += kRuleLineBreakMarker;
    }
    return out;
}

}  // namespace

bool ReplaceRuleFile::Exists(const std::string& name) const
{
    // A set with replacements but no patterns does not count as existing.
    return !TIniFile(Path()).ReadString(name, "a", "").empty();
}

ReplaceRuleSet ReplaceRuleFile::Read(const std::string& name) const
{
    const TIniFile ini(Path());
    return {ReplacedAll(ini.ReadString(name, "a", ""), kRuleLineBreakMarker, "\r\n"),
            ReplacedAll(ini.ReadString(name, "b", ""), kRuleLineBreakMarker, "\r\n")};
}

void ReplaceRuleFile::Write(const std::string& name, const ReplaceRuleSet& rules)
{
    PrepareWrite(name, "规则名称不能为空,也不能含有\"]\"");
    TIniFile ini(Path());
    if (!ini.WriteString(name, "a", ToStored(rules.patterns)) ||
        !ini.WriteString(name, "b", ToStored(rules.replacements)))
        CannotWrite();
}
