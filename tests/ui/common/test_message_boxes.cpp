// The message and confirmation boxes: layout arithmetic, sizes and answers of the real windows,
// the sound rule, the topmost rule, the exit-question flag and the program's message seam.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSoundEffect>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QtMath>
#include <functional>
#include <memory>

#include "app/globals.h"
#include "app/messages.h"
#include "app/run_state.h"
#include "app/twips.h"
#include "app/typed_settings.h"
#include "controls/dialog_frame.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "test_fakes.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/common/message_boxes.h"
#include "ui/common/recorded_message_boxes.h"

namespace {

// Module state the boxes read, reset for each test; a program folder and a recording player.
class BoxFixture : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the members start fresh on their
    // own. The g_ texts are globals that outlive it, and a title or answer left by one test would
    // show up in the next.
    void SetUp() override
    {
        g_MessageText.clear();
        g_MessageTitle.clear();
        g_ConfirmText.clear();
        g_ConfirmTitle.clear();
        g_ConfirmAnswer.clear();
        // "1" keeps the boxes silent; tests about the sound set the value themselves.
        config.SetText(SettingKey::MessageSound, "1");
        run.bottomEditForm = 0;
        run.subWindowOpen = false;
    }
    // The handlers are program-wide too. A test that installed its own local boxes would otherwise
    // leave them in place for the tests after it.
    void TearDown() override { SetMessageHandlers({}); }
    // Expected geometry goes through the same twips conversion as a whole rectangle, so rounding
    // cannot differ between the position and the size.
    static QRect Px(const QRect& twips) { return TwipsRectToPixels(twips); }

    qvtest::TempProgramFolder folder;
    qvtest::RecordingSoundPlayer sound;
    qvtest::FixedTopCheck top;
    Settings config;
    RunState run;
    // Holds the addresses of the members above, so a test can change top.ticked or run.mainShown
    // and the next box built with this support sees it. Tests that need another player or no
    // recorder pass their own BoxSupport.
    qvui::BoxSupport support{&sound, &top, &config, &run};
};

// Pure arithmetic in twips, without a window or a font. The window is the text plus 1480 across
// and 1530 down: 1500x225 gives 2980x1755. Both kinds of box share that size and differ in where
// the icon, label and buttons sit.
TEST(BoxLayout, OneAndThreeLinesFollowTheTextSize)
{
    // One text size and the geometry expected for it, in twips. Icon left and label are left out
    // because the loop derives them from `confirm` and `text`.
    struct Case {
        bool confirm;
        QSize text;
        QSize window;
        int iconTop;
        QRect buttons;
    };
    const Case cases[] = {
        // one line: icon at its fixed place, buttons 190 / 200 twips under the text
        {false, {1500, 225}, {2980, 1755}, 610, {(2980 - 1215) / 2, 750 + 225 + 190, 1215, 360}},
        {true, {1500, 225}, {2980, 1755}, 560, {(2980 - 2325) / 2, 700 + 225 + 200, 2325, 360}},
        // three lines: the icon moves to 10 twips under the label's top
        {false, {3000, 675}, {4480, 2205}, 760, {(4480 - 1215) / 2, 750 + 675 + 190, 1215, 360}},
        {true, {3000, 675}, {4480, 2205}, 710, {(4480 - 2325) / 2, 700 + 675 + 200, 2325, 360}},
        // two lines is the threshold (420 twips)
        {false, {3000, 420}, {4480, 1950}, 760, {(4480 - 1215) / 2, 750 + 420 + 190, 1215, 360}},
        {false, {3000, 419}, {4480, 1949}, 610, {(4480 - 1215) / 2, 750 + 419 + 190, 1215, 360}},
        // a text too large for a window is cut at 32767 twips
        {true, {40000, 225}, {32767, 1755}, 560, {(32767 - 2325) / 2, 700 + 225 + 200, 2325, 360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.confirm ? "confirm " : "message ") << c.text.width() << "x"
                                        << c.text.height());
        const qvui::BoxLayout l = c.confirm ? qvui::ConfirmBoxLayout(c.text) : qvui::MessageBoxLayout(c.text);
        // The cut applies to the window's width alone: a 40000 twip text gives a 32767 wide
        // window, while its label is still expected at 40000 + 300 = 40300.
        EXPECT_EQ(l.window, c.window);
        EXPECT_EQ(l.icon.top(), c.iconTop);
        // Icon and label move together by 45 twips between the two kinds, so the label starts 720
        // twips right of the icon's left edge in both: 1140 - 420 and 1095 - 375.
        EXPECT_EQ(l.icon.left(), c.confirm ? 420 : 375);
        EXPECT_EQ(l.label,
                  QRect(c.confirm ? 1140 : 1095, c.confirm ? 700 : 750, c.text.width() + 300, c.text.height()));
        EXPECT_EQ(l.buttons, c.buttons);
    }
}

