// The version comparison, the update check, the About window and the update notice, on the
// offscreen platform with the recording desktop and recorded boxes.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/globals.h"
#include "settings/frm_about.h"
#include "settings/version_check.h"
#include "test_services.h"
#include "ui/main/jc_button.h"

namespace {

// Follows an update from version strings to what the user sees. The first two tests call plain
// functions that compare versions and turn an offer into an answer; the rest build the windows
// that act on that answer. The windows receive only the services, so the tests choose the offered
// version, flag and home page through globals, set before the window is built or the check is
// called. Results are read from the recorded boxes and desktop calls and from the windows' own
// widgets.
TEST(VersionCheck, ComparesNumberByNumber)
{
    struct Case {
        const char* a;
        const char* b;
        std::optional<int> want;
    };
    // The numbers are compared as numbers: 2.0.10 beats 2.0.9 because 10 > 9, though as text "1"
    // sorts before "9". Missing trailing numbers count as 0, so 2.1 equals 2.1.0 but 2.0.1 is
    // below 2.0.1.1. Outer spaces are ignored. An empty part, a letter or a sign on either side
    // gives no result at all, which is not the same as 0 for equal.
    const Case cases[] = {
        {"2.0.10", "2.0.9", 1}, {"2.0.9", "2.0.10", -1}, {"2.1", "2.1.0", 0}, {"2.1.0", "2.1", 0},
        {"10.0", "9.9.9", 1},   {" 2.0.1 ", "2.0.1", 0}, {"3", "2.9", 1},     {"2.0.1", "2.0.1.1", -1},
        {"err", "2.0.1", {}},   {"2.0.x", "2.0.1", {}},  {"", "2.0.1", {}},   {"2..1", "2.0.1", {}},
        {"2.0.1", "v2", {}},    {"-1.0", "1.0", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

TEST(VersionCheck, StartUpNoticeAndCheckAnswers)
{
    struct Case {
        UpdateOffer offer;
        UpdateAnswer answer;
    };
    // The fields are the flag, the newest version and the running one. The flag is judged first:
    // with "0" or "" even the newer 2.0.2 answers NoNewVersion.
    const Case cases[] = {
        {{"0", "2.0.2", "2.0.1"}, UpdateAnswer::NoNewVersion},
        {{"", "2.0.2", "2.0.1"}, UpdateAnswer::NoNewVersion},
        {{"1", "err", "2.0.1"}, UpdateAnswer::VersionError},
        {{"1", "next", "2.0.1"}, UpdateAnswer::VersionError},  // no version number counts as "err"
        {{"1", "2.0.1", "2.0.1"}, UpdateAnswer::UpToDate},
        {{"1", "2.0.1.0", "2.0.1"}, UpdateAnswer::UpToDate},
        {{"1", "2.0.0", "2.0.1"}, UpdateAnswer::UpToDate},  // an older one is no update
        {{"1", "2.0.10", "2.0.9"}, UpdateAnswer::ShowNotice},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckUpdateAnswer(c.offer), c.answer) << c.offer.newest.toStdString();
        // The start-up notice must agree with the button's answer, so it is true for ShowNotice
        // alone.
        EXPECT_EQ(UpdateNoticeAtStart(c.offer), c.answer == UpdateAnswer::ShowNotice) << c.offer.newest.toStdString();
    }
    EXPECT_EQ(UpdateAnswerText(UpdateAnswer::NoNewVersion), "没有新版本!");
    EXPECT_EQ(UpdateAnswerText(UpdateAnswer::VersionError), "更新版本错误!");
    EXPECT_EQ(UpdateAnswerText(UpdateAnswer::UpToDate), "当前已是最新本!");
}

class AboutWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_CurrentVersion = "2.0.1";
        g_UpdateFlag = "1";
        // Equal to the running version while the flag is on, so a test gets an update only by
        // changing this value itself.
        g_NewestVersion = "2.0.1";
        g_HomePageUrl = "https://www.example.com/";
        ts.run.subWindowOpen = false;
    }
    void TearDown() override { ts.run.subWindowOpen = false; }
    qvtest::TestServices ts;
};

TEST_F(AboutWindow, LoadsVersionAndPausesTheMainWindowsHelpers)
{
    {
        // The inner block ends the window's life, so the flag can be checked again after its
        // destructor has run.
        frmAbout about(ts.services);
        EXPECT_EQ(about.windowTitle(), "关于软件");
        EXPECT_EQ(about.lblVer()->text(), "版本：2.0.1");
        EXPECT_TRUE(ts.run.subWindowOpen);
    }
    EXPECT_FALSE(ts.run.subWindowOpen);
}

TEST_F(AboutWindow, ContactClickCopiesTrimmedCaption)
{
    frmAbout about(ts.services);
    about.lblQQ()->setText("  12345  ");
    about.CopyLabelText(about.lblQQ());
    EXPECT_EQ(ts.desktop.clipboardText, "12345");
    EXPECT_EQ(ts.messages.messages, QStringList{"复制成功!"});
}

TEST_F(AboutWindow, CheckButtonAnswersOrOpensTheNotice)
{
    struct Case {
        const char* flag;
        const char* newest;
        QString message;  // "" : the notice opens
    };
    const Case cases[] = {{"0", "9.9", "没有新版本!"},
                          {"1", "err", "更新版本错误!"},
                          {"1", "2.0.1", "当前已是最新本!"},
                          {"1", "1.9", "当前已是最新本!"},
                          {"1", "2.1", ""}};
    for (const Case& c : cases) {
        g_UpdateFlag = c.flag;
        g_NewestVersion = c.newest;
        // The recorder belongs to the fixture and would otherwise carry one case's message into
        // the next.
        ts.messages.messages.clear();
        int notices = 0;
        frmAbout about(ts.services);
        // Counting replaces opening the real notice. Each case must give either one message or one
        // notice, not both.
        about.SetNoticeOpener([&] { ++notices; });
        about.btnCheckUpdate()->click();
        EXPECT_EQ(ts.messages.messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message}) << c.newest;
        EXPECT_EQ(notices, c.message.isEmpty() ? 1 : 0) << c.newest;
    }
}

