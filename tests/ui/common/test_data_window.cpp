// The data windows' life cycle on recording seams: Load and Unload per role (wheel hook, flags,
// placement, topmost step, bar mode with the tracker and the enabled states), showing modally or
// modeless, the error boundary and the busy state.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <stdexcept>

#include "app/globals.h"
#include "app/twips.h"
#include "controls/kind_pictures.h"
#include "data/database.h"
#include "test_services.h"
#include "test_wait.h"
#include "ui/common/data_window.h"
#include "ui/common/header_hook.h"
#include "ui/common/close_switch.h"

namespace {

// One timeline for the wheel hook, the tracker and the member's own steps.
struct Timeline {
    // Shared by reference with both recorders and the member, so the entries stand in the order in
    // which the calls came.
    QStringList log;
};

// Logs only Install and Remove. Aiming the hook leaves no entry, so the expected logs show just
// when a window takes the hook out and puts it back.
class RecordingWheel : public WheelHook {
public:
    explicit RecordingWheel(Timeline& t) : m_t(t) {}
    void SetTarget(QWidget*, int) override {}
    void Install() override
    {
        m_t.log << "Wheel Install";
        m_installed = true;
    }
    void Remove() override
    {
        m_t.log << "Wheel Remove";
        m_installed = false;
    }
    bool Installed() const override { return m_installed; }
    void ServeControl(QWidget*, int, VertScroll*) override {}

private:
    Timeline& m_t;
    // Starts as installed, the state in which a Load finds the hook before it removes it.
    bool m_installed = true;
};

// Logs only the registrations of bar windows. A closing window registers a null pointer under its
// number, which is written as "null", as in "Register 1 null".
class RecordingTracker : public ChatWindowTracker {
public:
    explicit RecordingTracker(Timeline& t) : m_t(t) {}
    void QueryTick(MainHost&) override {}
    void CaptureTargetWindow() override {}
    void RegisterBottomEditForm(int form, QWidget* window) override
    {
        m_t.log << QString("Register %1 %2").arg(form).arg(window ? window->objectName() : "null");
    }

private:
    Timeline& m_t;
};

// A member with a text box, a list frame for managers and the busy buttons; it records when its
// own steps run and what the family had done by then.
class TestMember : public DataWindow {
public:
    // The object names matter, because the tests look up the frame and the buttons by them.
    TestMember(const Services& s, const QString& name, Timeline& t) : DataWindow(s, name), m_t(t)
    {
        txtName = new QLineEdit(this);
        txtName->setObjectName("txtName");
        auto* frame = new QFrame(this);
        frame->setObjectName("frameQuery");
        frame->setGeometry(8, 30, 300, 100);
        list = new QTreeView(frame);
        list->setObjectName("ListView1");
        list->setGeometry(8, 20, 280, 60);
        // btnOther is the counterexample: the busy state must leave it enabled while btnConfirm
        // and btnCancel are off.
        for (const char* b : {"btnConfirm", "btnCancel", "btnKnowledgeAdd", "btnOther"}) {
            auto* button = new QPushButton(QString::fromLatin1(b), this);
            button->setObjectName(QString::fromLatin1(b));
        }
    }
    std::function<void()> own;  // runs in LoadOwn
    QLineEdit* txtName;
    QTreeView* list;
    QPoint posAtOwn;
    // This and the -1 below are values no test expects, so a LoadOwn that never ran cannot pass
    // for a correct one.
    bool subWindowOpenAtOwn = true;
    int topmostCallsAtOwn = -1;
    // Not owned. Make sets it after construction; while it is null, LoadOwn leaves out the count
    // of topmost calls.
    qvtest::TestServices* ts = nullptr;

protected:
    // Takes a snapshot of position, dialog flag and topmost calls at the moment the family hands
    // over, which lets a test tell the steps done before it from those done after.
    void LoadOwn() override
    {
        m_t.log << "LoadOwn key=" + Key();
        posAtOwn = pos();
        subWindowOpenAtOwn = services().run->subWindowOpen;
        if (ts)
            topmostCallsAtOwn = int(ts->desktop.Calls("SetWindowAbove").size());
        txtName->setText("abc");
        // The caret is put at the start on purpose: finding it at 3 after Load then proves that
        // the family moved it.
        txtName->setCursorPosition(0);
        if (own)
            own();
    }
    QWidget* MainTextBox() override { return txtName; }
    // Logs the height at the time of the call, which shows that the window already had its bar
    // size when it was asked to lay itself out.
    void LayoutForBar() override { m_t.log << QString("LayoutForBar %1").arg(height()); }
    void UnloadOwn() override { m_t.log << "UnloadOwn"; }

private:
    Timeline& m_t;
};

// Holds a main window, a query bar and the recording seams. The windows under test are locals of
// each test, so they are destroyed before the fixture members they refer to.
class DataWindowTest : public ::testing::Test {
protected:
    // Puts the seams in place before any window is made and starts with no dialog and no bar
    // window open, so a change in either field comes from the window under test.
    void SetUp() override
    {
        ts.services.wheel = &wheel;
        ts.services.tracker = &tracker;
        main.setObjectName("frmMain");
        chkTop = new QCheckBox(&main);
        chkTop->setObjectName("chkTop");
        main.setGeometry(500, 20, 250, 400);  // right half of the 800 pixels wide screen
        main.show();
        bar.setObjectName("frmQuery");
        bar.setWindowFlag(Qt::FramelessWindowHint);
        bar.setGeometry(200, 540, 300, 40);
        bar.show();
        ts.dataHost.main = &main;
        ts.dataHost.bar = &bar;
        ts.dataHost.mainHeightTwips = 8000;
        ts.run.subWindowOpen = false;
        ts.run.bottomEditForm = 0;
        // The default for all tests here; the height of a manager depends on it.
        g_OsVersion = "12";
    }
    // Builds a member without loading it, so a test can still set its own steps or the selection
    // before calling Load or Open.
    std::unique_ptr<TestMember> Make(const QString& name)
    {
        auto w = std::make_unique<TestMember>(ts.services, name, t);
        w->ts = &ts;
        return w;
    }
    QStringList Above() const { return ts.desktop.Calls("SetWindowAbove"); }