// The measured size comes back in twips, 15 to the pixel. Expected values are computed from the
// font at run time because its metrics differ between machines.
TEST(BoxLayout, TextIsMeasuredByItsWidestLineAndLineCount)
{
    QFont f;
    f.setFamilies({"WenQuanYi Micro Hei"});
    f.setPointSize(9);
    const QFontMetricsF fm(f);
    // Rounding up happens per line, before multiplying. A line of 14.2 pixels counts as 15, so
    // three lines take 3 * 15 * 15 = 675 twips, where rounding the sum (42.6 to 43 pixels) would
    // give 645.
    const int line = qCeil(qMax(fm.height(), fm.lineSpacing()));  // whole pixels per line
    // Width is rounded up to a whole pixel first, then turned into twips: 100.3 pixels become 101,
    // or 1515 twips.
    auto width = [&](const char* s) { return qCeil(fm.horizontalAdvance(QString::fromUtf8(s))) * 15; };
    EXPECT_EQ(qvui::MeasureBoxText("请选择要删除的记录!", f), QSize(width("请选择要删除的记录!"), line * 15));
    // The widest line is the middle one, which shows that neither the first nor the last line
    // decides. A "\r\n" pair counts as one break, and its '\r' adds no width.
    EXPECT_EQ(qvui::MeasureBoxText("短\r\n这一行最长的文字\r\n中", f), QSize(width("这一行最长的文字"), 3 * line * 15));
    // A bare '\n' breaks a line just as "\r\n" does.
    EXPECT_EQ(qvui::MeasureBoxText("a\nb", f).height(), 2 * line * 15);
}

