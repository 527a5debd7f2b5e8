// Tray-icon control: when the icon is added, changed and removed, and how mouse messages decode.
#include <gtest/gtest.h>

#include <QPainter>
#include <QSystemTrayIcon>
#include <string>
#include <vector>

#include "controls/drawn_pictures.h"
#include "controls/tray_notify.h"

namespace {

struct Calls {
    std::vector<std::string> log;
    bool addSucceeds = true;
    QIcon lastIcon;
    QString lastTip;
};

class RecordingTray : public TrayBackend {
public:
    explicit RecordingTray(Calls* calls) : c(calls) {}
    bool Add(const QIcon& icon, const QString& tip) override
    {
        c->log.push_back("add");
        c->lastIcon = icon;
        c->lastTip = tip;
        return c->addSucceeds;
    }
    void ModifyIcon(const QIcon& icon) override
    {
        c->log.push_back("icon");
        c->lastIcon = icon;
    }
    void ModifyTip(const QString& tip) override { c->log.push_back("tip:" + tip.toStdString()); }
    void Delete() override { c->log.push_back("delete"); }
    Calls* c;
};

using Log = std::vector<std::string>;

QIcon SomeIcon()
{
    return QIcon(qvdraw::TrayIconPicture());
}

TEST(TrayNotify, NotShownWhenTheDesktopHasNoNotificationArea)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());  // offscreen
    trayNotify tray;
    tray.setIcon(SomeIcon());
    tray.setVisible(true);
    EXPECT_FALSE(tray.Visible());
}

TEST(TrayNotify, FailedAddIsNotRecordedAndIsTriedAgain)
{
    Calls calls;
    calls.addSucceeds = false;
    trayNotify tray;
    tray.SetBackend(std::make_unique<RecordingTray>(&calls));
    tray.setVisible(true);
    EXPECT_FALSE(tray.Visible());
    calls.addSucceeds = true;
    tray.setVisible(true);
    EXPECT_TRUE(tray.Visible());
    EXPECT_EQ(calls.log, (Log{"add", "add"}));
}

TEST(TrayNotify, AddChangeAndRemove)
{
    Calls calls;
    {
        trayNotify tray;
        tray.SetBackend(std::make_unique<RecordingTray>(&calls));
        tray.setVisible(false);      // hidden already: nothing
        tray.setIcon(SomeIcon());    // hidden: only stored
        tray.setToolTip("  abc  ");  // stored trimmed, passed on at once
        EXPECT_EQ(tray.ToolTip(), "abc");
        tray.setVisible(true);
        tray.setVisible(true);  // shown already: one add
        EXPECT_FALSE(calls.lastIcon.isNull());
        EXPECT_EQ(calls.lastTip, "abc");
        tray.setIcon(SomeIcon());  // shown: changed in place
        tray.RemoveIcon();         // no picture: the icon goes
        EXPECT_FALSE(tray.Visible());
        EXPECT_FALSE(tray.HasIcon());
        tray.setVisible(true);  // added again, without an icon
        EXPECT_TRUE(calls.lastIcon.isNull());
        EXPECT_EQ(calls.log, (Log{"tip:abc", "add", "icon", "delete", "add"}));
    }
    EXPECT_EQ(calls.log.back(), "delete");  // the end of the control removes the icon
}

