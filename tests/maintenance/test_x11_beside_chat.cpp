// The program beside a stand-in chat window on a real X display with openbox, worked with the
// real pointer and keys: docked, every command of the About and manage menus that shows a box, a
// file chooser or a window leaves the program running once the user has answered or closed it,
// and the exit item still ends it; after one of the program's own windows has closed, a click in
// the phrase panel's search box does not take that window for the chat window, and a double-click
// on a phrase pastes it into the chat window. An address that no program can open is reported.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "app/messages.h"
#include "chat/paste_sequence.h"
#include "chat/remembered_paste_target.h"
#include "chat/shell_open.h"
#include "chat/test_x11_standin.h"
#include "controls/x11_pointer.h"
#include "data/database.h"
#include "knowledge/frm_goods_type.h"
#include "settings/frm_about.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/common/message_boxes.h"
#include "ui/common/recorded_message_boxes.h"
#include "ui/common/file_pickers.h"
#include "ui/main/jc_button.h"
#include "ui/main/main_category_bars.h"
#include "ui/main/main_sending.h"
#include "x11_box_answer.h"
#include "x11_menu_steps.h"

namespace {

using qvtest::BoxAnswer;
using qvtest::N;
using qvtest::Step;
using qvtest::Xdo;

// Counts the quits asked of the application (Qt's own when its last window closes, and the
// program's exit).
class QuitCounter : public QObject {
public:
    QuitCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~QuitCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int quits = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == QCoreApplication::instance() && e->type() == QEvent::Quit)
            ++quits;
        return false;
    }
};

// Runs `body` inside the application's own event loop, where the program runs: only there does
// Qt end the program when its last window closes.
void RunInApplicationLoop(const std::function<void()>& body)
{
    QTimer::singleShot(0, [&] {
        body();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
}

// PATH holding only the named programs (links to them): no browser or document opener is found.
class PathWithOnly {
public:
    explicit PathWithOnly(const QStringList& programs) : m_previous(qgetenv("PATH"))
    {
        for (const QString& p : programs) {
            const QString found = QStandardPaths::findExecutable(p);
            if (!found.isEmpty())
                QFile::link(found, m_dir.filePath(p));
        }
        qputenv("PATH", QFile::encodeName(m_dir.path()));
    }
    ~PathWithOnly() { qputenv("PATH", m_previous); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

const QString kPhrase = QStringLiteral("您好，在的");

class BesideChatX11 : public qvtest::MenuX11Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        g_UserGrade = 1;
        ts.config.SetText(SettingKey::StartInterface, "3");  // the phrase panel
        ts.config.SetText(SettingKey::StartLoadSimple, "1");
        ts.config.SetText(SettingKey::DbClickChat, "1");
        ts.config.SetSendKey("0", ts.config.SendKeyName());
        InsertRowShared("simple", {{"name", kPhrase}, {"pycode", "NHZD"}, {"serialnum", 1}});
        // Logic without a window at hand reports through the same boxes, as in the program.
        MessageBoxes& messages = realBoxes ? static_cast<MessageBoxes&>(boxes) : recorded;
        ts.services.messages = &messages;
        SetMessageHandlers(messages);
        ts.services.filePicker = &filePicker;
        ts.services.paste = &paste;
        ts.services.desktop = &desktop;
        categoryBars = &bars;
        sending = std::make_unique<MainEntrySending>(ts.services);
        ts.services.sending = sending.get();
        WireMenus();
        ASSERT_TRUE(chat.Start());
        ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
        ASSERT_NO_FATAL_FAILURE(OpenMain());
        QV_WAIT_FOR(InPlace(*w), "the main window where the window manager put it");
    }
    void TearDown() override
    {
        steps.clear();
        w.reset();
        sending.reset();
        chat.Stop();
        MenuX11Test::TearDown();
    }
    // The window active, asked for again until the window manager has done it.
    bool Active(QWidget* window)
    {
        const qv::WindowId id = window->winId();
        return window->windowHandle() && window->windowHandle()->isExposed() &&
               (desktop.IsWindowActive(id) || (desktop.ActivateWindow(id) && desktop.IsWindowActive(id)));
    }
    // The user clicks into the chat window.
    void ClickChat()
    {
        QRect frame, client;
        ASSERT_TRUE(desktop.WindowRect(chat.id, &frame, &client));
        ASSERT_TRUE(Click(client.center(), 1));
        // Asked for again when the window manager let the click pass.
        QV_WAIT_FOR(desktop.IsWindowActive(chat.id) ||
                        (desktop.ActivateWindow(chat.id) && desktop.IsWindowActive(chat.id)),
                    "the chat window active after the click");
    }
    // The main window shown beside the chat window, where the program put it.
    bool Docked()
    {
        QRect frame, client;
        return w->isVisible() && w->windowHandle()->isExposed() && qvtest::CaughtUpWithServer() &&
               desktop.WindowRect(chat.id, &frame, &client) && w->frameGeometry().top() == frame.top() &&
               w->frameGeometry().height() == frame.height() && ServerPosition(w->windowHandle()->winId()) == w->geometry().topLeft();
    }
    // Where the X server has a window's client area (xdotool reports the client's position). The
    // native window of the docked main window is made anew when it turns topmost: ask its handle.
    static QPoint ServerPosition(qv::WindowId id)
    {
        QProcess p;
        p.start("xdotool", {"getwindowgeometry", N(qint64(id))});
        p.waitForFinished(qvtest::kProgramMs);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpressionMatch m = QRegularExpression(R"(Position: (-?\d+),(-?\d+))").match(out);
        return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-100000, -100000);
    }
    // A click on a button of the docked main window, once the program has seen the pointer over it.
    void ClickDocked(QWidget* button)
    {
        ASSERT_TRUE(pointer.MoveTo(Centre(button)));
        ASSERT_TRUE(pointer.Click(1));
    }
    // The file chooser on the screen and active; null while there is none.
    static QFileDialog* Chooser()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible())
                return d;
        return nullptr;
    }
    // Once the chooser is in front: `keys` typed into it (xdotool key arguments).
    void AnswerChooser(const QStringList& keys, const std::string& what)
    {
        steps.push_back(std::make_unique<Step>([this] { return Chooser() && Active(Chooser()); },
                                               [keys] { EXPECT_TRUE(Xdo(QStringList{"key", "--clearmodifiers"} + keys)); },
                                               what));
    }
    // Once the chooser is in front: the path typed into its name box, then Return.
    void SaveChooserAs(const QString& path)
    {
        steps.push_back(std::make_unique<Step>(
            [this] { return Chooser() && Active(Chooser()); },
            [path] {
                auto* name = Chooser()->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                QV_EXPECT_WAIT_FOR(name->hasFocus(), "the chooser's name box focused");
                EXPECT_TRUE(Xdo({"key", "--clearmodifiers", "ctrl+a", "BackSpace"}));
                EXPECT_TRUE(Xdo({"type", "--delay", "20", path}));
                QV_EXPECT_WAIT_FOR(name->text() == path, "the path typed into the name box");
                EXPECT_TRUE(Xdo({"key", "--clearmodifiers", "Return"}));
            },
            "the save chooser"));
    }

    bool realBoxes = true;
    qvui::ProgramMessageBoxes boxes{{&ts.sound, &ts.topCheck, nullptr, &ts.run}};
    qvui::RecordedMessageBoxes recorded;
    qvui::DialogFilePicker filePicker;
    PasteQueue paste{desktop, ts.config};
    MainCategoryBars bars{ts.run, ts.config};
    std::unique_ptr<MainEntrySending> sending;
    standin::ChatWindow chat;
    xptest::XPointer pointer;
};