// A line too wide for the box breaks into lines that fit, after a path separator where the line
// holds one, else after the last character that fits; nothing of the text is lost or added.
TEST(BoxText, LongLinesBreakAtPathSeparatorsIntoLinesThatFit)
{
    QFont f;
    f.setFamilies({QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSize(9);
    const QString path = QStringLiteral("/home/kefu/文档/客服资料/共享数据库备份/2026年12月/第三周/corvix20261215-晚班.bak");
    const struct {
        const char* what;
        QString text;
        int widthPixels;
        bool atSeparators;  // every broken line ends at a path separator
    } cases[] = {
        {"a path in a message", "磁盘已满（" + path + "）", 220, true},
        {"a Windows path", QStringLiteral("找不到文件（D:\\客服资料\\共享数据库备份\\2026年12月\\corvix.dll）"), 120, true},
        {"after a line that fits", "备份失败：\r\n" + path, 200, true},
        {"no separator", QString(60, QChar(0x5BA2)), 150, false},
        {"characters outside the basic plane", QString::fromUcs4(U"𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇𠀈𠀉𠀊𠀋𠀌𠀍𠀎𠀏"), 50, false},
        {"narrower than one character", QStringLiteral("客服"), 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // WrapBoxText takes its width in twips, the unit MeasureBoxText returns, so the two can be
        // compared directly below.
        const int width = c.widthPixels * kTwipsPerPixel;
        const QString wrapped = qvui::WrapBoxText(c.text, f, width);
        QString joined = wrapped;
        // Once a text has been broken, its own line ends come back as bare '\n' as well. A "\r\n"
        // kept in the result would leave a stray '\r' in `joined` and fail here.
        EXPECT_EQ(joined.remove('\n'), QString(c.text).remove(QStringLiteral("\r\n")));
        // Each given line in the pieces it was broken into.
        QStringList lines = wrapped.split('\n');
        const QStringList given = c.text.split(QStringLiteral("\r\n"));
        // Guards the checks below: a text that was not broken at all would pass most of them
        // without proving anything.
        EXPECT_GT(lines.size(), given.size()) << "broken";
        for (const QString& whole : given) {
            QStringList pieces;
            // Takes pieces off the front until together they spell the given line. In "after a
            // line that fits" the first given line uses one piece and the path the rest. If the
            // pieces never match, the list runs empty and the assertion below stops the test.
            while (!lines.isEmpty() && pieces.join(QString()) != whole)
                pieces << lines.takeFirst();
            ASSERT_EQ(pieces.join(QString()), whole);
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                const QString& piece = pieces[i];
                SCOPED_TRACE(piece.toStdString());
                // An assertion that ends the test, because front() on an empty string is not
                // allowed in the lines below.
                ASSERT_FALSE(piece.isEmpty());
                EXPECT_FALSE(piece.front().isLowSurrogate()) << "a character cut in half";
                // One character is one UTF-16 unit or a surrogate pair. Such a piece cannot be
                // split further, so it may be wider than the limit; at a width of 1 pixel both
                // characters of "客服" stand alone.
                const bool oneCharacter = piece.size() == 1 || (piece.size() == 2 && piece.front().isHighSurrogate());
                if (!oneCharacter)
                    EXPECT_LE(qvui::MeasureBoxText(piece, f).width(), width);
                if (i + 1 == pieces.size())
                    continue;  // ends where the given line ends
                if (c.atSeparators)
                    EXPECT_TRUE(piece.endsWith('/') || piece.endsWith('\\'));
                else if (!oneCharacter)  // as many characters as fit
                    EXPECT_GT(qvui::MeasureBoxText(piece + pieces[i + 1].left(pieces[i + 1].front().isHighSurrogate() ? 2 : 1), f)
                                  .width(),
                              width);
            }
        }
    }
    // Nothing is broken here, so even the "\r\n" is kept, unlike in the texts above.
    EXPECT_EQ(qvui::WrapBoxText(QStringLiteral("保存成功！\r\n第二行"), f, 3000), QStringLiteral("保存成功！\r\n第二行"))
        << "a text that fits comes back as it was";
}

// A message naming a long path: each box stays inside the work area of its screen, its label
// holding the whole text in lines.
TEST_F(BoxFixture, ABoxNamingALongPathIsNoWiderThanTheScreen)
{
    QString path = QStringLiteral("/home/kefu");
    // Each round adds 11 characters to the initial 10, so the loop ends after 36 rounds at 406.
    while (path.size() < 400)
        path += QStringLiteral("/共享数据库备份文件夹");
    const QString text = "无法写入文件（" + path + "/corvix.bak）";
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "frmComfirm" : "frmMessage");
        g_MessageText = g_ConfirmText = text;
        std::unique_ptr<QDialog> box;
        QLabel* label;
        if (confirm) {
            auto* b = new frmComfirm;
            // lblMessage() belongs to the concrete class, so the label is fetched before the box
            // goes into the QDialog pointer. The box owns the label, which is valid as long as
            // `box` is.
            label = b->lblMessage();
            box.reset(b);
        } else {
            auto* b = new frmMessage;
            label = b->lblMessage();
            box.reset(b);
        }
        EXPECT_LE(box->width(), area.width());
        // The lower bound catches text broken far too early. On a work area 1920 pixels wide the
        // box must be between 1441 and 1920 pixels.
        EXPECT_GT(box->width(), area.width() * 3 / 4) << "as wide as the lines need";
        // A copy, because QString::remove changes the string it is called on.
        QString shown = label->text();
        EXPECT_EQ(shown.remove('\n'), text);
        const QFontMetrics fm(label->font());
        // Without the word wrap flag just the '\n' breaks in the text count, so a line too wide
        // for the label shows up as a wider rectangle. The height of 100000 leaves room for any
        // number of lines needed here.
        EXPECT_LE(fm.boundingRect(QRect(0, 0, label->width(), 100000), Qt::AlignLeft | Qt::AlignTop, label->text()).width(),
                  label->width());
        EXPECT_TRUE(box->rect().contains(label->geometry()));
        box->show();
        // The frame's position is read after the window is on screen, since the window system may
        // still place it while it is being shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get(), qvtest::kWaitMs));
        EXPECT_TRUE(area.contains(box->frameGeometry())) << "placed inside the work area";
    }
}

