/*
 * Tests SiteOptions, which hold a per-host interval, user agent and extra headers. SiteOptionsFile
 * keeps them by host in siteopts.ini in the app folder, and ApplyTo lays them over HttpSettings.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/HttpTransport.h"
#include "net/SiteOptions.h"
#include "support/TempAppDir.h"

namespace {

using namespace std::chrono_literals;

// Host lookups ignore letter case. Rewriting with fewer headers drops the old ones. A value with a
// line break, or a header without a name, is refused and leaves the stored options as they were.
// Rename moves a host's options and Erase removes them.
TEST(SiteOptions, KeptPerHostBesideTheLibrary)
{
    TempAppDir dir(false);
    SiteOptionsFile file = SiteOptionsFile::InAppDir();
    EXPECT_TRUE(file.Read("www.a.com").IsDefault());

    const SiteOptions a{
        1500ms, UserAgentChoices()[1].agent, {"Cookie: x=1; y=2", "Referer: http://www.a.com/"}};
    ASSERT_TRUE(file.Write("www.a.com", a));
    ASSERT_TRUE(file.Write("www.b.com", {250ms, "", {}}));
    EXPECT_EQ(file.Read("www.a.com"), a);
    EXPECT_EQ(file.Read("WWW.A.COM"), a) << "host names ignore letter case";
    EXPECT_EQ(file.Read("www.b.com").interval, 250ms);

    // Fewer headers than before leave none of the old ones behind.
    const SiteOptions fewer{0ms, "", {"Cookie: z=3"}};
    ASSERT_TRUE(file.Write("www.a.com", fewer));
    EXPECT_EQ(file.Read("www.a.com"), fewer);

    // A value that would add lines of its own is refused and changes nothing.
    EXPECT_FALSE(file.Write("www.a.com", {0ms, "", {"Cookie: a\r\nX-Evil: 1"}}));
    EXPECT_FALSE(file.Write("www.a.com", {0ms, "agent\n[www.b.com]", {}}));
    EXPECT_FALSE(file.Write("www.a.com", {0ms, "", {": no name"}}));
    EXPECT_EQ(file.Read("www.a.com"), fewer);

    // The options follow their rule.
    ASSERT_TRUE(file.Rename("www.a.com", "m.a.com"));
    EXPECT_TRUE(file.Read("www.a.com").IsDefault());
    EXPECT_EQ(file.Read("m.a.com"), fewer);
    ASSERT_TRUE(file.Erase("m.a.com"));
    EXPECT_TRUE(file.Read("m.a.com").IsDefault());
    // Writing default options removes the host from the file; this is checked by the name's
    // absence from the raw bytes.
    ASSERT_TRUE(file.Write("www.b.com", {}));
    EXPECT_EQ(ReadFileBytes(dir.File("siteopts.ini")).find("www.b.com"), std::string::npos);
}

// An empty user agent leaves the transport's default in place, and site headers are appended after
// the existing ones.
TEST(SiteOptions, AppliedOnTopOfTheTransportSettings)
{
    HttpSettings settings;
    settings.headers = {"Accept: text/html, */*"};
    SiteOptions{0ms, "", {"Cookie: a=1"}}.ApplyTo(settings);
    EXPECT_EQ(settings.userAgent, HttpSettings::kDefaultUserAgent);
    EXPECT_EQ(settings.headers, (std::vector<std::string>{"Accept: text/html, */*", "Cookie: a=1"}));
    SiteOptions{0ms, "Mine/1.0", {}}.ApplyTo(settings);
    EXPECT_EQ(settings.userAgent, "Mine/1.0");
}

}  // namespace
