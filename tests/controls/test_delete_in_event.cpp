// Every skinned control survives a host that deletes it from inside one of its own events (the
// category bars rebuild their buttons from a MouseUp menu command; a dialog closes itself from
// its close image). One row per control and event: the host deletes the control in the handler,
// the input that raises the event goes on as the platform delivers it, and nothing of the
// deleted control may be used afterwards (an AddressSanitizer build reports any such use).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <type_traits>

#include "controls/cls_tooltip.h"
#include "controls/dialog_frame.h"
#include "controls/mouse_wheel.h"
#include "controls/tray_notify.h"
#include "controls/vert_scroll.h"
#include "controls/xbutton.h"
#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "controls/xp_option_button.h"
#include "test_wait.h"
#include "test_xp_support.h"

using namespace xptest;

namespace {

QPoint g_cursor;  // where the drawn button's hover watch finds the cursor

// One row: builds the control in the host, connects `deleteIt` to the event under test, and
// returns the object that the host deletes; `provoke` then gives the input that raises it.
struct Row {
    std::string name;
    std::function<QObject*(Host& host, const std::function<void()>& deleteIt)> make;
    std::function<void(Host& host, QObject* control)> provoke;
};

template <class C>
C* As(QObject* o)
{
    return static_cast<C*>(o);
}

QPoint Mid(QObject* o)
{
    return As<QWidget>(o)->rect().center();
}

// Input helpers that leave the pointer's last place out of play: the platform drops a move to
// the place where the pointer already is, so every row first parks it in the host's corner.
void Park(Host& host)
{
    Move(&host, {host.width() - 2, host.height() - 2});
}

void Hover(QObject* o)
{
    Move(As<QWidget>(o), Mid(o));
}
void ClickOn(QObject* o, Qt::MouseButton b = Qt::LeftButton)
{
    Click(As<QWidget>(o), Mid(o), b);
}
void PressOn(QObject* o, Qt::MouseButton b = Qt::LeftButton)
{
    Press(As<QWidget>(o), Mid(o), b);
}
void Key(QObject* o)
{
    auto* w = As<QWidget>(o);
    QPointer<QWidget> alive(w);
    QTest::keyPress(w, Qt::Key_A);
    if (alive)
        QTest::keyRelease(w, Qt::Key_A);
}
// The hover watch finds the cursor outside after a hover.
void HoverThenLeave(QObject* o)
{
    auto* w = As<QWidget>(o);
    Hover(o);
    g_cursor = w->mapToGlobal(QPoint(w->width() + 40, w->height() + 40));
    CursorAt(w, {w->width() + 40, w->height() + 40});
}

// Rows for the signals the three picture-strip controls share.
// The command button's propertyChanged comes from its focus-in on a press, and Qt itself goes
// on using a widget it has just given the focus: no host may delete a widget there.
template <class C>
std::vector<Row> ToggleRows(const char* prefix)
{
    auto make = [](auto signal) {
        return [signal](Host& host, const std::function<void()>& deleteIt) -> QObject* {
            auto* c = new C(QStringLiteral("ctl"), &host);
            c->setGeometry(20, 20, 120, 26);
            c->show();
            QObject::connect(c, signal, &host, [deleteIt](auto&&...) { deleteIt(); });
            return c;
        };
    };
    auto name = [prefix](const char* event) { return std::string(prefix) + "." + event; };
    std::vector<Row> rows{
        {name("MouseDown"), make(&C::MouseDown), [](Host&, QObject* c) { PressOn(c); }},
        {name("MouseMove"), make(&C::MouseMove), [](Host&, QObject* c) { Hover(c); }},
        {name("MouseUp"), make(&C::MouseUp), [](Host&, QObject* c) { ClickOn(c); }},
        {name("MouseUp right"), make(&C::MouseUp), [](Host&, QObject* c) { ClickOn(c, Qt::RightButton); }},
        {name("Click"), make(&C::Click), [](Host&, QObject* c) { ClickOn(c); }},
        {name("MOUSEOUT"), make(&C::MOUSEOUT), [](Host&, QObject* c) { HoverThenLeave(c); }},
        {name("KeyDown"), make(&C::KeyDown), [](Host&, QObject* c) { Key(c); }},
        {name("KeyPress"), make(&C::KeyPress), [](Host&, QObject* c) { Key(c); }},
        {name("KeyUp"), make(&C::KeyUp), [](Host&, QObject* c) { Key(c); }},
    };
    if constexpr (!std::is_same_v<C, XPCmdButton> && !std::is_same_v<C, XPButton>)
        rows.push_back(
            {name("propertyChanged on a click"), make(&C::propertyChanged), [](Host&, QObject* c) { ClickOn(c); }});
    return rows;
}

// A right press is left out: Qt itself hands the pressed widget a context-menu event right
// after the press, so a host must not delete a widget synchronously there (deleteLater does).
std::vector<Row> XButtonRows()
{
    auto make = [](auto signal) {
        return [signal](Host& host, const std::function<void()>& deleteIt) -> QObject* {
            auto* b = new XButton(&host);
            b->setGeometry(20, 20, 80, 24);
            b->setCaption(QStringLiteral("手机配件"));
            b->show();
            QObject::connect(b, signal, &host, [deleteIt](auto&&...) { deleteIt(); });
            return b;
        };
    };
    auto hoverClick = [](Host&, QObject* c) {
        Hover(c);
        ClickOn(c);
    };
    return {
        {"XButton.MouseOn", make(&XButton::MouseOn), [](Host&, QObject* c) { Hover(c); }},
        {"XButton.MouseDown left", make(&XButton::MouseDown), hoverClick},
        {"XButton.MouseUp", make(&XButton::MouseUp), hoverClick},
        {"XButton.Click", make(&XButton::Click), hoverClick},
        {"XButton.MOUSEOUT", make(&XButton::MOUSEOUT), [](Host&, QObject* c) { HoverThenLeave(c); }},
    };
}

// The gradient button's own events beyond those of ToggleRows: the hover entry, the press of a
// double-click, the space key's click, and a notice raised before the property has been applied.
std::vector<Row> XPButtonRows()
{
    // The host deletes the button at the event's `at`-th raising.
    auto make = [](auto signal, bool checkBox = false, int at = 1) {
        return [signal, checkBox, at](Host& host, const std::function<void()>& deleteIt) -> QObject* {
            auto* b = new XPButton(QStringLiteral("ctl"), &host);
            b->setGeometry(20, 20, 127, 30);
            b->setCheckBoxBehaviour(checkBox);
            b->show();
            auto raised = std::make_shared<int>(0);
            QObject::connect(b, signal, &host, [deleteIt, raised, at](auto&&...) {
                if (++*raised == at)
                    deleteIt();
            });
            return b;
        };
    };
    auto space = [](Host&, QObject* c) {
        auto* w = As<QWidget>(c);
        w->setFocus(Qt::OtherFocusReason);
        QPointer<QWidget> alive(w);
        QTest::keyPress(w, Qt::Key_Space);
        if (alive)
            QTest::keyRelease(w, Qt::Key_Space);
    };
    return {
        {"XPButton.MouseOver", make(&XPButton::MouseOver), [](Host&, QObject* c) { Hover(c); }},
        {"XPButton.MouseDown of a double-click", make(&XPButton::MouseDown, false, 2),
         [](Host&, QObject* c) { DoubleClick(As<QWidget>(c), Mid(c)); }},
        {"XPButton.Click by Space", make(&XPButton::Click), space},
        {"XPButton.Click latched", make(&XPButton::Click, true), [](Host&, QObject* c) { ClickOn(c); }},
        {"XPButton.propertyChanged of PicturePosition", make(&XPButton::propertyChanged),
         [](Host&, QObject* c) { As<XPButton>(c)->setPicturePosition(2); }},
    };
}

std::vector<Row> ScrollRows()
{
    auto make = [](Host& host, const std::function<void()>& deleteIt) -> QObject* {
        auto* bar = new VertScroll(&host);
        bar->setGeometry(200, 20, 14, 122);
        bar->show();
        QObject::connect(bar, &VertScroll::Change, &host, deleteIt);
        return bar;
    };
    auto element = [](QObject* bar, const char* name) { return bar->findChild<QWidget*>(QString::fromLatin1(name)); };
    return {
        {"VertScroll.Change on a thumb drag", make,
         [element](Host& host, QObject* bar) {
             // Points in the host: the thumb is gone once Change has been raised.
             const QPoint grab = element(bar, "Image2")->mapTo(&host, QPoint(5, 5));
             Press(&host, grab);
             Move(&host, grab + QPoint(0, 25));
             Release(&host, grab + QPoint(0, 25));
         }},
        {"VertScroll.Change on an arrow tick", make,
         [element](Host&, QObject* bar) {
             // The arrows lie outside the visible area; their press is sent to them directly.
             QWidget* down = element(bar, "Image3");
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), down->mapToGlobal(QPointF(5, 5)),
                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(down, &press);
         }},
        {"VertScroll.Change on SetValue", make, [](Host&, QObject* bar) { As<VertScroll>(bar)->SetValue(60); }},
    };
}