// Compares a real window with the layout functions for one line and for three. The text is
// measured in the label's own font, as another font would give other numbers than the box used.
TEST_F(BoxFixture, MessageBoxSizesItselfToItsText)
{
    for (const QString& text : {QStringLiteral("保存成功！"), QStringLiteral("第一行\r\n第二行稍长一些\r\n第三行")}) {
        SCOPED_TRACE(text.toStdString());
        g_MessageText = text;
        frmMessage box(nullptr, support);
        const QSize measured = qvui::MeasureBoxText(text, box.lblMessage()->font());
        const qvui::BoxLayout l = qvui::MessageBoxLayout(measured);
        // With a line of 225 twips the height is 225 + 1530 = 1755 twips, or 117 pixels.
        EXPECT_EQ(box.size(), QSize(TwipsToPixels(measured.width() + 1480), TwipsToPixels(measured.height() + 1530)));
        EXPECT_EQ(box.lblMessage()->geometry(), Px(l.label));
        EXPECT_EQ(box.imgIcon()->geometry(), Px(l.icon));
        EXPECT_EQ(box.imgIcon()->y(), TwipsToPixels(text.contains('\n') ? 760 : 610));
        EXPECT_EQ(box.btnComfirm()->geometry(), Px(l.buttons));
        // The label gets bare '\n' breaks even where the message held "\r\n".
        EXPECT_EQ(box.lblMessage()->text(), QString(text).replace("\r\n", "\n"));
        EXPECT_EQ(DialogTitleLabel(&box)->text(), QStringLiteral("提示"));
        EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
        auto* ok = box.findChild<XPCmdButton*>("btnComfirm");
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->Caption(), QStringLiteral("确定"));
    }
}

// The texts the program shows in its boxes, and the shapes that cut text before: six lines, a
// long Latin line, a line of wide Chinese characters.
QStringList ProgramBoxTexts()
{
    return {
        QStringLiteral("配置文件不存在！"),
        ExitQuestion(),
        QStringLiteral("您确认要删除此条记录吗?"),
        QStringLiteral("此分类下的所有的记录将被\r\n一起删除,您确定要删除此分类吗?"),
        FormatErrorMessage(3021, QStringLiteral("BOF 或 EOF 中有一个是“真”，或者当前记录已被删除。")),
        QStringLiteral("K3热键冲突，请换一个热键。"),
        QStringLiteral("K12未设置热键！"),
        QStringLiteral("第一行\r\n第二行\r\n第三行\r\n第四行\r\n第五行\r\n第六行写得更长一些，看看最后一行是否完整"),
        QStringLiteral("Database file /home/user/Quorvel/data/corvix.dll could not be opened: WWWWMMMMmmmmwwwwiiiilll"),
        QStringLiteral("错误描述为：gjpqy ÅÉÎÕÜ ǅǈ 阝鬱龘 gjpqy"),
    };
}

int LineCount(const QString& text)
{
    // A "\r\n" holds one '\n', so it counts once, and an empty text counts as one line.
    return int(text.count('\n')) + 1;
}

// Builds both boxes for each text and asks the label's font whether the text fits the label,
// independently of the box's own measuring.
TEST_F(BoxFixture, EveryTextOfTheBoxesFitsItsLabelInTheLabelsOwnFont)
{
    for (const QString& text : ProgramBoxTexts()) {
        for (bool confirm : {false, true}) {
            SCOPED_TRACE(testing::Message() << (confirm ? "frmComfirm: " : "frmMessage: ") << text.toStdString());
            g_MessageText = g_ConfirmText = text;
            std::unique_ptr<QDialog> box;
            QLabel* label;
            QLabel* icon;
            if (confirm) {
                auto* b = new frmComfirm;
                label = b->lblMessage();
                icon = b->imgIcon();
                box.reset(b);
            } else {
                auto* b = new frmMessage;
                label = b->lblMessage();
                icon = b->imgIcon();
                box.reset(b);
            }
            // What the text needs in the font the label draws with; word wrap shows a width
            // that falls short as an extra line.
            const QFontMetrics fm(label->font());
            const QRect need = fm.boundingRect(QRect(0, 0, label->width(), 100000),
                                               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label->text());
            EXPECT_LE(need.width(), label->width());
            EXPECT_LE(need.height(), label->height());
            EXPECT_TRUE(box->rect().contains(label->geometry()));
            // The box arithmetic holds in this font: one line stays under 420 twips (the icon at
            // its place), two lines or more reach it (the icon moves beside the label's top).
            const int labelTwips = label->height() * kTwipsPerPixel;
            // LineCount looks at the given text, so this relies on the screen being wide enough
            // that no line of these texts has to be broken further.
            EXPECT_EQ(labelTwips >= 420, LineCount(text) >= 2) << labelTwips;
            EXPECT_EQ(icon->y(), TwipsToPixels(LineCount(text) >= 2 ? (confirm ? 710 : 760) : (confirm ? 560 : 610)));
        }
    }
}