    qvtest::TestServices ts;
    Timeline t;
    RecordingWheel wheel{t};
    RecordingTracker tracker{t};
    QWidget main;
    QCheckBox* chkTop = nullptr;
    QWidget bar;
};

// Every window of the family shows its descriptor's picture as its logo, one of the menu form's
// drawn pictures, at the logo's 16 pixels.
TEST_F(DataWindowTest, EveryWindowShowsItsKindPictureAsItsLogo)
{
    for (const qvdw::DataWindowDescriptor& d : qvdw::DataWindowTable()) {
        SCOPED_TRACE(d.name.toStdString());
        // Stops at a name outside the known pictures, so that the image comparison below never
        // compares against the picture of an unknown name.
        ASSERT_TRUE(qvskin::KindPictureNames().contains(d.logo)) << d.logo.toStdString();
        auto w = Make(d.name);
        w->Load();
        const QPixmap shown = w->imgLogo()->pixmap();
        EXPECT_EQ(shown.size(), QSize(16, 16));
        EXPECT_EQ(shown.toImage(), qvskin::KindPicture(d.logo, 16).toImage());
        w->close();
    }
}

// Follows a manager through Load and close, once per system version. After the close the header
// hook is gone, the dialog flag is clear and the wheel hook is back.
TEST_F(DataWindowTest, ManagerIsPlacedByItsDesignWidthThenSizedAndListed)
{
    for (const char* version : {"12", "6.1"}) {
        SCOPED_TRACE(version);
        g_OsVersion = version;
        t.log.clear();
        auto w = Make("frmGoods");  // 5550 wide, laid out 5520; A 2030, B 420
        w->Load();
        // The main window's 8000 twips are the base; version "12" adds 30 and "6.1" adds nothing.
        const int height = QString(version) == "12" ? 8030 : 8000;
        EXPECT_EQ(w->height(), TwipsToPixels(height));
        EXPECT_EQ(w->width(), TwipsToPixels(5550));
        // Left of the main window by its laid-out width, at its top.
        EXPECT_EQ(w->pos(), QPoint(main.frameGeometry().x() - TwipsToPixels(5520), main.frameGeometry().y()));
        // What lies above the frame (2030) comes off the window height, and the list loses another
        // 420: with 8030 the frame gets 6000 twips and the list 5580.
        EXPECT_EQ(w->findChild<QFrame*>("frameQuery")->height(), TwipsToPixels(height - 2030));
        EXPECT_EQ(w->list->height(), TwipsToPixels(height - 2030 - 420));
        EXPECT_TRUE(IsListViewHeaderHooked(w->list));
        EXPECT_TRUE(Above().isEmpty()) << "chkTop is clear";
        EXPECT_FALSE(w->subWindowOpenAtOwn) << "the flag is the last step";
        EXPECT_TRUE(ts.run.subWindowOpen);
        EXPECT_EQ(ts.run.keepLittleSelection, LittleBarSelection::AfterDelete);
        EXPECT_EQ(w->imgLogo()->property("kindPicture").toString(), "imgSmall");
        EXPECT_FALSE(w->imgLogo()->pixmap().isNull());
        EXPECT_EQ(w->lblTitle()->text(), QStringLiteral("知识库小类"));
        EXPECT_EQ(t.log, (QStringList{"Wheel Remove", "LoadOwn key="}));

        w->close();
        EXPECT_FALSE(IsListViewHeaderHooked(w->list));
        EXPECT_FALSE(ts.run.subWindowOpen);
        // The member's own unload runs before the wheel hook is put back.
        EXPECT_EQ(t.log, (QStringList{"Wheel Remove", "LoadOwn key=", "UnloadOwn", "Wheel Install"}));
    }
}

// The answer depends on both numbers: 4 with 2 is let through, while raising either of them by one
// is refused. Load comes first because it attaches the header hook.
TEST_F(DataWindowTest, ManagerHeaderRefusesResizingItsLockedColumns)
{
    auto w = Make("frmKnowledge");
    w->Load();
    EXPECT_TRUE(OfferHeaderEvent(w->list, 4, 2));
    EXPECT_FALSE(OfferHeaderEvent(w->list, 4, 3));
    EXPECT_FALSE(OfferHeaderEvent(w->list, 5, 2));
}

TEST_F(DataWindowTest, ManagerOnTheRightOfAMainWindowInTheLeftHalf)
{
    main.move(20, 20);
    auto w = Make("frmSimpleType");
    w->Load();
    // QRect::right() is the last pixel inside the frame, so one is added: a frame that starts at
    // 20 and is 250 wide ends at 269, and the manager starts at 270.
    EXPECT_EQ(w->pos().x(), main.frameGeometry().right() + 1);
    EXPECT_EQ(w->pos().y(), main.frameGeometry().y());
}

// Loads the same dialog with chkTop clear and then ticked. Both logs and keepLittleSelection are
// reset in each round, so a result left by the first cannot satisfy the second.
TEST_F(DataWindowTest, DialogLoadRunsInOrderAndTakesTheTopmostStepOnlyWithChkTop)
{
    for (bool ticked : {false, true}) {
        SCOPED_TRACE(ticked);
        chkTop->setChecked(ticked);
        ts.desktop.log.clear();
        t.log.clear();
        ts.run.keepLittleSelection = LittleBarSelection::None;
        auto w = Make("frmSimpleTypeNew");
        w->Load();
        EXPECT_EQ(w->size(), QSize(TwipsToPixels(3465), TwipsToPixels(1695)));
        EXPECT_EQ(w->posAtOwn, w->pos()) << "placed before its own steps";
        // A dialog is set off by its real width, unlike frmGoods, whose laid-out width differs
        // from its window width.
        EXPECT_EQ(w->pos().x(), main.frameGeometry().x() - w->width());
        EXPECT_EQ(w->topmostCallsAtOwn, ticked ? 1 : 0) << "topmost before its own steps";
        EXPECT_EQ(Above(), ticked ? QStringList{QString("SetWindowAbove %1 1").arg(w->winId())} : QStringList{});
        EXPECT_TRUE(ts.run.subWindowOpen);
        EXPECT_EQ(ts.run.keepLittleSelection, LittleBarSelection::Saved);
        EXPECT_EQ(w->txtName->cursorPosition(), 3) << "caret at the end of the main text box";
        // Load itself returns with the dialog shown; the modality is what keeps input from the
        // other windows.
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(w->isVisible());
        w->close();
        EXPECT_FALSE(ts.run.subWindowOpen);
        EXPECT_EQ(t.log.last(), "Wheel Install");
    }
}

// A text box the program fills shows its text from the start, in any member of the family: one
// filled at Load, the main text box when its text is too long to show whole (the caret at its end
// would show the last characters), one filled later as a manager fills its fields from a row. The
// user's typing keeps the caret where it types.
TEST_F(DataWindowTest, TextBoxesFilledByTheProgramShowTheirTextFromTheStart)
{
    const QString longText(60, QChar(0x5B57));  // far wider than the boxes
    auto w = Make("frmSimpleTypeNew");
    auto* other = new QLineEdit(w.get());
    other->setGeometry(10, 10, 80, 22);
    w->own = [&] {
        w->txtName->setText(longText);
        other->setText(longText);
    };
    w->Load();
    // The short "abc" of the dialog test keeps its caret at the end, at 3; only a main text that
    // does not fit is turned back to its start.
    EXPECT_EQ(w->txtName->cursorPosition(), 0) << "the main text box keeps the start of a long text in view";
    EXPECT_EQ(other->cursorPosition(), 0);
    other->setText(longText + "!");
    EXPECT_EQ(other->cursorPosition(), 0) << "filled after Load";
    // The caret stands at 0, so both letters land before the text and the caret ends at 2. Had
    // typing been treated like a fill, it would have jumped back to 0.
    QTest::keyClicks(other, "ab");
    EXPECT_EQ(other->text(), "ab" + longText + "!");
    EXPECT_EQ(other->cursorPosition(), 2);
    w->close();
}

// An edit window and a view window raise themselves once each when chkTop is ticked. The desktop
// log is cleared per window, so the count of 1 belongs to that window alone.
TEST_F(DataWindowTest, GoodsEditAndFileViewTakeTheTopmostStepToo)
{
    chkTop->setChecked(true);
    for (const char* name : {"frmGoodsEdit", "frmFileView"}) {
        ts.desktop.log.clear();
        auto w = Make(name);
        w->Load();
        EXPECT_EQ(Above().size(), 1) << name;
        w->close();
    }
}

TEST_F(DataWindowTest, ViewReadsItsKeyFromTheMainSelection)
{
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Own;
    // The blanks are trimmed from the key, and the item number is what follows the letter: " S42 "
    // gives "S42" and 42. The S7 in txtLvid is a decoy that this view must not read.
    ts.dataHost.selection.txtLv2id = " S42 ";
    ts.dataHost.selection.txtLvid = "S7";
    auto w = Make("frmSimpleView");
    w->Load();
    EXPECT_EQ(w->Key(), "S42");
    EXPECT_EQ(w->ItemId().value_or(-1), 42);
    w->close();
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Bar;  // the bar offers no view: no key
    auto v = Make("frmSimpleView");
    v->Load();
    EXPECT_EQ(v->Key(), "");
}

// An opener of Query counts as the main window and not as the bar: the key comes from the
// selection, the window keeps its full 7380 twips and the dialog flag is set.
TEST_F(DataWindowTest, EditFromTheMainWindowSitsBesideItWithItsNormalCaption)
{
    ts.dataHost.selection.g_TreeItemOpenFrom = OpenFrom::Query;
    ts.dataHost.selection.txtLvid = "W9";
    auto w = Make("frmKnowledgeEdit");
    w->Load();
    EXPECT_EQ(w->Key(), "W9");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("知识库-编辑"));
    EXPECT_EQ(w->height(), TwipsToPixels(7380));
    EXPECT_EQ(w->pos(), QPoint(main.frameGeometry().x() - w->width(), main.frameGeometry().y()));
    EXPECT_TRUE(Above().isEmpty());
    EXPECT_TRUE(ts.run.subWindowOpen);
    EXPECT_EQ(ts.run.bottomEditForm, 0);
    // The main window stays enabled here, since the modality already blocks it; only bar mode
    // disables it.
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(w->LoadMode(), qvdw::Mode::Normal);
    w->close();
    EXPECT_FALSE(ts.run.subWindowOpen);
}