TEST_F(BesideChatX11, DockedTheMenusBoxesAndWindowsLeaveTheProgramRunningAndTheExitItemEndsIt)
{
    QTemporaryDir exports;
    ASSERT_TRUE(exports.isValid());
    // No program opens the exported workbook, so the export reports where it saved it.
    PathWithOnly path({"xdotool", "xprop", "xset"});
    QuitCounter counter;
    RunInApplicationLoop([&] {
        ASSERT_TRUE(ClickOn(w->Button("btnXiFu")));
        QV_WAIT_FOR(ts.run.docked, "docked by 吸附");

        struct Case {
            const char* button;
            const char* menu;
            const char* item;
            std::function<void(std::vector<std::unique_ptr<BoxAnswer>>&)> answer;
        };
        auto box = [this](const char* name, const char* button = "btnComfirm") {
            return std::make_unique<BoxAnswer>(desktop, name, button);
        };
        const Case cases[] = {
            {"btnAbout", "mnuAbout", "mnuAboutBackup",
             [&](auto& answers) {
                 AnswerChooser({"Return"}, "the backup chooser");
                 answers.push_back(box("frmMessage"));
             }},
            {"btnAbout", "mnuAbout", "mnuAboutBackupPer",
             [&](auto& answers) {
                 AnswerChooser({"Return"}, "the private backup chooser");
                 answers.push_back(box("frmMessage"));
             }},
            {"btnAbout", "mnuAbout", "mnuAboutRestore",
             [&](auto&) { AnswerChooser({"Escape"}, "the restore chooser"); }},
            {"btnAbout", "mnuAbout", "mnuAboutCompact",
             [&](auto& answers) { answers.push_back(box("frmComfirm", "btnCancel")); }},
            {"btnAbout", "mnuAbout", "mnuAboutImport",
             [&](auto&) { AnswerChooser({"Escape"}, "the import chooser"); }},
            {"btnAbout", "mnuAbout", "mnuAboutExportPer",
             [&](auto& answers) {
                 SaveChooserAs(exports.filePath("private.xlsx"));
                 answers.push_back(box("frmMessage"));
             }},
            {"btnAbout", "mnuAbout", "mnuAboutAbout",
             [&](auto&) {
                 steps.push_back(std::make_unique<Step>(
                     [this] { return Shown<frmAbout>() && Active(Shown<frmAbout>()); },
                     [this] { EXPECT_TRUE(ClickOn(Shown<frmAbout>()->btnCancel())); }, "the About window"));
             }},
            {"btnManage", "mnuManage", "mnuManageExport",
             [&](auto& answers) {
                 SaveChooserAs(exports.filePath("all.xlsx"));
                 answers.push_back(box("frmMessage"));
             }},
            {"btnManage", "mnuManage", "mnuManageType",
             [&](auto&) {
                 steps.push_back(std::make_unique<Step>(
                     [this] { return Shown<frmGoodsType>() && Active(Shown<frmGoodsType>()); },
                     [this] {
                         EXPECT_TRUE(ClickOn(Shown<frmGoodsType>()->findChild<QLabel*>("imgClose")));
                     },
                     "the big-category manager"));
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.item);
            ASSERT_NO_FATAL_FAILURE(ClickChat());
            QV_WAIT_FOR(Docked(), "the docked main window beside the chat window");
            std::vector<std::unique_ptr<BoxAnswer>> answers;
            steps.clear();
            const char* item = c.item;
            const char* menu = c.menu;
            steps.push_back(std::make_unique<Step>([this, menu] { return Showing(menu); },
                                                   [this, item] { PickItem(item); }, "the menu"));
            c.answer(answers);
            ASSERT_NO_FATAL_FAILURE(ClickDocked(w->Button(c.button)));
            QV_WAIT_FOR(std::all_of(steps.begin(), steps.end(), [](const auto& s) { return s->done(); }) &&
                            std::all_of(answers.begin(), answers.end(), [](const auto& a) { return a->answered(); }) &&
                            AllClosed() && Chooser() == nullptr,
                        "the command answered and closed");
            QCoreApplication::sendPostedEvents();  // a quit Qt asked for when the last window closed
            ASSERT_EQ(counter.quits, 0) << "the program ended after " << c.item;
        }
        // Both backups were written where the chooser proposed, under the program folder.
        int backups = 0;
        for (QDirIterator it(folder.path(), {"*.bak"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
            ++backups;
        EXPECT_EQ(backups, 2);
        EXPECT_TRUE(QFile::exists(exports.filePath("all.xlsx")));
        EXPECT_TRUE(QFile::exists(exports.filePath("private.xlsx")));

        // The tray's exit item, answered with 确定, still ends the program.
        ASSERT_NO_FATAL_FAILURE(ClickChat());
        QV_WAIT_FOR(Docked(), "the docked main window beside the chat window");
        BoxAnswer yes(desktop, "frmComfirm");
        steps.clear();
        steps.push_back(std::make_unique<Step>([this] { return Showing("mnuTray"); },
                                               [this] { PickItem("mnuTrayExit"); }, "the tray menu"));
        w->trayNotify1_MouseDown(2);  // the tray icon's right button, as the tray control reports it
        QV_WAIT_FOR(yes.answered() && counter.quits > 0, "the program ended by 退出");
        EXPECT_EQ(yes.text(), "您确认要退出吗？");
    });
    EXPECT_EQ(counter.quits, 1);
}

// A window of the program that has just closed is still named active by the window manager: a
// click into the phrase panel's search box then keeps the chat window (or, with none remembered
// yet, nothing) as the paste target, and the double-click on a phrase pastes it there.
class SendAfterOwnWindowX11 : public BesideChatX11 {
protected:
    void SetUp() override
    {
        realBoxes = false;
        BesideChatX11::SetUp();
    }
    // The screen point of the phrase's text in lvSimple.
    QPoint PhraseText()
    {
        BrowseListView* list = w->List("lvSimple");
        const QList<ListRowData> rows = list->listModel()->rows();
        for (int i = 0; i < rows.size(); ++i) {
            const QRect r = list->visualRect(list->listModel()->index(i, 2));
            if (list->listModel()->index(i, 2).data().toString() == kPhrase && !r.isEmpty())
                return list->viewport()->mapToGlobal(QPoint(r.left() + 20, r.center().y()));
        }
        return {};
    }
    void ClickSearchBox()
    {
        auto* box = qobject_cast<QLineEdit*>(w->Control("txtSimple"));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(ClickOn(box));
        QV_WAIT_FOR(desktop.IsWindowActive(w->windowHandle()->winId()), "the main window in front after the click in 查找");
    }
};

TEST_F(SendAfterOwnWindowX11, APhraseIsPastedIntoTheChatWindowAfterAManagerWindowClosed)
{
    struct Case {
        const char* name;
        bool chatRememberedBefore;
    };
    const Case cases[] = {{"chat window remembered before", true}, {"nothing remembered yet", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_TargetWindow = 0;
        g_TargetIdentity = {};
        g_TargetNeedsFocus = false;
        ASSERT_TRUE(chat.Clear());
        ASSERT_NO_FATAL_FAILURE(ClickChat());
        if (c.chatRememberedBefore) {
            ASSERT_NO_FATAL_FAILURE(ClickSearchBox());
            ASSERT_EQ(g_TargetWindow, chat.id);
            ASSERT_NO_FATAL_FAILURE(ClickChat());
        }
        chat.Send("MIN");
        QV_WAIT_FOR(desktop.IsWindowMinimised(chat.id), "the chat window minimised");

        // 管理 → 大类, closed again with its close picture.
        steps.clear();
        steps.push_back(std::make_unique<Step>([this] { return Showing("mnuManage"); },
                                               [this] { PickItem("mnuManageType"); }, "the manage menu"));
        qv::WindowId closed = 0;
        steps.push_back(std::make_unique<Step>(
            [this] { return Shown<frmGoodsType>() && Active(Shown<frmGoodsType>()); },
            [this, &closed] {
                closed = Shown<frmGoodsType>()->winId();
                EXPECT_TRUE(ClickOn(Shown<frmGoodsType>()->findChild<QLabel*>("imgClose")));
            },
            "the big-category manager"));
        ASSERT_TRUE(ClickOn(w->Button("btnManage")));
        QV_WAIT_FOR(steps[0]->done() && steps[1]->done() && AllClosed() && Shown<frmGoodsType>() == nullptr,
                    "the manager opened and closed");
        ASSERT_NE(closed, 0u);

        ASSERT_NO_FATAL_FAILURE(ClickSearchBox());
        EXPECT_NE(g_TargetWindow, closed);
        EXPECT_EQ(g_TargetWindow, c.chatRememberedBefore ? chat.id : 0);

        chat.Send("RESTORE");
        QV_WAIT_FOR(!desktop.IsWindowMinimised(chat.id) && desktop.IsWindowActive(chat.id), "the chat window back");
        // The main window has heard that it lost the activation and takes clicks without it again.
        QV_WAIT_FOR(!w->isActiveWindow() && w->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus) &&
                        qvtest::CaughtUpWithServer(),
                    "the main window back to leaving the focus with the chat window");
        const QPoint phrase = PhraseText();
        ASSERT_FALSE(phrase.isNull()) << "the phrase on the screen";
        ASSERT_TRUE(pointer.MoveTo(phrase));
        // Two clicks in place of the double-click paste nothing; the next try starts from the
        // paste target remembered before them.
        const qvtest::RememberedPasteTarget before;
        ASSERT_TRUE(pointer.DoubleClick(1, [&] {
            before.PutBack();
            return chat.text.isEmpty() && desktop.IsWindowActive(chat.id);
        }));
        QV_EXPECT_WAIT_FOR(chat.text.startsWith(kPhrase), "the phrase pasted into the chat window");
        EXPECT_TRUE(recorded.messages.isEmpty()) << recorded.messages.join('|').toStdString();
        QV_WAIT_FOR(!paste.Busy(), "the paste over");
        recorded.messages.clear();
    }
}

// About → 问题反馈 with no browser opener on the PATH: the user is told.
TEST_F(BesideChatX11, AnAddressNoProgramCanOpenIsReported)
{
    g_FeedbackUrl = "https://www.example.com/feedback";
    PathWithOnly path({"xdotool", "xprop", "xset"});
    BoxAnswer ok(desktop, "frmMessage");
    steps.clear();
    steps.push_back(std::make_unique<Step>([this] { return Showing("mnuAbout"); },
                                           [this] { PickItem("mnuAboutFeedback"); }, "the About menu"));
    ASSERT_TRUE(ClickOn(w->Button("btnAbout")));
    QV_WAIT_FOR(steps[0]->done() && ok.answered() && AllClosed(), "the message answered");
    EXPECT_EQ(ok.text(), kNoWebOpenerMessage);
}

}  // namespace