std::vector<Row> FrameRows()
{
    // The frame's host is the dialog itself: deleting the control means deleting the dialog.
    auto make = [](auto signal) {
        return [signal](Host& host, const std::function<void()>& deleteIt) -> QObject* {
            auto* dialog = new QWidget(&host, Qt::Window);
            SetupDialogWindow(dialog, 6000, 4200);
            dialog->move(600, 150);  // beside the host: the pointer finds the window under it
            dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog, qvtest::kWaitMs));
            QObject::connect(DialogFrame::Of(dialog), signal, &host, deleteIt);
            return dialog;
        };
    };
    auto closeImage = [](QObject* dialog) { return dialog->findChild<QLabel*>(QStringLiteral("imgClose")); };
    return {
        {"DialogFrame.closeClicked", make(&DialogFrame::closeClicked),
         [closeImage](Host&, QObject* dialog) {
             Click(closeImage(dialog), {10, 8});
         }},
        {"DialogFrame.bodyMouseMove", make(&DialogFrame::bodyMouseMove),
         [](Host&, QObject* dialog) {
             Move(As<QWidget>(dialog), {200, 200});
         }},
    };
}

std::vector<Row> WheelRows()
{
    // The list's wheel goes to the control; the host deletes the control or the list.
    auto make = [](bool deleteList) {
        return [deleteList](Host& host, const std::function<void()>& deleteIt) -> QObject* {
            auto* list = new QListWidget(&host);
            list->setObjectName(QStringLiteral("list"));
            list->setGeometry(0, 0, 200, 100);
            auto* wheel = new MWheel(&host);
            wheel->sethWndCapture(list);
            wheel->EnableWheel();
            host.show();
            QObject::connect(wheel, &MWheel::WheelScroll, &host, [deleteIt](auto&&...) { deleteIt(); });
            return deleteList ? static_cast<QObject*>(list) : wheel;
        };
    };
    auto turn = [](Host& host, QObject*) {
        QWidget* target = host.findChild<QListWidget*>(QStringLiteral("list"))->viewport();
        QWheelEvent e(QPointF(20, 20), QPointF(target->mapToGlobal(QPoint(20, 20))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    };
    return {
        {"MWheel.WheelScroll deletes the control", make(false), turn},
        {"MWheel.WheelScroll deletes the captured window", make(true), turn},
    };
}

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

class DeleteInEvent : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        XButton::SetCursorSource([] { return g_cursor; });
    }
    void TearDown() override { XButton::SetCursorSource(nullptr); }
};