// Runs with the dialog flag clear and set, because bar mode must neither raise nor clear it. The
// key comes from the bar's own fields, trimmed like the one from the main selection.
TEST_F(DataWindowTest, BarModeEditSitsAboveTheBarTopmostAndDisablesMainAndBar)
{
    for (bool subWindowOpen : {false, true}) {
        SCOPED_TRACE(subWindowOpen);
        ts.run.subWindowOpen = subWindowOpen;
        t.log.clear();
        ts.desktop.log.clear();
        ts.dataHost.selection.g_TreeItemOpenFrom = OpenFrom::Bar;
        ts.dataHost.barFields.txtLvid = " W15 ";
        auto w = Make("frmKnowledgeEdit");
        w->Load();
        EXPECT_EQ(w->LoadMode(), qvdw::Mode::Bar);
        EXPECT_EQ(w->Key(), "W15");
        EXPECT_EQ(w->windowTitle(), QStringLiteral("知识库-底部查询-编辑"));
        EXPECT_EQ(w->lblTitle()->text(), QStringLiteral("知识库-编辑")) << "the title label keeps its text";
        EXPECT_EQ(w->height(), TwipsToPixels(4800));
        // Above the bar, centred over it, sized for the bar before it was placed.
        EXPECT_EQ(w->frameGeometry().bottom() + 1, bar.frameGeometry().top());
        // Halving an odd width rounds to a whole pixel, so the two centres may differ by one.
        EXPECT_LE(std::abs(w->frameGeometry().center().x() - bar.frameGeometry().center().x()), 1);
        EXPECT_EQ(Above(), QStringList{QString("SetWindowAbove %1 1").arg(w->winId())}) << "chkTop is clear";
        EXPECT_EQ(ts.run.bottomEditForm, 1);
        EXPECT_EQ(ts.run.subWindowOpen, subWindowOpen) << "bar mode leaves the dialog flag alone";
        EXPECT_FALSE(main.isEnabled());
        EXPECT_FALSE(bar.isEnabled());
        // Disabling the main window and the bar takes the place of modality here.
        EXPECT_EQ(w->windowModality(), Qt::NonModal);
        // The order counts: the bar layout comes before the member's own steps, and the tracker
        // hears of the window last, when it is ready.
        EXPECT_EQ(t.log, (QStringList{"Wheel Remove", QString("LayoutForBar %1").arg(TwipsToPixels(4800)),
                                      "LoadOwn key=W15", "Register 1 frmKnowledgeEdit"}));
        // The opener variable may change meanwhile: the mode recorded at Load decides.
        ts.dataHost.selection.g_TreeItemOpenFrom = OpenFrom::Own;
        w->close();
        EXPECT_EQ(ts.run.bottomEditForm, 0);
        EXPECT_TRUE(main.isEnabled());
        EXPECT_TRUE(bar.isEnabled());
        EXPECT_EQ(ts.run.subWindowOpen, subWindowOpen);
        // Skips the four entries of Load. The window is deregistered last, under the number it was
        // registered with, although the opener variable has changed since.
        EXPECT_EQ(t.log.mid(4), (QStringList{"UnloadOwn", "Wheel Install", "Register 1 null"}));
    }
}

