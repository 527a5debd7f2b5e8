// Sends of entries under a real X server with a window manager, into a stand-in chat window in
// another process that reports what each Ctrl+V brought: a knowledge item's Chinese text with
// the configured line breaks, a jpg picture as an image, a png picture, a stored document and a
// tool's file as file copies, a hot key's content with Enter, an empty stored document that
// pastes nothing and says so, and picks in quick succession (hot keys tapped with Ctrl+Alt held,
// a bar send followed by a hot key) that each paste their own text, in order.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QWidget>
#include <QtTest/QTest>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "chat/entry_sender.h"
#include "chat/paste_sequence.h"
#include "chat/send_picks.h"
#include "data/database.h"
#include "platform/x11_desktop.h"
#include "test_images.h"
#include "test_support.h"
#include "test_wait.h"
#include "test_x11_standin.h"
#include "x11_keyboard.h"
#include "ui/common/recorded_message_boxes.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Keyboard = qvtest::XTestKeyboard;

QByteArray ImageBytes(const char* format, QColor colour)
{
    return qvtest::ImageBytes(format, colour, {6, 5});
}

QString FileReport(const QString& path, const QByteArray& bytes)
{
    return "file " + QString::fromLatin1(path.toUtf8().toBase64()) + " " + QString::fromLatin1(bytes.toBase64());
}

class X11Send : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.IsConnected());
        config.SetText(SettingKey::SendCaptionDesc, "1");
        config.SetText(SettingKey::EndNewLineOne, "1");
        config.SetText(SettingKey::EndNewLineTwo, "0");
        config.SetSendKey("0", "Enter");
        EnsureDatabases();
        item = InsertRowShared("knowledge", {{"name", " 发货 "}, {"description", "您好，亲！订单已发货 😀"}});
        jpg = InsertRowShared("knowledge", {{"name", "图"}, {"extname", "jpg"}, {"pic", ImageBytes("JPG", Qt::red)}});
        pngBytes = ImageBytes("PNG", Qt::blue);
        png = InsertRowShared("knowledge", {{"name", "图2"}, {"extname", "png"}, {"pic", pngBytes}});
        doc = InsertRowShared("file", {{"name", "报告.final"}, {"extname", "txt"}, {"file", QByteArray("内容")}});
        emptyDoc = InsertRowShared("file", {{"name", "空"}, {"extname", "txt"}});
        ASSERT_TRUE(chat.Start());
        ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id)) << "the chat window did not settle active";
    }
    void TearDown() override
    {
        chat.Stop();
    }
    // The chat window is where the user works; then one of our windows comes to the front, as a
    // click into the main window does.
    void CaptureThenOwnWindowInFront()
    {
        ASSERT_TRUE(chat.Clear());
        QV_WAIT_FOR(
            (desktop.IsWindowActive(chat.id) || (desktop.ActivateWindow(chat.id) && desktop.IsWindowActive(chat.id))),
            "the chat window active");
        CaptureTargetWindow(kMainWindowCaption, desktop);
        ASSERT_EQ(g_TargetWindow, chat.id);
        ASSERT_TRUE(standin::BringOwnWindowToFront(desktop, own, kMainWindowCaption)) << "our own window active";
    }
    void Run(SendAction action, const PickFields& fields, int waitMs = 0)
    {
        PickPlan plan;
        plan.action = action;
        plan.waitMs = waitMs;
        bool ended = false;
        sender.Run(plan, fields, [&] { ended = true; });
        ASSERT_TRUE(qvtest::WaitUntil([&] { return ended; }));
    }

    qvtest::TempProgramFolder folder;
    qv::X11Desktop desktop;
    Settings config;
    PasteQueue paste{desktop, config};
    qvui::RecordedMessageBoxes messages;
    EntrySender sender{desktop, paste, messages, nullptr, config};
    standin::ChatWindow chat;
    QWidget own;
    qint64 item = 0, jpg = 0, png = 0, doc = 0, emptyDoc = 0;
    QByteArray pngBytes;
};

TEST_F(X11Send, TextPictureAndFilesArriveAsTheyShould)
{
    CaptureThenOwnWindowInFront();
    Run(SendAction::Text, {QString("W%1").arg(item), " 发货 ", "您好，亲！订单已发货 😀"});
    EXPECT_TRUE(chat.WaitText(QStringLiteral("发货\n您好，亲！订单已发货 😀\n"))) << chat.text.toStdString();

    CaptureThenOwnWindowInFront();
    Run(SendAction::Picture, {QString("K%1").arg(jpg)}, 100);
    QV_EXPECT_WAIT_FOR(chat.pastes.size() == 1, "the picture's paste");
    ASSERT_EQ(chat.pastes.value(0).left(10), "image 6 5 ") << chat.pastes.join('|').toStdString();
    const QColor pixel = QColor::fromRgba(chat.pastes.value(0).mid(10).toUInt(nullptr, 16));
    EXPECT_GT(pixel.red(), 200);  // jpg keeps the colour nearly
    EXPECT_LT(pixel.blue(), 60);

    struct Case {
        SendAction action;
        PickFields fields;
        QString expected;
    };
    const Case cases[] = {
        {SendAction::Picture,
         {QString("K%1").arg(png)},
         FileReport(folder.file(QString("pic/%1.png").arg(png)), pngBytes)},
        {SendAction::StoredFile,
         {QString("F%1").arg(doc), "报告.final", "txt"},
         FileReport(folder.file(QString("file/%1/报告.txt").arg(doc)), QByteArray("内容"))},
        {SendAction::ToolFile,
         {QString("L%1").arg(InsertRowPersonal("tools", {{"name", "t"}, {"path", "/bin/true"}})), "",
          folder.file(QString("pic/%1.png").arg(png))},
         FileReport(folder.file(QString("pic/%1.png").arg(png)), pngBytes)},
    };
    for (const Case& c : cases) {
        CaptureThenOwnWindowInFront();
        Run(c.action, c.fields);
        QV_EXPECT_WAIT_FOR(chat.pastes.size() == 1, "the file's paste");
        EXPECT_EQ(chat.pastes.value(0), c.expected);
    }
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('|').toStdString();
}

