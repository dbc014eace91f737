// The poster through the user's proxy: the login's cookie and the topics go the same way.
#include <gtest/gtest.h>

#include "support/FakeForum.h"
#include "support/ProxyServers.h"
#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"
#include "tools/poster/ForumDiscuz.h"
#include "tools/poster/ForumHttpClient.h"

namespace {

TEST(ForumProxyTest, LoginAndTopicsGoThroughHttpAndSocksProxies)
{
    // The same login and post run once per proxy kind, each with a fresh forum, proxy and client,
    // so nothing carries from one kind to the next.
    for (const ProxyKind kind : {ProxyKind::Http, ProxyKind::Socks5}) {
        FakeForum forum;
        forum.SetAccount(Utf8ToGb("读者"), "pw");
        ProxyServer proxy(kind, "me", "secret");
        ProxySettings settings = proxy.Settings();
        // The proxy demands the me/secret credentials, so they must be set on the settings the
        // client uses.
        settings.user = "me";
        settings.password = "secret";
        ForumHttpClient client;
        client.SetProxy(settings);
        TDxHtmlParser html;

        ASSERT_EQ(DiscuzLogin(client, html, forum.LoginAddress(), Utf8ToGb("读者"), "pw"),
                  DiscuzLoginOutcome::Succeeded)
            << settings.Describe();
        DiscuzPostTopic(client, html, forum.PostAddress(), "subject", "text");

        const auto topics = forum.Topics();
        ASSERT_EQ(topics.size(), 1u) << settings.Describe();
        EXPECT_EQ(topics[0].subject, "subject");
        // A non-empty cookie on the last request shows that the login's cookie also reached the
        // forum through the proxy.
        EXPECT_NE(forum.Requests().back().cookie, "");
    }
}

TEST(ForumProxyTest, AProxyThatIsDownIsNamed)
{
    FakeForum forum;
    ForumHttpClient client;
    // FreePort gives a port with nothing listening, so connecting to the SOCKS5 proxy fails, and
    // the error must name the proxy as Describe writes it.
    const ProxySettings down{ProxyKind::Socks5, "127.0.0.1", ProxyServer::FreePort(), "", ""};
    client.SetProxy(down);
    TDxHtmlParser html;
    try {
        DiscuzLogin(client, html, forum.LoginAddress(), "u", "pw");
        ADD_FAILURE() << "nothing listens on the proxy's port";
    } catch (const ForumHttpError& e) {
        // GbToUtf8 only makes the failure message readable.
        EXPECT_NE(std::string(e.what()).find(down.Describe()), std::string::npos) << GbToUtf8(e.what());
    }
}

}  // namespace