TEST_F(DataWindowTest, BarModeOfAffairsAndCourierWindowsDisablesMainAndBarUntilClosed)
{
    struct Row {
        const char* name;
        // The number expected in bottomEditForm while the window is open.
        int value;
        // In twips.
        int height;
        // Text of the title label in bar mode. It can carry the wording for the bar, as the first
        // row does, or stay the plain one, as in the second.
        const char* title;
    } rows[] = {
        {"frmAffairsEdit", 2, 4800, "公司事务-底部查询-编辑"},
        {"frmExpressEdit", 3, 3510, "快递-编辑"},
    };
    ts.dataHost.selection.g_TreeItemOpenFrom = OpenFrom::Bar;
    ts.dataHost.barFields.txtLvid = "C112";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto w = Make(r.name);
        w->Load();
        EXPECT_EQ(ts.run.bottomEditForm, r.value);
        EXPECT_EQ(w->height(), TwipsToPixels(r.height));
        EXPECT_EQ(w->lblTitle()->text(), QString::fromUtf8(r.title));
        EXPECT_FALSE(main.isEnabled());
        EXPECT_FALSE(bar.isEnabled());
        EXPECT_FALSE(ts.run.subWindowOpen);
        w->close();
        EXPECT_EQ(ts.run.bottomEditForm, 0);
        EXPECT_TRUE(main.isEnabled());
        EXPECT_TRUE(bar.isEnabled());
    }
}

