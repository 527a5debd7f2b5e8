// The web-address rule, and the recording desktop keeping it as the real one does.
#include <gtest/gtest.h>

#include "platform/recording_desktop.h"
#include "platform/web_address.h"

#include "qstring_print.h"

namespace {

TEST(WebAddress, HttpAndHttpsOnlyAnAddressWithoutSchemeIsHttp)
{
    struct Case {
        const char* address;
        const char* opened;  // "" when refused
    };
    const Case cases[] = {
        {"http://example.com/a", "http://example.com/a"},
        {"https://example.com", "https://example.com"},
        {"www.example.com/track?no=1", "http://www.example.com/track?no=1"},
        {"HTTP://example.com/x", "http://example.com/x"},
        {"HttpS://Example.com/X", "https://example.com/X"},
        // Blanks around it (a line break or tab pasted with it) and inside it, as people type them.
        {"\t http://example.com/a \r\n", "http://example.com/a"},
        {"http://example.com/my file.html?q=a b", "http://example.com/my%20file.html?q=a%20b"},
        {" www.example.com/a b ", "http://www.example.com/a%20b"},
        {"javascript:alert(1)", ""},
        {"JavaScript://%0aalert(1)", ""},
        {"file:///etc/passwd", ""},
        {" file:///a b", ""},
        {"data:text/html,<script>alert(1)</script>", ""},
        {"ftp://example.com", ""},
        {"smb://host/share", ""},
        {"mailto:a@example.com", ""},
        {"sh -c 'touch /tmp/x'", ""},
        {"//example.com/a", ""},
        {"http://", ""},
        {"http:// ", ""},
        {"", ""},
        {"   ", ""},
    };
    // An empty result is the only sign of refusal, so callers must test for it before opening
    // anything.
    for (const Case& c : cases)
        EXPECT_EQ(qv::OpenableWebAddress(QString::fromUtf8(c.address)), QString::fromUtf8(c.opened)) << c.address;
}

TEST(WebAddress, RecordingDesktopOpensOnlyWebPages)
{
    qv::RecordingDesktop desktop;
    EXPECT_TRUE(desktop.OpenUrl("https://example.com/a"));
    EXPECT_FALSE(desktop.OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(desktop.OpenUrl("javascript:alert(1)"));
    // The whole list is compared, so a refused address logged as "OpenUrl" would fail here. The
    // two refusals are in the log as "RefuseUrl" entries, which this prefix does not match.
    EXPECT_EQ(desktop.Calls("OpenUrl"), QStringList{"OpenUrl https://example.com/a"});
}

}  // namespace
