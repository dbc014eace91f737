#pragma once
// The user's proxy, kept in "sysset.ini" under [proxy]:
//
//   [proxy]
//   type=http            none (or missing), http, socks5
//   host=127.0.0.1
//   port=8080
//   user=me              optional
//   password=3A0F...     scrambled as the poster's passwords are, never plain
//
// A SOCKS5 proxy also resolves the sites' host names, so that nothing about them leaves the
// machine except through the proxy.
#include <string>

class TIniFile;

enum class ProxyKind { None, Http, Socks5 };

struct ProxySettings {
    ProxyKind kind = ProxyKind::None;
    std::string host;
    int port = 0;
    std::string user;
    std::string password;  // plain, in memory only

    // A kind other than None with a host and a port in 1..65535.
    bool InUse() const;
    // "HTTP 代理 127.0.0.1:8080" (8-bit text), for the error texts that name the proxy.
    std::string Describe() const;

    bool operator==(const ProxySettings&) const = default;
};

// What the file says; anything unreadable (an unknown type, no host, a bad port) reads as no
// proxy, so that a damaged file never sends requests somewhere unexpected.
ProxySettings LoadProxySettings(const TIniFile& file);
// False when the file cannot be written or a field would break its lines.
bool SaveProxySettings(TIniFile& file, const ProxySettings& proxy);
