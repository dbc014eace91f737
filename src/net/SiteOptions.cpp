/*
 * Keeps per-host request options in an ini file, one section per host, and applies them to
 * transport settings. Read and Write check header lines and values with the same one-line tests.
 * Write erases the section and then writes only the non-default keys. Rename is built from Read,
 * Write and Erase, in that order.
 */
#include "net/SiteOptions.h"

#include <algorithm>
#include <charconv>

#include "net/HttpTransport.h"
#include "toolkit/AppDir.h"
#include "toolkit/IniFile.h"

namespace {

constexpr int kMaxHeaders = 100;

// A header needs a name before its first colon and no line break: ": x" and "Name" are refused,
// while "X-A: " is accepted.
bool IsSendableHeader(const std::string& line)
{
    const std::size_t colon = line.find(':');
    return colon != std::string::npos && colon > 0 && line.find_first_of("\r\n") == std::string::npos;
}

bool FitsOneLine(const std::string& text)
{
    return text.find_first_of("\r\n") == std::string::npos;
}

std::string HeaderKey(int number)
{
    return "header" + std::to_string(number);
}

}  // namespace

bool SiteOptions::IsDefault() const
{
    return interval.count() <= 0 && userAgent.empty() && headers.empty() && testAddress.empty();
}

void SiteOptions::ApplyTo(HttpSettings& settings) const
{
    // An agent with a line break is ignored, even if it reached the options, and the settings keep
    // their own agent.
    if (!userAgent.empty() && FitsOneLine(userAgent))
        settings.userAgent = userAgent;
    // Lines are appended, so headers already in the settings stay and come first.
    for (const std::string& line : headers)
        if (IsSendableHeader(line))
            settings.headers.push_back(line);
}

const std::vector<UserAgentChoice>& UserAgentChoices()
{
    // Built once, on the first call, as a function-local static; the first entry is the program's
    // default agent.
    static const std::vector<UserAgentChoice> choices = {
        {"Taloran (IE 6)", HttpSettings::kDefaultUserAgent},
        {"Chrome (Windows)",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/131.0.0.0 Safari/537.36"},
        {"Edge (Windows)",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/131.0.0.0 Safari/537.36 Edg/131.0.0.0"},
        {"Firefox (Windows)",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:133.0) Gecko/20100101 Firefox/133.0"},
        {"Firefox (Linux)", "Mozilla/5.0 (X11; Linux x86_64; rv:133.0) Gecko/20100101 Firefox/133.0"},
        {"Safari (macOS)",
         "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
         "Version/18.1 Safari/605.1.15"},
    };
    return choices;
}

SiteOptionsFile::SiteOptionsFile(std::string path) : path_(std::move(path)) {}

SiteOptionsFile SiteOptionsFile::InAppDir()
{
    return SiteOptionsFile(AppDir() + "siteopts.ini");
}

SiteOptions SiteOptionsFile::Read(const std::string& host) const
{
    const TIniFile file(path_);
    SiteOptions options;
    const std::string interval = file.ReadString(host, "interval", "");
    long long ms = 0;
    // Only a whole positive number is taken: "1500" gives 1500 ms and "90000000" is capped to
    // 86400000 ms (one day), while "-5" or "1.5s" leaves no pause.
    if (const auto [end, error] = std::from_chars(interval.data(), interval.data() + interval.size(), ms);
        error == std::errc() && end == interval.data() + interval.size() && ms > 0)
        options.interval = std::chrono::milliseconds(std::min<long long>(ms, 24LL * 3600 * 1000));
    options.userAgent = file.ReadString(host, "useragent", "");
    // Keys are read from header1 upward and stop at the first missing or empty one, so a gap hides
    // every later line; at most kMaxHeaders are read.
    for (int number = 1; number <= kMaxHeaders; ++number) {
        const std::string line = file.ReadString(host, HeaderKey(number), "");
        if (line.empty())
            break;
        // A bad line is skipped without ending the loop, so the lines after it are still read.
        if (IsSendableHeader(line))
            options.headers.push_back(line);
    }
    options.testAddress = file.ReadString(host, "testaddress", "");
    return options;
}

bool SiteOptionsFile::Write(const std::string& host, const SiteOptions& options)
{
    // Every check runs before the file is touched, so a refused write leaves the old section as it
    // was; brackets or line breaks in the host would break the section name.
    if (host.empty() || host.find_first_of("[]\r\n") != std::string::npos ||
        !FitsOneLine(options.userAgent) || !FitsOneLine(options.testAddress) ||
        options.headers.size() > static_cast<std::size_t>(kMaxHeaders) ||
        !std::all_of(options.headers.begin(), options.headers.end(), IsSendableHeader))
        return false;
    TIniFile file(path_);
    // The old section goes first, so keys the new options drop (such as a higher headerN) do not
    // survive.
    if (!file.EraseSection(host))
        return false;
    if (options.IsDefault())
        return true;
    bool written = true;
    // Once a write fails, && skips the remaining writes, and the section is left partly written.
    if (options.interval.count() > 0)
        written = written && file.WriteString(host, "interval", std::to_string(options.interval.count()));
    if (!options.userAgent.empty())
        written = written && file.WriteString(host, "useragent", options.userAgent);
    for (std::size_t i = 0; i < options.headers.size(); ++i)
        written = written && file.WriteString(host, HeaderKey(static_cast<int>(i) + 1), options.headers[i]);
    if (!options.testAddress.empty())
        written = written && file.WriteString(host, "testaddress", options.testAddress);
    return written;
}

bool SiteOptionsFile::Erase(const std::string& host)
{
    TIniFile file(path_);
    return file.EraseSection(host);
}

bool SiteOptionsFile::Rename(const std::string& from, const std::string& to)
{
    // Without this check, Erase would delete what Write had just stored under the same name.
    if (from == to)
        return true;
    const SiteOptions options = Read(from);
    // Erase runs only after Write succeeds, so a failed write never loses the options; a host with
    // no section reads as defaults, and Write then only erases the target's section.
    return Write(to, options) && Erase(from);
}
