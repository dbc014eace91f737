/*
 * Reads and writes the [proxy] section of an ini file, unscrambling the password on load and
 * scrambling it on save, and formats a proxy for messages.
 */
#include "net/ProxySettings.h"

#include <charconv>

#include "toolkit/IniFile.h"
#include "toolkit/PasswordScrambler.h"
#include "toolkit/TextCodec.h"

namespace {

const char* const kSection = "proxy";

// The whole text must be a number in 1..65535; empty, partial ("80x") or out-of-range text gives
// 0, which InUse rejects.
int ParsePort(const std::string& text)
{
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        return 0;
    return port;
}

}  // namespace

bool ProxySettings::InUse() const
{
    return kind != ProxyKind::None && !host.empty() && port >= 1 && port <= 65535;
}

std::string ProxySettings::Describe() const
{
    // Any kind other than Socks5, None included, is named HTTP here.
    const std::string name = kind == ProxyKind::Socks5 ? "SOCKS5 " : "HTTP ";
    // A bare IPv6 address reads better, and unambiguously, in brackets before the port.
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return name + Utf8ToGb("代理 ") + shownHost + ":" + std::to_string(port);
}

ProxySettings LoadProxySettings(const TIniFile& file)
{
    ProxySettings proxy;
    const std::string type = file.ReadString(kSection, "type", "");
    // A missing or unknown type leaves kind None, which InUse then rejects.
    if (type == "http")
        proxy.kind = ProxyKind::Http;
    else if (type == "socks5")
        proxy.kind = ProxyKind::Socks5;
    proxy.host = file.ReadString(kSection, "host", "");
    proxy.port = ParsePort(file.ReadString(kSection, "port", ""));
    proxy.user = file.ReadString(kSection, "user", "");
    proxy.password = UnscramblePassword(file.ReadString(kSection, "password", ""), kPasswordKey);
    // A fresh default object drops the host, user and password read so far, so a rejected section
    // carries nothing over.
    if (!proxy.InUse())
        return {};
    return proxy;
}

bool SaveProxySettings(TIniFile& file, const ProxySettings& proxy)
{
    // Checked first, so that a refused field never leaves half of the new settings in the file.
    for (const std::string* field : {&proxy.host, &proxy.user})
        if (field->find_first_of("\r\n") != std::string::npos)
            return false;
    const char* type = proxy.kind == ProxyKind::Http     ? "http"
                       : proxy.kind == ProxyKind::Socks5 ? "socks5"
                                                         : "none";
    // An empty password is stored empty instead of scrambled.
    const std::string password = proxy.password.empty() ? "" : ScramblePassword(proxy.password, kPasswordKey);
    // The && chain stops at the first failed write, and the keys after it keep their old values;
    // port 0 is written as an empty value, which ParsePort reads back as 0.
    return file.WriteString(kSection, "type", type) && file.WriteString(kSection, "host", proxy.host) &&
           file.WriteString(kSection, "port", proxy.port > 0 ? std::to_string(proxy.port) : "") &&
           file.WriteString(kSection, "user", proxy.user) && file.WriteString(kSection, "password", password);
}
