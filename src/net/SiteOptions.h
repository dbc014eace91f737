#pragma once
// What a site needs of the requests to it, keyed by the host of its collection rule and kept in
// "siteopts.ini" beside the library, never in the rule exchange file (whose columns other
// installations read):
//
//   [www.example.com]
//   interval=1500                       pause in ms between two requests to the host
//   useragent=Mozilla/5.0 (...)         missing or empty: the program's own agent
//   header1=Cookie: session=abc         extra request lines, numbered from 1
//   header2=Referer: http://www.example.com/
//   testaddress=http://www.example.com/book/12/   the contents page the rule was last tried on
//
// A site without a section has the defaults (no pause, the program's agent, no extra lines).
#include <chrono>
#include <string>
#include <vector>

struct HttpSettings;

struct SiteOptions {
    std::chrono::milliseconds interval{0};
    std::string userAgent;             // "": the program's own
    std::vector<std::string> headers;  // "Name: value" each
    // Not sent anywhere: the rule editor's "测试地址", remembered with the rest of the site.
    std::string testAddress;

    bool IsDefault() const;
    // The agent and the extra lines, on top of what the settings hold already.
    void ApplyTo(HttpSettings& settings) const;

    bool operator==(const SiteOptions&) const = default;
};

// The agents the user can pick instead of typing one: the program's own first.
struct UserAgentChoice {
    const char* name;  // UTF-8, for the list
    const char* agent;
};
const std::vector<UserAgentChoice>& UserAgentChoices();

class SiteOptionsFile {
public:
    explicit SiteOptionsFile(std::string path);
    // "siteopts.ini" in the application directory.
    static SiteOptionsFile InAppDir();

    // A header line with a line break, or without a name before its colon, is left out.
    SiteOptions Read(const std::string& host) const;
    // Default options remove the host's section. False when the file cannot be written, or
    // when a value would break its lines (checked first: the file is then left as it was).
    bool Write(const std::string& host, const SiteOptions& options);
    // For a rule that is deleted, or whose host changes.
    bool Erase(const std::string& host);
    bool Rename(const std::string& from, const std::string& to);

private:
    std::string path_;
};