TEST_P(DeleteInEvent, HostDeletesTheControlInsideTheEvent)
{
    const Row& row = GetParam();
    Host host;
    host.showAndWait();
    Park(host);
    g_cursor = host.mapToGlobal(QPoint(host.width() - 2, host.height() - 2));

    QPointer<QObject> control;
    bool deleted = false;
    control = row.make(host, [&] {
        ASSERT_FALSE(deleted) << "the event came again after the control was deleted";
        deleted = true;
        delete control.data();
    });
    ASSERT_FALSE(control.isNull());
    row.provoke(host, control.data());
    QV_WAIT_FOR(deleted, row.name + " raised and the control deleted");
    EXPECT_TRUE(control.isNull());
    // Whatever the deleted control had pending (timers, posted events) runs now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // A press whose control went away is still held: release it, so the next row starts clean.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
        if (QGuiApplication::mouseButtons() & b)
            Release(&host, {host.width() - 2, host.height() - 2}, b);
}

std::vector<Row> AllRows()
{
    std::vector<Row> rows;
    for (auto&& part : {XButtonRows(), ToggleRows<XPCmdButton>("XPCmdButton"), ToggleRows<XPCheckBox>("XPCheckBox"),
                        ToggleRows<XPRadioButton>("XPRadioButton"),
                        ToggleRows<XPButton>("XPButton"), XPButtonRows(), ScrollRows(), FrameRows(), WheelRows()})
        rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string s;
    for (char c : info.param.name)
        s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Controls, DeleteInEvent, ::testing::ValuesIn(AllRows()), RowName);