TEST_F(X11Send, EmptyDocumentPastesNothingAndSaysSo)
{
    CaptureThenOwnWindowInFront();
    desktop.SetClipboardText("半句话");
    Run(SendAction::StoredFile, {QString("F%1").arg(emptyDoc), "空", "txt"});
    EXPECT_EQ(messages.messages, QStringList{kEmptyDocumentMessage});
    // A paste would have reached the chat window within the activation and the keys.
    EXPECT_TRUE(qvtest::StaysTrue([&] { return chat.pressed.isEmpty() && chat.text.isEmpty(); }, 500))
        << chat.pressed.join(',').toStdString();
}

TEST_F(X11Send, HotKeySendsItsContentAndEnterIntoTheFocusedWindow)
{
    ASSERT_TRUE(chat.Clear());
    config.SetHotKeyContent(0, QString::number(item));
    config.SetHotKeyCaptionFlag(0, "1");
    config.SetText(SettingKey::AddHotKeyEndNewLine, "0");
    config.SetSendKey("1", config.SendKeyName());
    bool ended = false;
    sender.SendHotKey(0, [&] { ended = true; });
    ASSERT_TRUE(qvtest::WaitUntil([&] { return ended; }));
    EXPECT_TRUE(chat.WaitText(QStringLiteral("发货\n您好，亲！订单已发货 😀"))) << chat.text.toStdString();
    QV_EXPECT_WAIT_FOR(chat.keys == QStringList{"ENTER"}, "Enter after the hot key's text");
}

TEST_F(X11Send, PicksInQuickSuccessionEachPasteTheirOwnTextInOrder)
{
    // The second pick comes while the first waits in the paste queue: for the user's Ctrl+Alt, or
    // for the bar's 100 ms.
    const qint64 a = InsertRowShared("knowledge", {{"name", "A"}, {"description", "第一条"}});
    const qint64 b = InsertRowShared("knowledge", {{"name", "B"}, {"description", "第二条"}});
    const qint64 hello = InsertRowShared("simple", {{"name", "您好"}});
    config.SetHotKeyContent(0, QString::number(a));
    config.SetHotKeyContent(1, QString::number(b));
    config.SetHotKeyCaptionFlag(0, "0");
    config.SetHotKeyCaptionFlag(1, "0");
    config.SetText(SettingKey::AddHotKeyEndNewLine, "0");
    config.SetSendKey("1", config.SendKeyName());
    int fired = 0;
    const int first = desktop.RegisterHotKey('Q', qv::kModCtrl | qv::kModAlt, [&] {
        ++fired;
        sender.SendHotKey(0);
    });
    const int second = desktop.RegisterHotKey('W', qv::kModCtrl | qv::kModAlt, [&] {
        ++fired;
        sender.SendHotKey(1);
    });
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    Keyboard user;
    PickPlan bar;
    bar.action = SendAction::Text;
    bar.waitMs = 100;
    struct Case {
        const char* name;
        bool barFirst;  // a bar send of a phrase, then the second hot key; else both hot keys
        QString expected;
    };
    const Case cases[] = {
        {"two hot keys with Ctrl+Alt held", false, QStringLiteral("第一条第二条")},
        {"a bar send, then a hot key", true, QStringLiteral("您好\n第二条")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(chat.Clear());
        fired = 0;
        if (c.barFirst)
            sender.Run(bar, {QString("S%1").arg(hello), "您好", ""});
        user.Key(XK_Control_L, true);
        user.Key(XK_Alt_L, true);
        if (!c.barFirst)
            user.Tap(XK_q);
        user.Tap(XK_w);
        QV_EXPECT_WAIT_FOR(fired == (c.barFirst ? 1 : 2), "the hot keys");
        user.Key(XK_Alt_L, false);
        user.Key(XK_Control_L, false);
        EXPECT_TRUE(chat.WaitText(c.expected)) << chat.text.toStdString();
        QV_EXPECT_WAIT_FOR(chat.keys == (QStringList{"ENTER", "ENTER"}), "Enter after each paste");
        QV_EXPECT_WAIT_FOR(!paste.Busy(), "the pastes ended");
    }
    desktop.UnregisterHotKey(first);
    desktop.UnregisterHotKey(second);
    config.SetHotKeyContent(1, QString());
    config.SetHotKeyCaptionFlag(1, QString());
}

}  // namespace