// Qt labels guess the format by default and would render text that looks like HTML. The check
// covers every label found in both boxes, the title included, and then the system message box.
TEST_F(BoxFixture, EveryBoxShowsMarkupAsPlainText)
{
    const QString text = QStringLiteral("加载库文件 /opt/<h1>Quorvel</h1>/<b>pylib.dll</b> 失败！");
    g_MessageText = g_ConfirmText = text;
    frmMessage message;
    frmComfirm confirm;
    // The list type is spelled out because the two addresses have different types and no common
    // one would be deduced.
    for (QDialog* box : std::initializer_list<QDialog*>{&message, &confirm}) {
        SCOPED_TRACE(box->objectName().toStdString());
        const QList<QLabel*> labels = box->findChildren<QLabel*>();
        ASSERT_FALSE(labels.isEmpty());
        for (QLabel* label : labels)
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        EXPECT_EQ(box->findChild<QLabel*>("lblMessage")->text(), text);
    }

    // The plain system message box would take the text for markup (a heading) on its own.
    const auto system = MakeSystemMessageBox(text, QStringLiteral("Quorvel"), SystemIcon::Exclamation);
    EXPECT_EQ(system->textFormat(), Qt::PlainText);
    EXPECT_EQ(system->text(), text);
    EXPECT_EQ(system->windowTitle(), QStringLiteral("Quorvel"));
    EXPECT_EQ(system->icon(), QMessageBox::Warning);
    // Qt gives this name to the label inside a QMessageBox. Reading it checks what is really
    // drawn, beyond what the box reports about itself.
    auto* shown = system->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->textFormat(), Qt::PlainText);
    EXPECT_EQ(shown->text(), text);
    EXPECT_EQ(MakeSystemMessageBox(text, "Quorvel", SystemIcon::None)->icon(), QMessageBox::NoIcon);
}

// The click is delivered at once, so the box has to be hidden by the time mouseClick returns.
TEST_F(BoxFixture, MessageBoxClosesByItsButtonAndKeepsTheTitle)
{
    g_MessageText = "完成";
    g_MessageTitle = "Quorvel";
    frmMessage box(nullptr, support);
    EXPECT_EQ(box.windowTitle(), "Quorvel");
    box.show();
    QTest::mouseClick(box.findChild<QWidget*>("btnComfirm"), Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(g_MessageTitle, "Quorvel") << "the boxes never clear their variables";
}

// A key pressed while `button` has the keyboard focus; `held`: a repeat of a key held down.
void KeyOnButton(QWidget* button, Qt::Key key, bool held = false)
{
    // The events are sent straight to the button. A press may close the box, yet the release still
    // goes to the same button, so the caller's box must outlive its closing, as the boxes on the
    // stack here do.
    button->setFocus();
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, held);
    QApplication::sendEvent(button, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text, held);
    QApplication::sendEvent(button, &release);
}

// The repeat comes first, while the box is open, and the real press second. In the other order the
// box would be closed already and the repeat would prove nothing.
TEST_F(BoxFixture, MessageBoxClosesByReturnAndSpaceButNotByAHeldKey)
{
    g_MessageText = "完成";
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        frmMessage box(nullptr, support);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, qvtest::kWaitMs));
        KeyOnButton(box.btnComfirm(), key, true);
        EXPECT_TRUE(box.isVisible()) << "a repeat of a key held down answered the box";
        KeyOnButton(box.btnComfirm(), key);
        EXPECT_FALSE(box.isVisible());
    }
}