TEST_F(DataWindowTest, WhileABarWindowIsOpenAnotherFromTheBarRaisesItAndOpensNothing)
{
    // Another road (a hot key, the tracker showing the bar) may still ask for a second.
    ts.dataHost.selection.g_TreeItemOpenFrom = OpenFrom::Bar;
    // Both openers are set because the windows tried do not share one: frmSimpleEdit goes by this
    // one, the knowledge, affairs and courier edits by the other.
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Bar;
    ts.dataHost.barFields.txtLvid = "C112";
    for (const char* second : {"frmAffairsEdit", "frmExpressEdit", "frmKnowledgeEdit", "frmSimpleEdit"}) {
        SCOPED_TRACE(second);
        t.log.clear();
        ts.desktop.log.clear();
        auto first = Make("frmAffairsEdit");
        first->Load();
        ASSERT_EQ(ts.run.bottomEditForm, 2);
        EXPECT_EQ(DataWindow::OpenBarWindow(), first.get());
        const QStringList logAfterFirst = t.log;

        auto w = Make(second);
        bool loopRan = false;
        // If Open did enter its event loop, this timer would close the window and end the loop, so
        // the test would fail instead of hanging. With the window as context, a timer that has not
        // fired goes away with it.
        QTimer::singleShot(0, w.get(), [&] {
            loopRan = true;
            w->close();
        });
        w->Open();
        EXPECT_FALSE(loopRan) << "Open returns at once";
        EXPECT_FALSE(w->IsLoaded());
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(ts.desktop.Calls("ActivateWindow"), QStringList{QString("ActivateWindow %1").arg(first->winId())});
        EXPECT_EQ(ts.run.bottomEditForm, 2);
        EXPECT_EQ(DataWindow::OpenBarWindow(), first.get());
        EXPECT_FALSE(main.isEnabled());
        EXPECT_FALSE(bar.isEnabled());
        EXPECT_EQ(t.log, logAfterFirst) << "no wheel hook, no own Load, no registration";

        first->close();
        EXPECT_EQ(ts.run.bottomEditForm, 0);
        EXPECT_EQ(DataWindow::OpenBarWindow(), nullptr);
        EXPECT_EQ(t.log.last(), "Register 2 null");
        // The refusal leaves no mark on the second window: the same object loads normally once the
        // first has gone.
        w->Load();
        EXPECT_TRUE(w->IsLoaded()) << "with none open it opens";
        EXPECT_EQ(DataWindow::OpenBarWindow(), w.get());
        // The number differs with the kind of window, so only a value other than 0 is asked for.
        EXPECT_NE(ts.run.bottomEditForm, 0);
        w->close();
        EXPECT_EQ(ts.run.bottomEditForm, 0);
        EXPECT_TRUE(main.isEnabled());
        EXPECT_TRUE(bar.isEnabled());
    }
}

