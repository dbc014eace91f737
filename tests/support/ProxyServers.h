#pragma once
// Real proxies from Debian's packages, started on 127.0.0.1 at a free port for one test and
// stopped with it: tinyproxy for HTTP, microsocks for SOCKS5. Optionally they want a user name
// and a password.
//
//   ProxyServer proxy(ProxyKind::Socks5, "me", "secret");
//   HttpSettings settings;
//   settings.proxy = proxy.Settings();  // kind, host and port; credentials are the test's
#include <sys/types.h>
#include <string>

#include "net/ProxySettings.h"

class ProxyServer {
public:
    // Throws when the program cannot be started or does not listen within a few seconds.
    explicit ProxyServer(ProxyKind kind, const std::string& user = "", const std::string& password = "");
    ~ProxyServer();
    ProxyServer(const ProxyServer&) = delete;
    ProxyServer& operator=(const ProxyServer&) = delete;

    int Port() const { return port_; }
    ProxySettings Settings() const;

    // A port on 127.0.0.1 that nothing listens on at the moment of the call.
    static int FreePort();

private:
    ProxyKind kind_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string folder_;
};