// Goes through the ways to leave the question: both buttons by mouse and key, Esc, close() and the
// close image. Each starts with a new box, and the answer is read from g_ConfirmAnswer after it
// has closed.
TEST_F(BoxFixture, ConfirmationAnswersYesOnlyForItsConfirmButton)
{
    struct Way {
        const char* name;
        std::function<void(frmComfirm&)> close;
        const char* answer;
    };
    const Way ways[] = {
        {"确定", [](frmComfirm& b) { QTest::mouseClick(b.findChild<QWidget*>("btnComfirm"), Qt::LeftButton); }, "yes"},
        {"取消", [](frmComfirm& b) { QTest::mouseClick(b.findChild<QWidget*>("btnCancel"), Qt::LeftButton); }, "no"},
        {"Esc", [](frmComfirm& b) { QTest::keyClick(&b, Qt::Key_Escape); }, "no"},
        // The keys press the button that has the keyboard focus.
        {"Return on 确定", [](frmComfirm& b) { KeyOnButton(b.btnComfirm(), Qt::Key_Return); }, "yes"},
        {"space on 确定", [](frmComfirm& b) { KeyOnButton(b.btnComfirm(), Qt::Key_Space); }, "yes"},
        {"Return on 取消", [](frmComfirm& b) { KeyOnButton(b.btnCancel(), Qt::Key_Return); }, "no"},
        {"space on 取消", [](frmComfirm& b) { KeyOnButton(b.btnCancel(), Qt::Key_Space); }, "no"},
        // A key held down since before the box appeared repeats into it: it answers nothing.
        {"a held Return",
         [](frmComfirm& b) {
             // The repeat must leave the box open and unanswered. The close() after it then ends
             // the question, which is why "no" is expected.
             KeyOnButton(b.btnComfirm(), Qt::Key_Return, true);
             EXPECT_TRUE(b.isVisible());
             b.close();
         },
         "no"},
        {"close()", [](frmComfirm& b) { b.close(); }, "no"},
        {"close image",
         [](frmComfirm& b) {
             QLabel* img = b.findChild<QLabel*>("imgClose");
             QTest::mousePress(img, Qt::LeftButton, {}, QPoint(10, 8));
             QTest::mouseRelease(img, Qt::LeftButton, {}, QPoint(10, 8));
         },
         "no"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // An earlier question answered the other way must not leak into this one.
        g_ConfirmAnswer = QString(way.answer) == "yes" ? "no" : "yes";
        g_ConfirmText = "您确认要删除此条记录吗?";
        frmComfirm box(nullptr, support);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, qvtest::kWaitMs));
        way.close(box);
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(g_ConfirmAnswer, way.answer);
    }
}

// The buttons sit in a container, picLocation, which the layout centres as one block 2325 twips
// wide.
TEST_F(BoxFixture, ConfirmationLayoutCentresTheButtonRow)
{
    g_ConfirmText = "此分类下的所有的记录将被\r\n一起删除,您确定要删除此分类吗?";
    g_ConfirmTitle = "Quorvel";
    frmComfirm box(nullptr, support);
    const qvui::BoxLayout l = qvui::ConfirmBoxLayout(qvui::MeasureBoxText(g_ConfirmText, box.lblMessage()->font()));
    EXPECT_EQ(box.size(), Px(QRect(QPoint(0, 0), l.window)).size());
    EXPECT_EQ(box.picLocation()->geometry(), Px(l.buttons));
    EXPECT_EQ(box.imgIcon()->y(), TwipsToPixels(710));
    EXPECT_EQ(box.btnComfirm()->parentWidget(), box.picLocation());
    // Relative to the container, not to the window. The button starts at 1230 and is 1095 wide, so
    // it ends at 2325, the right edge of the row.
    EXPECT_EQ(box.btnCancel()->geometry(), Px(QRect(1230, 0, 1095, 360)));
    EXPECT_EQ(box.windowTitle(), "Quorvel");
}

// The flag goes up when the box is built, before it is shown, and has to come down on each way
// out. The question is recognised by its text, so the variable must be set before the box is
// constructed.
TEST_F(BoxFixture, ExitQuestionHoldsTheSubWindowFlagWhileOpen)
{
    g_ConfirmText = ExitQuestion();
    {
        frmComfirm box(nullptr, support);
        EXPECT_TRUE(run.subWindowOpen);
        box.show();
        QTest::mouseClick(box.findChild<QWidget*>("btnCancel"), Qt::LeftButton);
        // The box object still exists here, so closing it lowers the flag without waiting for its
        // destruction.
        EXPECT_FALSE(run.subWindowOpen);
        EXPECT_EQ(g_ConfirmAnswer, "no");
    }
    {
        // The box goes away while still open (its owner was destroyed): not confirmed.
        g_ConfirmAnswer = "yes";
        auto owner = std::make_unique<QWidget>();
        auto* box = new frmComfirm(owner.get(), support);
        box->show();
        EXPECT_TRUE(run.subWindowOpen);
        // Qt deletes a child together with its parent, so `box` dangles from here on. The checks
        // below read `run` and the global answer instead.
        owner.reset();
        EXPECT_FALSE(run.subWindowOpen);
        EXPECT_EQ(g_ConfirmAnswer, "no");
    }
    g_ConfirmText = "您确认要删除此记录吗?";
    frmComfirm other(nullptr, support);
    EXPECT_FALSE(run.subWindowOpen) << "other questions leave the flag alone";
}