// Only a second bar window is turned away. A new-item dialog and a manager load as usual, use the
// dialog flag as their own, and leave the number of the open bar window at 3 when they close.
TEST_F(DataWindowTest, WindowsOutsideBarModeStillOpenBesideABarWindow)
{
    ts.dataHost.selection.g_TreeItemOpenFrom = OpenFrom::Bar;
    ts.dataHost.barFields.txtLvid = "E42";
    auto first = Make("frmExpressEdit");
    first->Load();
    ASSERT_EQ(ts.run.bottomEditForm, 3);
    for (const char* name : {"frmSimpleNew", "frmGoods"}) {
        SCOPED_TRACE(name);
        auto w = Make(name);
        w->Load();
        EXPECT_TRUE(w->IsLoaded());
        EXPECT_TRUE(ts.run.subWindowOpen);
        w->close();
    }
    EXPECT_TRUE(ts.desktop.Calls("ActivateWindow").isEmpty());
    EXPECT_EQ(ts.run.bottomEditForm, 3);
}

TEST_F(DataWindowTest, BarModeWindowDestroyedWithoutClosingGivesEverythingBack)
{
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Bar;
    auto w = Make("frmFileEdit");
    w->Load();
    EXPECT_EQ(ts.run.bottomEditForm, 5);
    EXPECT_FALSE(main.isEnabled());
    // Destroys the window without a close, so the destructor has to enable main and bar again and
    // clear the number.
    w.reset();
    EXPECT_EQ(ts.run.bottomEditForm, 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(bar.isEnabled());
    // Only the last two entries are compared: a virtual call made from the base destructor would
    // no longer reach TestMember's UnloadOwn.
    EXPECT_EQ(t.log.mid(t.log.size() - 2), (QStringList{"Wheel Install", "Register 5 null"}));
}

TEST_F(DataWindowTest, OpenReturnsWhenClosedAndNotWhenTheTrackerHidesABarWindow)
{
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Bar;
    auto w = Make("frmSimpleEdit");
    bool returned = false;
    bool stillOpenWhileHidden = false;
    // Runs inside the loop of Open. The second timer needs a further turn of that loop, so it
    // finds the window still loaded only if hiding did not end Open.
    QTimer::singleShot(0, w.get(), [&] {
        w->hide();  // the tracker hides it with the bar
        QTimer::singleShot(0, w.get(), [&] {
            stillOpenWhileHidden = !returned && w->IsLoaded() && ts.run.bottomEditForm == 4;
            w->show();
            // Open returns only through this close; without it the test would wait forever.
            w->close();
        });
    });
    w->Open();
    returned = true;
    EXPECT_TRUE(stillOpenWhileHidden);
    EXPECT_EQ(ts.run.bottomEditForm, 0);
    EXPECT_FALSE(w->IsLoaded());
}

// An exception in the member's own steps is reported as a message and goes no further: caption,
// placement, topmost step and dialog flag are as after a good Load, and the window stays open.
TEST_F(DataWindowTest, OwnLoadFailingStillRunsTheFamilySteps)
{
    chkTop->setChecked(true);
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Own;
    auto w = Make("frmToolsEdit");
    w->own = [] { throw DbError(kDbErrorNoRow, "no row"); };
    w->Load();
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("错误号为：-1\r\n错误描述为：no row")});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("工具-编辑"));
    EXPECT_EQ(w->pos().x(), main.frameGeometry().x() - w->width());
    EXPECT_EQ(Above().size(), 1);
    EXPECT_TRUE(ts.run.subWindowOpen);
}