// The tray control's notification area reports a click as press and release in one go.
class ClickingTray : public TrayBackend {
public:
    bool Add(const QIcon&, const QString&) override { return true; }
    void ModifyIcon(const QIcon&) override {}
    void ModifyTip(const QString&) override {}
    void Delete() override {}
    bool ReportAll(std::initializer_list<int> messages) { return Report(messages); }
};

TEST(DeleteInTrayEvent, HostDeletesTheControlInsideEachEvent)
{
    struct Case {
        const char* event;
        std::initializer_list<int> messages;  // what the notification area reports
    };
    const Case cases[] = {
        {"MouseMove", {trayNotify::kMouseMove, trayNotify::kMouseMove}},
        {"MouseDown", {trayNotify::kLButtonDown, trayNotify::kLButtonUp}},
        {"MouseUp", {trayNotify::kRButtonDown, trayNotify::kRButtonUp, trayNotify::kMouseMove}},
        {"DblClick", {trayNotify::kLButtonDblClk, trayNotify::kLButtonUp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        QObject host;
        QPointer<trayNotify> tray = new trayNotify(&host);
        auto backend = std::make_unique<ClickingTray>();
        ClickingTray* area = backend.get();
        tray->SetBackend(std::move(backend));
        tray->setVisible(true);
        int events = 0;
        auto deleteIt = [&](auto&&...) {
            ++events;
            delete tray.data();
        };
        const QByteArray event(c.event);
        if (event == "MouseMove")
            QObject::connect(tray, &trayNotify::MouseMove, &host, deleteIt);
        else if (event == "MouseDown")
            QObject::connect(tray, &trayNotify::MouseDown, &host, deleteIt);
        else if (event == "MouseUp")
            QObject::connect(tray, &trayNotify::MouseUp, &host, deleteIt);
        else
            QObject::connect(tray, &trayNotify::DblClick, &host, deleteIt);
        EXPECT_FALSE(area->ReportAll(c.messages)) << "the backend ended with the control";
        EXPECT_TRUE(tray.isNull());
        EXPECT_EQ(events, 1) << "the messages after the deleting one are dropped";
    }
}

// The tooltip raises no events of its own; its hosts create and destroy it from the tool
// window's mouse moves, and tool windows go away while a tip is pending or showing.
TEST(DeleteInTooltipUse, ToolOrTooltipDeletedWhileInUse)
{
    for (const char* when : {"tooltip deleted in the tool's mouse move", "tool deleted while the tip is pending",
                             "tool deleted while the tip shows"}) {
        SCOPED_TRACE(when);
        const QByteArray w(when);
        Host host;
        host.showAndWait();
        QPointer<QWidget> tool = new QWidget(&host);
        tool->setGeometry(20, 20, 120, 80);
        tool->setMouseTracking(true);  // hosts attach the tip from the tool's mouse moves
        tool->show();
        auto* tip = new clsTooltip;
        QPointer<clsTooltip> alive(tip);
        tip->setDelayTime(w.contains("pending") ? 60000 : 1);
        tip->setTipText(QStringLiteral("全文"));
        CursorAt(tool, {30, 30});
        tip->Create(tool);

        if (w.startsWith("tooltip")) {
            // The host's handler deletes the tooltip while the tool's move is being delivered.
            struct Deleter : QObject {
                clsTooltip* victim;
                bool eventFilter(QObject*, QEvent* e) override
                {
                    if (e->type() == QEvent::MouseMove && victim) {
                        delete victim;
                        victim = nullptr;
                    }
                    return false;
                }
            } deleter;
            deleter.victim = tip;
            tool->installEventFilter(&deleter);
            Move(tool, {35, 35});
            EXPECT_TRUE(alive.isNull());
            continue;
        }
        if (w.contains("shows")) {
            QV_WAIT_FOR(tip->Window() && tip->Window()->isVisible(), "the tip to show");
        }
        delete tool.data();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(tip->IsAttached());
        EXPECT_TRUE(tip->Window() == nullptr || !tip->Window()->isVisible());
        tip->Destroy();
        delete tip;
    }
}

}  // namespace