// The two boxes read the setting differently. The message box plays for "0" but not for "00",
// while the confirmation plays for "0", "00" and "0.0". An empty value is silent in both, and so
// is a missing file.
TEST_F(BoxFixture, SoundPlaysOnlyWhenSwitchedOnAndPresent)
{
    struct Case {
        const char* setting;
        bool file;
        bool confirm;
        bool plays;
    };
    const Case cases[] = {
        {"0", true, false, true},   {"0", true, true, true},   {"1", true, false, false}, {"1", true, true, false},
        {"0", false, false, false}, {"0", false, true, false}, {"00", true, true, true},  {"0.0", true, true, true},
        {"00", true, false, false}, {"", true, true, false},   {"", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "MessageSound '" << c.setting << "' file " << c.file << " confirm "
                                        << c.confirm);
        // The cases share one program folder, so a file written by an earlier case would turn a
        // "no file" case into one with a file.
        QFile::remove(folder.file("sound.wav"));
        if (c.file)
            folder.write("sound.wav", QByteArray("RIFF"));
        config.SetText(SettingKey::MessageSound, c.setting);
        sound.played.clear();
        g_MessageText = g_ConfirmText = "测试";
        // The box is built and destroyed within the branch without being shown, so the sound has
        // to be asked for without show().
        if (c.confirm)
            frmComfirm box(nullptr, support);
        else
            frmMessage box(nullptr, support);
        EXPECT_EQ(sound.played, c.plays ? QStringList{folder.file("sound.wav")} : QStringList{});
    }
}

// A short silent 8 kHz mono WAV file.
QByteArray SilentWav()
{
    // 800 samples at 8000 per second last 0.1 seconds and take 1600 bytes at two bytes each.
    const quint32 samples = 800;
    QByteArray b;
    // WAV numbers are stored lowest byte first, whatever the machine's own order: 1636, or 0x664,
    // becomes 64 06 00 00.
    auto u32 = [&b](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&b](quint16 v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    };
    b.append("RIFF");
    // Counts the bytes after this field: 36 of remaining header plus 1600 of samples give 1636, in
    // a file of 1644 bytes.
    u32(36 + samples * 2);
    b.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    // Bytes per second: 8000 samples of 2 bytes in one channel.
    u32(16000);
    u16(2);
    u16(16);
    b.append("data");
    u32(samples * 2);
    b.append(QByteArray(int(samples * 2), '\0'));
    return b;
}

// Uses the real player in place of the recorder. Whether anything is heard is not checked, so the
// test also runs on a machine without sound.
TEST_F(BoxFixture, DefaultPlayerIsHarmlessWithoutAnAudioDevice)
{
    // The player's module is built beside the program.
    qvui::SoundEffectPlayer player(qEnvironmentVariable("QV_PROGRAM_DIR"));
    folder.write("sound.wav", SilentWav());
    config.SetText(SettingKey::MessageSound, "0");
    g_MessageText = "有声音的消息";
    {
        frmMessage box(nullptr, {&player, &top, &config});
        EXPECT_EQ(box.lblMessage()->text(), g_MessageText);
    }
    // The recorder is not part of the support passed above, so it must have heard nothing.
    EXPECT_TRUE(sound.played.isEmpty());
    // The default player was asked for the box's sound and gets through loading it, heard or
    // not; a file that does not exist ends in an error state, never in a hang or a crash.
    auto* effect = qApp->findChild<QSoundEffect*>();
    ASSERT_NE(effect, nullptr) << "the default player was asked to play";
    EXPECT_EQ(effect->source(), QUrl::fromLocalFile(folder.file("sound.wav")));
    // Loading goes on in the background, so the status is waited for instead of being read once.
    QV_EXPECT_WAIT_FOR(effect->status() != QSoundEffect::Loading, "the sound loaded or failed");
    player.play(folder.file("missing.wav"));
    EXPECT_EQ(effect->source(), QUrl::fromLocalFile(folder.file("missing.wav")));
    QV_EXPECT_WAIT_FOR(effect->status() == QSoundEffect::Error || effect->status() == QSoundEffect::Null,
                       "the missing sound given up");
}