TEST_F(DataWindowTest, CloseAskedForDuringLoadComesAfterTheFamilySteps)
{
    auto w = Make("frmSimpleNew");
    // The close has to wait for the end of Load. If it took effect at once, the flag set as the
    // last step of Load would stay true with no window open.
    w->own = [&] { w->close(); };
    w->Load();
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(ts.run.subWindowOpen);
    EXPECT_EQ(t.log.last(), "Wheel Install");
}

// Each failing call returns false and leaves one message and an open window. A DbError shows its
// own number and text; another exception shows number 0 and a fixed text, so "bad file" does not
// reach the user.
TEST_F(DataWindowTest, ErrorBoundaryReportsWithTheHandlersLabelAndKeepsTheWindowOpen)
{
    auto w = Make("frmPersonalEdit");
    w->Load();
    struct Row {
        std::function<void()> fn;
        qvdw::Handler handler;
        QString text;
    } rows[] = {
        {[] { throw DbError(5, "database is locked"); }, qvdw::Handler::Action,
         QStringLiteral("错误号为：5\r\n错误描述为：database is locked")},
        {[] { throw DbError(19, "constraint"); }, qvdw::Handler::Picture,
         QStringLiteral("错误号为：19\r\n错误描述为：constraint")},
        {[] { throw std::runtime_error("bad file"); }, qvdw::Handler::Other,
         QStringLiteral("错误号为：0\r\n错误描述为：程序内部错误")},
    };
    for (const Row& r : rows) {
        ts.messages.messages.clear();
        EXPECT_FALSE(w->RunGuarded(r.fn, r.handler));
        EXPECT_EQ(ts.messages.messages, QStringList{r.text});
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->IsLoaded());
    }
    ts.messages.messages.clear();
    // Without an exception the call returns true and reports nothing.
    EXPECT_TRUE(w->RunGuarded([] {}));
    EXPECT_TRUE(ts.messages.messages.isEmpty());
}