TEST(TrayNotify, StoredSettingsRoundTripAndAStoredVisibleAddsTheIcon)
{
    Calls calls;
    trayNotify fresh;
    fresh.SetBackend(std::make_unique<RecordingTray>(&calls));
    // A new control holds an empty picture, which is not "no picture": it is written.
    EXPECT_EQ(fresh.WriteProperties().keys(), QStringList({"Icon"}));
    fresh.RemoveIcon();
    EXPECT_TRUE(fresh.WriteProperties().isEmpty());
    EXPECT_TRUE(calls.log.empty());

    trayNotify tray;
    tray.SetBackend(std::make_unique<RecordingTray>(&calls));
    tray.ReadProperties({});
    EXPECT_FALSE(tray.HasIcon());
    EXPECT_FALSE(tray.Visible());
    EXPECT_TRUE(calls.log.empty());  // nothing stored: nothing reaches the notification area

    tray.ReadProperties({{"Icon", QVariant::fromValue(SomeIcon())}, {"ToolTip", "abc"}, {"Visible", true}});
    EXPECT_TRUE(tray.HasIcon());
    EXPECT_EQ(tray.ToolTip(), "abc");
    EXPECT_TRUE(tray.Visible());
    EXPECT_EQ(calls.log, (Log{"add"}));
    EXPECT_FALSE(calls.lastIcon.isNull());
    EXPECT_EQ(calls.lastTip, "abc");
    const QVariantMap saved = tray.WriteProperties();
    EXPECT_EQ(saved.keys(), QStringList({"Icon", "ToolTip", "Visible"}));
    EXPECT_EQ(saved.value("ToolTip").toString(), "abc");
    EXPECT_TRUE(saved.value("Visible").toBool());
}

TEST(TrayNotify, MouseMessagesDecodeToEvents)
{
    trayNotify tray;
    Log log;
    QObject::connect(&tray, &trayNotify::MouseMove, [&] { log.push_back("Move"); });
    QObject::connect(&tray, &trayNotify::MouseDown, [&](short& b) { log.push_back("Down" + std::to_string(b)); });
    QObject::connect(&tray, &trayNotify::MouseUp, [&](short& b) { log.push_back("Up" + std::to_string(b)); });
    QObject::connect(&tray, &trayNotify::DblClick, [&] { log.push_back("Dbl"); });
    struct {
        int message;
        const char* event;
    } cases[] = {
        {512, "Move"}, {513, "Down1"}, {514, "Up1"},   {515, "Dbl"},   {516, "Down2"}, {517, "Up2"},
        {518, "Dbl"},  {519, nullptr}, {520, nullptr}, {521, nullptr}, {0, nullptr},
    };
    for (auto c : cases) {
        log.clear();
        tray.HandleNotification(c.message);
        EXPECT_EQ(log, c.event ? Log{c.event} : Log{}) << c.message;
    }
}

TEST(TrayNotify, TipIsCutToTheFieldsBytesAtACharacterBoundary)
{
    // The tip field holds 63 bytes of GBK text and its NUL: ASCII is one byte, a Chinese
    // character two, and a character GBK lacks becomes a one-byte "?".
    const QString han = QStringLiteral("中");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // outside GBK, two UTF-16 units
    struct Case {
        const char* what;
        QString text;
        QString shown;
    } cases[] = {
        {"63 ASCII fit", QString(63, 'a'), QString(63, 'a')},
        {"64 ASCII lose the last", QString(64, 'a'), QString(63, 'a')},
        {"31 Chinese and one ASCII fit", han.repeated(31) + "a", han.repeated(31) + "a"},
        {"32 Chinese lose the last", han.repeated(32), han.repeated(31)},
        {"a Chinese character is not split", "a" + han.repeated(32), "a" + han.repeated(31)},
        {"characters GBK lacks count one byte", emoji.repeated(64), emoji.repeated(63)},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrayTipText(c.text), c.shown) << c.what;

    // The control keeps the whole text; the notification area gets the cut one.
    Calls calls;
    trayNotify tray;
    tray.SetBackend(std::make_unique<RecordingTray>(&calls));
    tray.setToolTip(han.repeated(40));
    EXPECT_EQ(tray.ToolTip(), han.repeated(40));
    EXPECT_EQ(calls.log.back(), "tip:" + han.repeated(31).toStdString());
    tray.setVisible(true);
    EXPECT_EQ(calls.lastTip, han.repeated(31));
}

TEST(TrayNotify, ControlPictureIs32Square)
{
    trayNotify tray;
    EXPECT_EQ(tray.ControlPicture().size(), QSize(32, 32));
}

}  // namespace