// A ticked box lifts both windows, but not until the main window has been shown. With a nonzero
// bottomEditForm the message goes on top even without that, while the confirmation does not.
TEST_F(BoxFixture, TopmostRules)
{
    struct Case {
        bool mainShown;
        bool ticked;
        int16_t bottomEdit;
        bool messageTop;
        bool confirmTop;
    };
    const Case cases[] = {
        {true, true, 0, true, true},
        {false, true, 0, false, false},  // before the main window is set up
        {true, false, 0, false, false},
        {false, false, 3, true, false},  // an edit window opened from the quick-search bar is open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mainShown << " " << c.ticked << " " << c.bottomEdit);
        run.mainShown = c.mainShown;
        top.ticked = c.ticked;
        run.bottomEditForm = c.bottomEdit;
        frmMessage message(nullptr, support);
        frmComfirm confirm(nullptr, support);
        // The hint is in the flags right after construction, so neither box needs to be shown.
        EXPECT_EQ(bool(message.windowFlags() & Qt::WindowStaysOnTopHint), c.messageTop);
        EXPECT_EQ(bool(confirm.windowFlags() & Qt::WindowStaysOnTopHint), c.confirmTop);
    }
}

// The default lookup finds the main window and its check box by their object names, so a plain
// widget named "frmMain" can stand in. Of the values tried, 1 alone counts as ticked.
TEST_F(BoxFixture, DefaultTopCheckReadsTheMainWindowsBox)
{
    const qvui::MainWindowTopCheck lookup;
    EXPECT_FALSE(lookup.MainWindowTopTicked()) << "no main window";
    QWidget main;
    main.setObjectName("frmMain");
    auto* chk = new XPCheckBox(&main);
    chk->setObjectName("chkTop");
    for (int value : {1, 0, 2}) {
        chk->setValue(value);
        EXPECT_EQ(lookup.MainWindowTopTicked(), value == 1) << value;
    }
    // The loop above ended with 2, which does not count as ticked.
    chk->setValue(1);
    run.mainShown = true;
    // No top check is passed, so the box has to fall back on the default lookup, which finds the
    // ticked check box above.
    frmComfirm confirm(nullptr, qvui::BoxSupport{nullptr, nullptr, nullptr, &run});
    EXPECT_TRUE(confirm.windowFlags() & Qt::WindowStaysOnTopHint);
}

// Clicks the named button of the modal box once it is up.
void ClickInModalBox(const char* button)
{
    // The call that opens the box blocks until it is answered, so the click is queued first and
    // runs inside the box's own event loop. The lambda keeps just the pointer to the name, which
    // must live until then; string literals do.
    QTimer::singleShot(0, [button] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        QTest::mouseClick(modal->findChild<QWidget*>(button), Qt::LeftButton);
    });
}

// Goes through the program's own functions instead of building boxes. Each call must be preceded
// by a queued click, or it would wait for an answer without end.
TEST_F(BoxFixture, InstalledBoxesServeTheProgramMessageSeam)
{
    qvui::ProgramMessageBoxes boxes(support);
    SetMessageHandlers(boxes);
    ClickInModalBox("btnComfirm");
    EXPECT_EQ(AskConfirmation("您确认要删除此条记录吗?"), "yes");
    EXPECT_EQ(g_ConfirmText, "您确认要删除此条记录吗?");
    ClickInModalBox("btnCancel");
    EXPECT_EQ(AskConfirmation("再问一次?"), "no");

    ClickInModalBox("btnComfirm");
    ShowProgramMessage("已在常用列表!", "Quorvel提示");
    EXPECT_EQ(g_MessageText, "已在常用列表!");
    EXPECT_EQ(g_MessageTitle, "Quorvel提示");
    ClickInModalBox("btnComfirm");
    ShowProgramMessage("第二条");
    EXPECT_EQ(g_MessageTitle, "Quorvel提示") << "a message without a title keeps the last one";
}

// Runs without the fixture, so it empties the handlers itself. That also gives the last check a
// known state to find restored once `boxes` is gone.
TEST(RecordedMessageBoxes, RecordsAndAnswersWithoutWindowsThenRestores)
{
    SetMessageHandlers({});
    {
        // One prepared answer for two questions: the first takes "yes", and with the list used up
        // the second gets "no".
        qvui::RecordedMessageBoxes boxes({"yes"});
        ShowProgramMessage("保存成功！");
        EXPECT_EQ(AskConfirmation("删除吗?"), "yes");
        EXPECT_EQ(AskConfirmation("再删吗?"), "no");
        EXPECT_EQ(boxes.messages, QStringList{"保存成功！"});
        EXPECT_EQ(boxes.questions, (QStringList{"删除吗?", "再删吗?"}));
    }
    EXPECT_FALSE(CurrentMessageHandlers().confirm);
}

}  // namespace
