/*
 * Reads and edits an INI-style file of sections and key=value lines, reading the whole file afresh
 * on each call. The bytes are split into Line records that keep each line's original text beside
 * its parsed section, key and value. Edits therefore change only the lines they touch, and every
 * other line, comments included, is written back as it was. Names match with ASCII case folded
 * through SameName, which walks GB18030 characters so their later bytes are never folded. Changes
 * are written through WriteFileAtomically, with CRLF after every line.
 */
#include "toolkit/IniFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "toolkit/AtomicFile.h"
#include "toolkit/Gb18030.h"

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string Trimmed(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII letters fold; a multi-byte character (whose later bytes may look like a letter) must
// match exactly.
bool SameName(const std::string& a, const std::string& b)
{
    // Folding never changes the byte count, so unequal sizes cannot match; equal sizes also let a
    // character length taken from a be used on b at the same offset.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size();) {
        const size_t length = Gb18030CharLength(a, i);
        if (length > 1) {
            if (a.compare(i, length, b, i, length) != 0)
                return false;
        } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
        i += length;
    }
    return true;
}

struct Line {
    std::string text;                    // as in the file, without its line end
    std::optional<std::string> section;  // name, for a "[section]" line
    std::optional<std::string> key;      // name, for a "key=value" line
    std::string value;
};

Line Parse(std::string text)
{
    Line line{std::move(text), {}, {}, {}};
    const std::string t = Trimmed(line.text);
    if (t.empty() || t.front() == ';')
        return line;
    // A '[' line without ']' is neither a header nor an entry, and text after the ']' is ignored,
    // so "[ a ] x" names section a.
    if (t.front() == '[') {
        const size_t close = t.find(']');
        if (close != std::string::npos)
            line.section = Trimmed(t.substr(1, close - 1));
        return line;
    }
    // The first '=' splits the line, so a value may hold '=': "k=a=b" gives key k and value a=b.
    const size_t eq = t.find('=');
    if (eq == std::string::npos)
        return line;
    std::string key = Trimmed(t.substr(0, eq));
    // A line such as "=x" has no key and is kept only as text.
    if (key.empty())
        return line;
    line.key = std::move(key);
    line.value = Trimmed(t.substr(eq + 1));
    return line;
}

std::vector<Line> ParseAll(const std::string& bytes)
{
    std::vector<Line> lines;
    size_t from = 0;
    while (from < bytes.size()) {
        size_t end = bytes.find('\n', from);
        if (end == std::string::npos)
            end = bytes.size();
        std::string text = bytes.substr(from, end - from);
        // A CRLF file loses each '\r' here, and Joined puts CRLF back on every line.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        lines.push_back(Parse(std::move(text)));
        // A final line end adds no empty line: after "a\n", from equals the size and the loop
        // stops, and an empty file gives no lines at all.
        from = end + 1;
    }
    return lines;
}

// Index of the first "[section]" line with that name, or lines.size().
size_t FindSection(const std::vector<Line>& lines, const std::string& section)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].section && SameName(*lines[i].section, section))
            return i;
    return lines.size();
}

// One past the last line that belongs to the section starting at `header`.
size_t SectionEnd(const std::vector<Line>& lines, size_t header)
{
    size_t i = header + 1;
    // A section runs to the next header or the end of the file; a '[' line without ']' is not a
    // header, so it stays inside the section.
    while (i < lines.size() && !lines[i].section)
        ++i;
    return i;
}

std::string Joined(const std::vector<Line>& lines)
{
    std::string out;
    for (const Line& line : lines)
        out += line.text + "\r\n";
    return out;
}

// Only a file that is not there may be started afresh; one that cannot be read would be lost.
bool IsMissing(const std::string& path)
{
    struct stat st {};
    // Any other failure, such as a denied permission, does not count as missing, so callers will
    // not replace the file.
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    std::string bytes;
    if (!ReadFileBytes(path_, bytes))
        return defaultValue;
    const std::vector<Line> lines = ParseAll(bytes);
    const std::string wantedSection = Trimmed(section);
    const std::string wantedKey = Trimmed(key);
    // Only the first section of that name is searched; a later duplicate section is never read.
    const size_t header = FindSection(lines, wantedSection);
    if (header == lines.size())
        return defaultValue;
    const size_t end = SectionEnd(lines, header);
    // Within the section, the first matching key wins.
    for (size_t i = header + 1; i < end; ++i)
        if (lines[i].key && SameName(*lines[i].key, wantedKey))
            return lines[i].value;
    return defaultValue;
}

bool TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string name = Trimmed(section);
    const std::string keyName = Trimmed(key);
    // Refuses anything that would not read back as the same entry: a line break would split it,
    // ']' would close the header early, '=' in the key would move the split, and a leading '[' or
    // ';' would read as a header or a comment.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        name.find(']') != std::string::npos || keyName.empty() || keyName.find('=') != std::string::npos ||
        keyName.front() == '[' || keyName.front() == ';')
        return false;

    std::string bytes;
    // A missing file starts with no lines and is created by the write below.
    if (!ReadFileBytes(path_, bytes) && !IsMissing(path_))
        return false;
    std::vector<Line> lines = ParseAll(bytes);
    const std::string entry = keyName + "=" + value;

    const size_t header = FindSection(lines, name);
    if (header == lines.size()) {
        // A new section goes at the end of the file, as its header followed by the entry.
        lines.push_back(Parse("[" + name + "]"));
        lines.push_back(Parse(entry));
    } else {
        const size_t end = SectionEnd(lines, header);
        bool replaced = false;
        for (size_t i = header + 1; i < end && !replaced; ++i) {
            if (lines[i].key && SameName(*lines[i].key, keyName)) {
                // The key keeps its existing spelling, so writing KEY over a line "key=1" leaves
                // "key=" followed by the new value.
                lines[i] = Parse(*lines[i].key + "=" + value);
                replaced = true;
            }
        }
        if (!replaced) {
            // After the section's last non-blank line, so blank separators stay where they are.
            size_t at = end;
            // For example, a section holding "a=1" and then two blank lines before the next header
            // gets the new entry directly after "a=1".
            while (at > header + 1 && Trimmed(lines[at - 1].text).empty())
                --at;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Parse(entry));
        }
    }

    return WriteFileAtomically(path_, Joined(lines));
}

std::vector<std::string> TIniFile::SectionNames() const
{
    std::string bytes;
    if (!ReadFileBytes(path_, bytes))
        return {};
    std::vector<std::string> names;
    // Names that match with case folded are listed once, under the first spelling seen.
    for (const Line& line : ParseAll(bytes)) {
        if (!line.section)
            continue;
        bool seen = false;
        for (const std::string& name : names)
            seen = seen || SameName(name, *line.section);
        if (!seen)
            names.push_back(*line.section);
    }
    return names;
}

bool TIniFile::EraseSection(const std::string& section)
{
    std::string bytes;
    // A missing file has no such section, so this counts as success.
    if (!ReadFileBytes(path_, bytes))
        return IsMissing(path_);
    std::vector<Line> lines = ParseAll(bytes);
    const std::string name = Trimmed(section);
    bool erased = false;
    // The search restarts after each erase, because positions shift, and it stops when no section
    // of that name is left, so duplicates are removed too.
    for (size_t header = FindSection(lines, name); header < lines.size(); header = FindSection(lines, name)) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                    lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(lines, header)));
        erased = true;
    }
    // When nothing was erased, the file is left untouched and the call succeeds.
    return !erased || WriteFileAtomically(path_, Joined(lines));
}