TEST_F(AboutWindow, StartUpCheckOpensTheNoticeOnlyForANewerVersion)
{
    EXPECT_EQ(CheckForUpdate(ts.services), nullptr);
    g_NewestVersion = "2.0.2";
    // The notice belongs to itself once shown, so the pointer must not be used after the close
    // below.
    frmUpdate* notice = CheckForUpdate(ts.services);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->lblTitle()->text(), "发现新版本 V2.0.2");
    // Both centred across the window.
    EXPECT_LE(std::abs(notice->btnUpdate()->geometry().center().x() - notice->width() / 2), 1);
    // Halving whole pixel sizes can put a centre one pixel off, hence the tolerance of 1.
    EXPECT_LE(std::abs(notice->lblNoUpdate()->geometry().center().x() - notice->width() / 2), 1);
    notice->close();  // deletes itself
}

TEST_F(AboutWindow, UpdateNowOpensOnlyWebAddressesAndKeepsRunning)
{
    struct Case {
        const char* home;
        QStringList opened;
    };
    const Case cases[] = {{"https://www.example.com/", {"OpenUrl https://www.example.com/"}},
                          {"www.example.com/get", {"OpenUrl http://www.example.com/get"}},
                          {"file:///etc/passwd", {}},
                          {"javascript:alert(1)", {}}};
    for (const Case& c : cases) {
        g_HomePageUrl = c.home;
        ts.desktop.log.clear();
        frmUpdate notice(ts.services);
        notice.show();
        notice.btnUpdate()->click();
        EXPECT_EQ(ts.desktop.Calls("OpenUrl"), c.opened) << c.home;
        EXPECT_FALSE(notice.isVisible()) << c.home;
    }
}

}  // namespace
