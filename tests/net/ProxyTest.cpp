/*
 * Tests HttpTransport through real local proxy servers of both kinds. It also checks that error
 * texts name the proxy, what ProbeConnection reports, and how ProxySettings are kept in an ini
 * file. FakeNovelSite's request log shows which requests actually reached the site.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/HttpTransport.h"
#include "net/ProxySettings.h"
#include "support/FakeNovelSite.h"
#include "support/ProxyServers.h"
#include "support/TempAppDir.h"
#include "toolkit/IniFile.h"
#include "toolkit/TextCodec.h"

namespace {

// True when part occurs anywhere in text.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

struct Kind {
    ProxyKind kind;
    const char* name;
};
// Each proxy test runs once for the HTTP kind and once for the SOCKS5 kind.
const Kind kKinds[] = {{ProxyKind::Http, "HTTP"}, {ProxyKind::Socks5, "SOCKS5"}};

TEST(Proxy, PagesComeThroughARealProxyOfEitherKind)
{
    FakeNovelSite site;
    site.SetPage("/book/1.htm", "<html>chapter</html>");
    for (const Kind& k : kKinds) {
        ProxyServer proxy(k.kind);
        HttpSettings settings;
        settings.proxy = proxy.Settings();
        HttpTransport http(settings);
        const HttpResponse answer = http.Get(site.Address("/book/1.htm"));
        EXPECT_TRUE(answer.Ok()) << k.name << ": " << GbToUtf8(answer.error);
        EXPECT_EQ(answer.body, "<html>chapter</html>") << k.name;
    }
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The first request came through the HTTP proxy, which adds a Via header naming itself. The
    // SOCKS5 proxy passes the request unchanged.
    EXPECT_TRUE(Contains(requests[0].Header("Via"), "tinyproxy")) << "the HTTP proxy passed it on";
}

TEST(Proxy, ALoginIsSentAndAWrongOneIsAClearError)
{
    FakeNovelSite site;
    site.SetPage("/page.htm", "page");
    for (const Kind& k : kKinds) {
        // This proxy requires a login. Each kind is tried with the right login, a wrong one and
        // none at all.
        ProxyServer proxy(k.kind, "reader", "secret");
        HttpSettings settings;
        settings.proxy = proxy.Settings();
        settings.proxy.user = "reader";
        settings.proxy.password = "secret";
        EXPECT_TRUE(HttpTransport(settings).Get(site.Address("/page.htm")).Ok()) << k.name;

        settings.proxy.password = "wrong";
        const HttpResponse refused = HttpTransport(settings).Get(site.Address("/page.htm"));
        EXPECT_EQ(refused.failure, HttpFailure::Proxy) << k.name;
        // The error text includes the proxy's Describe() text, so the user can tell which proxy
        // refused.
        EXPECT_TRUE(Contains(refused.error, settings.proxy.Describe())) << GbToUtf8(refused.error);

        settings.proxy.user.clear();
        settings.proxy.password.clear();
        const HttpResponse unasked = HttpTransport(settings).Get(site.Address("/page.htm"));
        EXPECT_EQ(unasked.failure, HttpFailure::Proxy) << k.name;
        // With no login, the error also says that the proxy requires one.
        EXPECT_TRUE(Contains(unasked.error, settings.proxy.Describe() + Utf8ToGb(" 要求登录")))
            << GbToUtf8(unasked.error);
    }
    EXPECT_EQ(site.Requests().size(), 2u) << "only the requests with the right login got through";
}

TEST(Proxy, AProxyThatIsDownIsNamedInTheError)
{
    FakeNovelSite site;
    site.SetPage("/page.htm", "page");
    for (const Kind& k : kKinds) {
        HttpSettings settings;
        // FreePort supplies the port, and the test expects no proxy to answer on it. The error
        // must name the kind and host:port; this is checked on both the GB text and its UTF-8
        // form.
        settings.proxy = {k.kind, "127.0.0.1", ProxyServer::FreePort(), "", ""};
        const HttpResponse answer = HttpTransport(settings).Get(site.Address("/page.htm"));
        EXPECT_EQ(answer.failure, HttpFailure::Proxy) << k.name;
        EXPECT_TRUE(Contains(answer.error, Utf8ToGb("无法连接 ") + settings.proxy.Describe()))
            << GbToUtf8(answer.error);
        EXPECT_TRUE(Contains(GbToUtf8(answer.error),
                             std::string(k.name) + " 代理 127.0.0.1:" + std::to_string(settings.proxy.port)));
    }
    // A failed proxy connection must not fall back to a direct request.
    EXPECT_TRUE(site.Requests().empty());
}

// On success, the probe reports the status line and the body size, 1234 bytes here. For a proxy
// that is down, it gives the same "cannot connect" text as the transport, and only the first probe
// reaches the site.
TEST(Proxy, TheProbeSaysWhatHappened)
{
    FakeNovelSite site;
    site.SetFile("/page.htm", std::string(1234, 'x'), "text/plain");
    ProxyServer proxy(ProxyKind::Http);
    EXPECT_EQ(GbToUtf8(ProbeConnection(proxy.Settings(), site.Address("/page.htm"))),
              "成功：HTTP/1.1 200 OK（1234 字节）");
    ProxySettings down{ProxyKind::Socks5, "127.0.0.1", ProxyServer::FreePort(), "", ""};
    EXPECT_EQ(ProbeConnection(down, site.Address("/page.htm")), Utf8ToGb("无法连接 ") + down.Describe());
    EXPECT_EQ(site.Requests().size(), 1u);
}

// Checks four things. A save then load gives back equal settings. The type is written as "socks5".
// The password's plain letters do not appear in the file bytes. A damaged key makes the load
// return default settings, which are not in use.
TEST(ProxySettings, KeptInTheSettingsFileWithTheirPasswordScrambled)
{
    TempAppDir dir(false);
    TIniFile file(dir.File("sysset.ini"));
    EXPECT_FALSE(LoadProxySettings(file).InUse()) << "none by default";

    const ProxySettings proxy{ProxyKind::Socks5, "proxy.lan", 1080, "me", Utf8ToGb("秘密pw")};
    ASSERT_TRUE(SaveProxySettings(file, proxy));
    EXPECT_EQ(LoadProxySettings(file), proxy);
    EXPECT_EQ(file.ReadString("proxy", "type", ""), "socks5");
    EXPECT_FALSE(Contains(ReadFileBytes(dir.File("sysset.ini")), "pw"));

    // Damaged settings never send requests somewhere unexpected.
    for (const auto& [key, value] :
         {std::pair{"port", "99999"}, {"port", "80x"}, {"type", "ftp"}, {"host", ""}}) {
        // Rewriting the valid settings before each change means every case damages one key only.
        ASSERT_TRUE(SaveProxySettings(file, proxy));
        ASSERT_TRUE(file.WriteString("proxy", key, value));
        EXPECT_EQ(LoadProxySettings(file), ProxySettings()) << key << "=" << value;
    }
    // A host containing a line break is refused on save.
    EXPECT_FALSE(SaveProxySettings(file, {ProxyKind::Http, "a\nb", 80, "", ""}));
}

}  // namespace