// Counts the events of one type that reach an object.
class EventCounter : public QObject {
public:
    int count = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) {
            ++count;
            // The event ends here as handled; other types take the normal path of QObject.
            return true;
        }
        return QObject::event(e);
    }
};

TEST_F(DataWindowTest, BusyStateHoldsButtonsAndCloseWithoutHandlingInputAndEndsAfterAnError)
{
    auto w = Make("frmKnowledgeNew");
    w->Load();
    auto* confirm = w->findChild<QPushButton*>("btnConfirm");
    auto* cancel = w->findChild<QPushButton*>("btnCancel");
    auto* other = w->findChild<QPushButton*>("btnOther");
    EventCounter pending;
    // Posted before the busy state starts, so it is waiting throughout. A count of 0 inside shows
    // that RunBusy does not process events, which could let a second click in.
    QCoreApplication::postEvent(&pending, new QEvent(QEvent::User));
    bool busyInside = false;
    const bool ok = w->RunBusy([&] {
        // Read inside the call, because the buttons and the close are already back on when RunBusy
        // returns.
        busyInside = !confirm->isEnabled() && !cancel->isEnabled() && other->isEnabled() &&
                     !IsCloseMenuEnabled(w.get()) && pending.count == 0;
        EXPECT_FALSE(w->close()) << "the close is off while busy";
        // Leaves the busy state by an exception, the way on which an end placed simply after the
        // work would be skipped.
        throw DbError(14, "unable to open");
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(busyInside) << "buttons and close off, no pending event handled";
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("错误号为：14\r\n错误描述为：unable to open")});
    EXPECT_TRUE(confirm->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_TRUE(IsCloseMenuEnabled(w.get()));
    EXPECT_TRUE(w->IsLoaded());
    // Waiting lets the event loop run again, and the event that was held back arrives once.
    QV_WAIT_FOR(pending.count == 1, "the posted event after the busy state");
    EXPECT_TRUE(w->close());
}

}  // namespace
