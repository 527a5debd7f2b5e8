// Whether the built program's window keeps answering on large folders, as a user meets it: the
// program is started with --folder on a generated folder of 200,000 or 1,000,000 knowledge items
// (and a fifth as many phrases) under an X server with a window manager, beside a stand-in chat
// window, and a probe sends its main window a _NET_WM_PING every 50 ms (x11_ping_probe.h). The
// benchmark clicks and types with the real pointer and keys (XTest) and gives per stage the worst
// answer and the pings answered after more than 100 and 250 ms:
//   - a start left alone, from the launch until the program has done its work (its processor time
//     stays under 5% for a second), then each of the six tabs, 刷新, 设置 opened and closed by the
//     window manager, 设置 opened and left with 确定, an item deleted from its menu in the tree, a
//     knowledge item saved from 新增知识 of a small category's menu, an item's title changed and
//     saved from 编辑知识 of its menu in the tree, and a word typed into the quick-search bar under
//     the chat window, each stage until the program is idle;
//   - a second start where the same steps come right after the window appears, each once the
//     window has handled the one before (it answers a ping sent after that step's input);
//   - a start with the query tab shown and its list loaded at start, left alone until idle (its
//     first rows, then the whole answer in their place);
//   - the time from the launch to the mapped main window, with and without the query list loaded
//     at start (the query tab shown either way), alternating starts;
//   - the peak memory (VmHWM) after 15 refreshes of the tree, and of a start with the query tab
//     shown and its list loaded at start, each beside a QListWidget holding the same titles
//     (bench_start_floor --listwidget).
//   - beside a teammate's program (a writer committing one small write every 100 ms with a 1 s
//     wait): the writes refused and the longest wait through the start, three 刷新, each manager
//     of 管理, 导出到Excel, 数据备份 and the hot-key content picker, taken from their menus
//     (MeasureBesideWriter).
// QV_BENCH_ONLY=<parts> (comma-separated) runs only those parts: "after" (the start left alone and
// the steps after it), "during" (the steps during the start), "loaded" (a start with the query list
// loaded at start, left alone), "map", "memory", "writer"; QV_BENCH_STEPS=<text>
// takes only the steps whose name holds that text (say 刷新).
// The folders are made once and kept in $TMPDIR/qv-bench-responsive-<rows>; each is about 100 MB a
// 1,000,000 rows (`program_bench_responsive --fill [rows...]` only makes them). The steps change
// rows (a delete, a save), so each start runs on a fresh copy of the folder made then
// ($TMPDIR/qv-bench-responsive-<rows>-run), and the folder made first stays as it was made. Run:
// tests/run-x11.sh build/bench/program_bench_responsive [--steps] [rows...] (default 200000
// 1000000; --steps: the two starts with their steps only, without the window's appearance and the
// memory); QV_START_PROGRAM=<path> measures another build.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTabBar>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "app/paths.h"
#include "bench_support.h"
#include "busy_writer.h"
#include "data/database.h"
#include "knowledge/frm_knowledge_edit.h"
#include "knowledge/frm_knowledge_new.h"
#include "settings/frm_hot_key.h"
#include "settings/frm_set.h"
#include "platform/x11_desktop.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/big_database.h"
#include "ui/browse/knowledge_tree.h"
#include "ui/common/message_boxes.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_fixture.h"
// Last: Xlib's macros (None, Bool) would clash with the names above.
#include "chat/bare_paste.h"
#include "x11_keyboard.h"
#include "x11_map_watch.h"
#include "x11_tools.h"
#include "x11_ping_probe.h"
#include "tree_nodes.h"

#include <X11/Xutil.h>  // XGetPixel, XDestroyImage

#ifndef QV_QUORVEL_EXE
#error "QV_QUORVEL_EXE names the program measured"
#endif
#ifndef QV_START_FLOOR_EXE
#error "QV_START_FLOOR_EXE names the floor program"
#endif

namespace {

constexpr int kIdleWindowMs = 1000;  // the program counts as idle after this long under 5% of a processor
constexpr int kStageLimitMs = 240000;
constexpr int kRefreshes = 15;
constexpr int kMapRounds = 3;

// Whether QV_BENCH_ONLY leaves the part in (every part without it).
bool PartTaken(const char* part)
{
    const QString only = qEnvironmentVariable("QV_BENCH_ONLY");
    return only.isEmpty() || only.split(',').contains(QLatin1String(part));
}

// Runs the event loop (the stand-in's output, the clipboard) until `done` or `ms` pass.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Waits until the process has used under 5% of a processor over the last second; false after `ms`.
bool WaitIdle(qint64 pid, int ms = kStageLimitMs)
{
    qvtest::IdleWatch idle(pid, kIdleWindowMs);
    return WaitFor([&] { return idle.Idle(); }, ms);
}

// Where the steps click, from the main window's client corner; the program lays its window out
// from the settings alone, so a main window of the same settings made here on a small folder of
// the same shape has them at the same places.
struct Places {
    QSize size;
    QPoint tabs[6];
    QPoint refresh;
    QPoint manage;  // 管理
    QPoint set;     // 设置
    QPoint setPage2;     // 次页 of the settings window, from its client corner
    QPoint setHotKey;    // 设置热键 on that page, the same
    QPoint setConfirm;   // 确定 of the settings window, the same
    QPoint hotKeyContent;  // the first 内容 box of the hot-key window, from its corner
    QPoint about;   // 关于
    QPoint smallCategory;  // the first small category's node in the tree
    QPoint item;           // a knowledge item's node under it
    QPoint confirm;        // 确定 of the new-item window, from its client corner
    QPoint cancel;         // 取消 of the same
    QPoint editConfirm;    // 确定 of the edit window, from its client corner
    QPoint deleteYes;      // 确定 of the question before a delete, from its client corner
    QRect tree;            // the tree's viewport, from the client corner
};

void WriteSettings(Settings& config, const QString& folder, const QString& startTab, const QString& loadQuery);

std::nullopt_t Missing(const char* what)
{
    std::fprintf(stderr, "measuring the places: %s\n", what);
    return std::nullopt;
}

std::optional<Places> MeasurePlaces()
{
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    WriteSettings(ts.config, folder.path(), "1", "0");
    FillLargeFolder(3000, 600);
    Places p;
    frmMain w(ts.services);
    w.Form_Load();
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return Missing("the window not shown");
    auto* tree = qobject_cast<QTreeView*>(w.Control("TreeView1"));
    auto* tabs = qobject_cast<QTabBar*>(w.Control("TabStrip1"));
    QWidget* refresh = w.Control("btnRefresh");
    QWidget* manage = w.Control("btnManage");
    QWidget* about = w.Control("btnAbout");
    QWidget* set = w.Control("btnSet");
    if (!tree || !tabs || !refresh || !manage || !about || !set)
        return Missing("no tree, tabs, 刷新, 管理, 设置 or 关于");
    auto find = [&](const QString& text) {
        const QList<qvtest::TreeNode> found = qvtest::FindNodes(tree, text);
        return found.isEmpty() ? nullptr : found.first();
    };
    // The places are taken once the tree is whole and laid out (its whole store comes after its first rows).
    if (!WaitFor(
            [&] {
                qvtest::TreeNode item = find(QStringLiteral("发票问题0000004"));
                return item && !TreeFillWaiting(tree) && !qvtest::NodeRect(tree, item).isEmpty();
            },
            60000))
        return Missing("the tree not filled");
    auto at = [&](qvtest::TreeNode it) {
        return tree->viewport()->mapTo(&w, qvtest::NodeRect(tree, it).center());
    };
    p.size = w.size();
    for (int i = 0; i < 6; ++i)
        p.tabs[i] = tabs->mapTo(&w, tabs->tabRect(i).center());
    p.refresh = refresh->mapTo(&w, refresh->rect().center());
    p.manage = manage->mapTo(&w, manage->rect().center());
    p.about = about->mapTo(&w, about->rect().center());
    p.set = set->mapTo(&w, set->rect().center());
    {
        frmSet settings(ts.services, {});
        settings.show();
        if (!QTest::qWaitForWindowExposed(&settings))
            return Missing("the settings window not shown");
        auto* page2 = settings.findChild<QWidget*>("btnSecond");
        auto* setHotKey = settings.findChild<QWidget*>("btnSetHotKey");
        if (!page2 || !setHotKey)
            return Missing("no 次页 or 设置热键");
        p.setPage2 = page2->mapTo(&settings, page2->rect().center());
        p.setHotKey = setHotKey->mapTo(&settings, setHotKey->rect().center());
        auto* setConfirm = settings.findChild<QWidget*>("btnComfirm");
        if (!setConfirm)
            return Missing("no 确定 in the settings window");
        p.setConfirm = setConfirm->mapTo(&settings, setConfirm->rect().center());
        frmHotKey hotKeys(ts.services, {});
        auto* content = hotKeys.findChild<QWidget*>("T(0)");
        if (!content)
            return Missing("no 内容 box");
        p.hotKeyContent = content->mapTo(&hotKeys, content->rect().center());
    }
    p.tree = QRect(tree->viewport()->mapTo(&w, QPoint(0, 0)), tree->viewport()->size());
    p.smallCategory = at(find(QStringLiteral("小类0")));
    p.item = at(find(QStringLiteral("发票问题0000004")));
    const QRect view = tree->viewport()->rect();
    if (!view.contains(tree->viewport()->mapFrom(&w, p.smallCategory)) ||
        !view.contains(tree->viewport()->mapFrom(&w, p.item)))
        return Missing("the nodes out of sight");
    frmKnowledgeNew added(ts.services);
    added.show();
    if (!QTest::qWaitForWindowExposed(&added))
        return Missing("the new-item window not shown");
    QWidget* confirm = added.findChild<QWidget*>("btnConfirm");
    QWidget* cancel = added.findChild<QWidget*>("btnCancel");
    if (!confirm || !cancel)
        return Missing("no 确定");
    p.confirm = confirm->mapTo(&added, confirm->rect().center());
    p.cancel = cancel->mapTo(&added, cancel->rect().center());
    frmKnowledgeEdit edited(ts.services);
    edited.show();
    if (!QTest::qWaitForWindowExposed(&edited))
        return Missing("the edit window not shown");
    QWidget* editConfirm = edited.findChild<QWidget*>("btnConfirm");
    if (!editConfirm)
        return Missing("no 确定 in the edit window");
    p.editConfirm = editConfirm->mapTo(&edited, editConfirm->rect().center());
    g_ConfirmText = QStringLiteral("您确认要删除此条记录吗?");
    frmComfirm question;
    question.show();
    if (!QTest::qWaitForWindowExposed(&question))
        return Missing("the question not shown");
    p.deleteYes = question.btnComfirm()->mapTo(&question, question.btnComfirm()->rect().center());
    return p;
}

// The settings every start reads: the default file for a registered user, the tree first (or the
// query tab), the query list loaded at start or not, the quick-search bar under a tracked chat
// window, a new item's window closing without a message after its save.
void WriteSettings(Settings& config, const QString& folder, const QString& startTab, const QString& loadQuery)
{
    SetProgramFolder(folder);
    qvtest::LoadBenchSettings(config, startTab, loadQuery);
    IniSettingsStore store;
    for (const auto& [key, value] :
         std::vector<std::pair<SettingKey, QString>>{{SettingKey::StartInterface, startTab},
                                                     {SettingKey::StartLoadQuery, loadQuery},
                                                     {SettingKey::Sort, "1"},
                                                     {SettingKey::StartTop, "0"},
                                                     {SettingKey::QueryBarShowFlag, "1"},
                                                     {SettingKey::XiFuQQ, "1"},
                                                     {SettingKey::XiFuWeiXin, "1"},
                                                     {SettingKey::CloseMainNewEditPrompt, "1"},
                                                     {SettingKey::MainNewAfterFlag, "1"}})
        config.Save(store, key, value);
    // The window's size in twips, as the program's first start writes it.
    config.SetSize(SettingKey::StartMainWidth, 4500);
    config.SetSize(SettingKey::StartMainHeight, 9450);
    for (SettingKey key : {SettingKey::StartMainWidth, SettingKey::StartMainHeight})
        config.Save(store, key, config.Text(key));
}

void WriteSettings(const QString& folder, const QString& startTab, const QString& loadQuery)
{
    Settings config;
    WriteSettings(config, folder, startTab, loadQuery);
}

// The folder of `rows` knowledge items, made on the first run and never changed after.
QString BigFolder(int rows)
{
    const QString dir = QDir::tempPath() + QString("/qv-bench-responsive-%1").arg(rows);
    if (QFile::exists(dir + "/filled"))
        return dir;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    SetProgramFolder(dir);
    QElapsedTimer t;
    t.start();
    FillLargeFolder(rows, rows / 5);
    QFile mark(dir + "/filled");
    mark.open(QIODevice::WriteOnly);
    std::printf("made %s in %.1f s\n", qPrintable(dir), double(t.elapsed()) / 1000);
    return dir;
}

// A fresh copy of the folder of `rows` knowledge items, for a start whose steps change rows; an
// empty text when it could not be made.
QString FreshFolder(int rows)
{
    const QString made = BigFolder(rows);
    const QString copy = made + "-run";
    QDir(copy).removeRecursively();
    if (QProcess::execute("cp", {"-a", made, copy}) != 0) {
        std::fprintf(stderr, "could not copy %s\n", qPrintable(made));
        return {};
    }
    return copy;
}

// The knowledge items named `name`, or with no name those of the first small category (the first
// 100 rows made), -1 when the file cannot be read.
int CountRows(const QString& folder, const QString& name = {})
{
    SetProgramFolder(folder);
    try {
        DbSession db = OpenSharedDb();
        if (name.isEmpty())
            return db.scalarText("select count(*) from knowledge where id <= 100").toInt();
        return db.scalarText("select count(*) from knowledge where name=?", {name}).toInt();
    } catch (const DbError&) {
        return -1;
    }
}

// The title of a window as its _NET_WM_NAME gives it (for the log of what a step opened).
QString WindowTitleOf(Window w)
{
    const QString line = qvtest::Xprop({"-id", QString::number(quint64(w)), "_NET_WM_NAME"});
    const int quote = line.indexOf('"');
    return quote < 0 ? line.trimmed() : line.mid(quote + 1).chopped(line.endsWith("\"\n") ? 2 : 1);
}

class Bench {
public:
    Bench(qv::X11Desktop& desktop, standin::ChatWindow& chat, const Places& places)
        : m_desktop(desktop), m_chat(chat), m_places(places)
    {}
    ~Bench() { End(); }

    // Starts the program; true once its main window is mapped (the milliseconds go to `mapMs`).
    bool Launch(const QString& folder, double* mapMs = nullptr)
    {
        m_folder = folder;
        m_watch.drain();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        m_process->start(qEnvironmentVariable("QV_START_PROGRAM", QStringLiteral(QV_QUORVEL_EXE)),
                         {"--folder", folder});
        if (!m_process->waitForStarted(10000))
            return false;
        // The main window is the one of its size (the quick-search bar may come first).
        for (;;) {
            Window window = 0;
            double ms = 0;
            QRect frame, client;
            if (!m_watch.waitForMap(m_process->processId(), *m_process, timer, 120000, &ms, &window))
                return false;
            if (m_desktop.WindowRect(qv::WindowId(window), &frame, &client) && client.size() == m_places.size) {
                m_main = window;
                m_client = client;
                if (mapMs)
                    *mapMs = ms;
                return true;
            }
        }
    }
    void End()
    {
        if (m_process) {
            m_process->kill();
            m_process->waitForFinished(10000);
            m_process.reset();
        }
    }
    qint64 Pid() const { return m_process->processId(); }
    bool Running() const { return m_process && m_process->state() == QProcess::Running; }
    void SetProbe(qvbench::PingProbe* probe) { m_probe = probe; }
    Window Main() const { return m_main; }

    // The steps; each returns false when it could not be taken.
    bool ClickTab(int i) { return Click(m_places.tabs[i]); }
    // 刷新 clicked with the tree shown; its rows checked once the program is idle (TreeShowsRows).
    bool Refresh() { return Click(m_places.tabs[0]) && Click(m_places.refresh); }
    // Whether the tree shows rows, read from the screen: in its area, a good part of the pixel rows
    // hold more than one colour (the nodes' texts, icons and lines); an empty tree has none.
    bool TreeShowsRows()
    {
        const QRect area = m_places.tree.translated(m_client.topLeft());
        Display* dpy = m_keys.d;
        const auto before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), area.x(), area.y(), unsigned(area.width()),
                                  unsigned(area.height()), AllPlanes, ZPixmap);
        XSync(dpy, False);
        XSetErrorHandler(before);
        if (!image)
            return false;
        int inked = 0;
        for (int y = 0; y < area.height(); ++y) {
            const unsigned long first = XGetPixel(image, 0, y);
            for (int x = 1; x < area.width(); ++x)
                if (XGetPixel(image, x, y) != first) {
                    ++inked;
                    break;
                }
        }
        XDestroyImage(image);
        return inked * 4 >= area.height();
    }
    // 设置 clicked; once its window is up, closed as the window manager's close button closes it,
    // or with 确定 (the settings written as they were, the box that says so answered with Return).
    bool OpenSettings(bool confirm)
    {
        Click(m_places.set);
        const Window settings = WindowNamed(QStringLiteral("设置"), kStageLimitMs / 4);
        QRect frame, client;
        if (!settings || !m_desktop.WindowRect(qv::WindowId(settings), &frame, &client))
            return false;
        if (!confirm) {
            Close(settings);
        } else {
            ClickAt(client.topLeft() + m_places.setConfirm);
            Window box = 0;
            if (!NewWindow(&box))
                return false;
            m_keys.Tap(XK_Return);
        }
        return WaitFor([&] { return WindowNamed(QStringLiteral("设置"), 0) == 0; }, kStageLimitMs / 4);
    }
    // The `n`th item (from 1, separators and disabled items passed over as the keys pass them) of
    // the menu a toolbar button pops up, taken with the keys; the window it opens, when it opens
    // one of the program's (0 otherwise).
    Window MenuItem(QPoint button, int n)
    {
        Click(button);
        // The menu is up and has the keyboard once the window answers a ping sent after the click.
        const double clicked = qvbench::PingProbe::Now();
        if (m_probe)
            WaitFor([&] { return m_probe->AnsweredSince(clicked); }, 30000);
        WaitFor([&] { return m_watch.popupShown(Pid()); }, 5000);
        for (int i = 0; i < n; ++i)
            m_keys.Tap(XK_Down);
        m_keys.Tap(XK_Return);
        Window opened = 0;
        return NewWindow(&opened) ? opened : 0;
    }
    QPoint ManagePlace() const { return m_places.manage; }
    QPoint AboutPlace() const { return m_places.about; }
    void Escape() { m_keys.Tap(XK_Escape); }
    // 设置 → 次页 → 设置热键 → the first 内容 box: the picker of the hot key's content; the
    // picker's window, 0 when a window on the way did not open. Each window is clicked once the
    // program is idle (it has been placed and drawn).
    Window HotKeyPicker()
    {
        Click(m_places.set);
        QRect frame, client;
        const Window settings = NextWindow(kStageLimitMs / 4);
        WaitIdle(Pid());
        if (!settings || !m_desktop.WindowRect(qv::WindowId(settings), &frame, &client))
            return 0;
        std::fprintf(stderr, "  opened \"%s\"\n", qPrintable(WindowTitleOf(settings)));
        ClickAt(client.topLeft() + m_places.setPage2);
        WaitIdle(Pid());
        ClickAt(client.topLeft() + m_places.setHotKey);
        const Window hotKeys = WindowNamed(QStringLiteral("热键设置"), kStageLimitMs / 4);
        WaitIdle(Pid());
        if (!hotKeys || !m_desktop.WindowRect(qv::WindowId(hotKeys), &frame, &client))
            return 0;
        std::fprintf(stderr, "  opened \"%s\"\n", qPrintable(WindowTitleOf(hotKeys)));
        ClickAt(client.topLeft() + m_places.hotKeyContent);
        return WindowNamed(QStringLiteral("选择热键内容"), kStageLimitMs / 4);
    }
    // A shown window of the program with this title (xdotool's search), waiting up to `ms`.
    Window WindowNamed(const QString& title, int ms)
    {
        Window found = 0;
        WaitFor(
            [&] {
                QProcess search;
                search.start("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(Pid()), "--name",
                                         QStringLiteral("^%1$").arg(title)});
                search.waitForFinished(10000);
                found = Window(search.readAllStandardOutput().split('\n').value(0).trimmed().toULongLong());
                return found != 0;
            },
            ms);
        return found;
    }
    // Activates the window and closes it as the window manager's Alt+F4 does.
    void Close(Window w)
    {
        m_desktop.ActivateWindow(qv::WindowId(w));
        WaitFor([&] { return m_desktop.IsWindowActive(qv::WindowId(w)); }, 5000);
        CloseActive();
    }
    // Alt+F4 to the active window (openbox closes it as its close button would).
    void CloseActive()
    {
        m_keys.Key(XK_Alt_L, true);
        m_keys.Tap(XK_F4);
        m_keys.Key(XK_Alt_L, false);
    }
    void Type(const QString& text)
    {
        for (QChar c : text)
            m_keys.Tap(KeySym(c.unicode()));
    }
    void Enter() { m_keys.Tap(XK_Return); }
    void SelectAll()
    {
        m_keys.Key(XK_Control_L, true);
        m_keys.Tap(XK_a);
        m_keys.Key(XK_Control_L, false);
    }
    // A window of the program made active since the last step, waiting up to `ms`.
    Window NextWindow(int ms)
    {
        Window w = 0;
        const bool found = WaitFor(
            [&] {
                const quint64 active = qvtest::ActiveWindow();
                w = Window(active);
                return active != 0 && active != m_main && active != m_chat.id && !m_seen.contains(active);
            },
            ms);
        if (!found)
            return 0;
        m_seen.insert(quint64(w));
        return w;
    }
    bool Save()
    {
        ++m_saves;
        TreeTop();
        RightClick(m_places.smallCategory);
        // The menu of a small category opens with 新增知识 first.
        m_keys.Tap(XK_Down);
        m_keys.Tap(XK_Return);
        Window added = 0;
        if (!NewWindow(&added))
            return false;
        QRect frame, client;
        if (!m_desktop.WindowRect(qv::WindowId(added), &frame, &client))
            return false;
        // The caption box has the keyboard when the window opens.
        // The description box comes next in the tab order; an item needs both.
        const QString name = QString("bench%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(m_saves);
        for (const QString& text : {name, QStringLiteral("\treply")})
            for (QChar c : text)
                m_keys.Tap(c == '\t' ? XK_Tab : KeySym(c.unicode()));
        ClickAt(client.topLeft() + m_places.confirm);
        const bool saved = WaitFor([&] { return CountRows(m_folder, name) == 1; }, kStageLimitMs);
        // The window stays open for the next item: 取消 closes it.
        ClickAt(client.topLeft() + m_places.cancel);
        return saved;
    }
    // An item's title changed from 编辑知识 of its menu in the tree: the title selected whole and
    // typed anew, then 确定 (the window closes after the save).
    bool Edit()
    {
        ++m_saves;
        TreeTop();
        RightClick(m_places.item);
        // An item's menu: 查看, the two picture entries (off without a picture), 新增知识, 编辑知识.
        for (int i = 0; i < 3; ++i)
            m_keys.Tap(XK_Down);
        m_keys.Tap(XK_Return);
        Window edited = 0;
        QRect frame, client;
        if (!NewWindow(&edited) || !m_desktop.WindowRect(qv::WindowId(edited), &frame, &client))
            return false;
        // The caption box has the keyboard when the window opens.
        m_keys.Key(XK_Control_L, true);
        m_keys.Tap(XK_a);
        m_keys.Key(XK_Control_L, false);
        const QString name = QString("edit%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(m_saves);
        for (QChar c : name)
            m_keys.Tap(KeySym(c.unicode()));
        ClickAt(client.topLeft() + m_places.editConfirm);
        return WaitFor([&] { return CountRows(m_folder, name) == 1; }, kStageLimitMs);
    }
    bool Delete()
    {
        TreeTop();
        // Whatever item has the place (an earlier run deleted the first one there).
        const int before = CountRows(m_folder);
        RightClick(m_places.item);
        // An item's menu: 查看, the two picture entries (off without a picture), 新增知识, 编辑知识, 删除知识.
        for (int i = 0; i < 4; ++i)
            m_keys.Tap(XK_Down);
        m_keys.Tap(XK_Return);
        Window box = 0;
        QRect frame, client;
        if (!NewWindow(&box) || !m_desktop.WindowRect(qv::WindowId(box), &frame, &client))
            return false;
        ClickAt(client.topLeft() + m_places.deleteYes);
        return WaitFor([&] { return CountRows(m_folder) == before - 1; }, kStageLimitMs);
    }
    // The chat window in front brings the bar under it; a click into the bar and a word typed.
    bool TypeInBar()
    {
        m_watch.drain();
        if (!WaitFor([&] { return m_desktop.ActivateWindow(m_chat.id) && m_desktop.IsWindowActive(m_chat.id); },
                     30000))
            return false;
        QRect chatFrame, chatClient;
        if (!m_desktop.WindowRect(m_chat.id, &chatFrame, &chatClient))
            return false;
        // The bar sits under the chat window's frame: a click on its left part puts the caret in
        // its search box, once the bar is there.
        const QPoint box(chatFrame.x() + 60, chatFrame.bottom() + 12);
        if (!WaitFor([&] { return m_watch.shownAt(Pid(), box); }, 30000))
            return false;
        ClickAt(box);
        for (const char* k : {"f", "p", "w", "t", "0", "0", "1"})
            m_keys.Tap(XStringToKeysym(k));
        return true;
    }

private:
    // The tree tab shown with the tree scrolled to its top (a click gives the tree the keyboard).
    // The click lands beside the centre of the small category's node, farther from it than the
    // two clicks of a double-click may lie apart: a click on the centre that follows is never
    // taken for the second of a double-click, however soon it comes.
    void TreeTop()
    {
        Click(m_places.tabs[0]);
        Click(m_places.smallCategory + QPoint(QGuiApplication::styleHints()->mouseDoubleClickDistance() + 10, 0));
        m_keys.Tap(XK_Home);
    }
    bool Click(QPoint inWindow)
    {
        ClickAt(m_client.topLeft() + inWindow);
        return true;
    }
    // A click of the first button at a point of the screen. The keys go through the same
    // connection, and the server has taken the click when this returns: a key that follows comes
    // after it, and so does a ping sent from now on.
    void ClickAt(QPoint onScreen)
    {
        XTestFakeMotionEvent(m_keys.d, -1, onScreen.x(), onScreen.y(), CurrentTime);
        XTestFakeButtonEvent(m_keys.d, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_keys.d, 1, False, CurrentTime);
        XSync(m_keys.d, False);
    }
    // A right click; returns once the menu it opens is shown and has the keyboard.
    void RightClick(QPoint inWindow)
    {
        Click(inWindow);
        XTestFakeButtonEvent(m_keys.d, 3, True, CurrentTime);
        XTestFakeButtonEvent(m_keys.d, 3, False, CurrentTime);
        XSync(m_keys.d, False);
        // The menu is seen on the screen, or else the window has handled the click (it answers a
        // ping sent after it) and a moment has passed.
        QElapsedTimer t;
        t.start();
        const double since = qvbench::PingProbe::Now();
        WaitFor([&] {
            return m_watch.popupShown(Pid()) || (t.elapsed() > 300 && m_probe && m_probe->AnsweredSince(since));
        }, 30000);
        // The menu takes the keyboard as the window handles its showing: the window has done so
        // once it answers a ping sent after the menu was seen.
        const double shown = qvbench::PingProbe::Now();
        if (m_probe)
            WaitFor([&] { return m_probe->AnsweredSince(shown); }, 30000);
    }
    // A new window of the program made active since the last step (a data window, a question);
    // the window manager may still name one that just closed.
    bool NewWindow(Window* window)
    {
        const bool found = WaitFor(
            [&] {
                const quint64 active = qvtest::ActiveWindow();
                *window = Window(active);
                return active != 0 && active != m_main && active != m_chat.id && !m_seen.contains(active);
            },
            kStageLimitMs / 4);
        m_seen.insert(quint64(*window));
        return found;
    }

    qv::X11Desktop& m_desktop;
    standin::ChatWindow& m_chat;
    Places m_places;
    qvtest::XTestKeyboard m_keys;
    qvbench::MapWatch m_watch;
    std::unique_ptr<QProcess> m_process;
    QString m_folder;
    qvbench::PingProbe* m_probe = nullptr;
    int m_saves = 0;
    QSet<quint64> m_seen;  // the windows earlier steps opened
    Window m_main = 0;
    QRect m_client;
};

void PrintStages(const char* title, const std::vector<qvbench::PingProbe::Stage>& stages, double targetMs)
{
    std::printf("%s (target: every answer within %.0f ms)\n", title, targetMs);
    std::printf("  %-34s %6s %10s %8s %8s\n", "stage", "pings", "worst ms", ">100ms", ">250ms");
    for (const auto& s : stages)
        std::printf("  %-34s %6d %10.0f %8d %8d%s\n", qPrintable(s.name), s.pings, s.worstMs, s.over100, s.over250,
                    s.worstMs > targetMs ? "  MISSED" : "");
    // QV_BENCH_TIMES=1: when each stage began and its slowest ping was sent, in seconds of the
    // monotonic clock (the clock `perf record -k CLOCK_MONOTONIC` stamps its samples with).
    if (qEnvironmentVariableIntValue("QV_BENCH_TIMES"))
        for (const auto& s : stages)
            std::fprintf(stderr, "  %-34s began %.3f, slowest ping sent %.3f\n", qPrintable(s.name), s.began / 1000,
                         s.worstSent / 1000);
    std::fflush(stdout);
}

// The steps after the start, each followed by a wait until the program is idle (`idle`), or each
// a quarter of a second after the previous one or once the window answers again.
bool Steps(Bench& bench, qvbench::PingProbe& probe, bool idle)
{
    const char* tabs[6] = {"树结构", "查询", "简洁", "文件", "工具", "私人"};
    bench.SetProbe(&probe);
    std::vector<std::pair<QString, std::function<bool()>>> steps;
    for (int i : {1, 2, 3, 4, 5, 0})
        steps.push_back({QString("click tab %1 (%2)").arg(i + 1).arg(QString::fromUtf8(tabs[i])),
                         [&bench, i] { return bench.ClickTab(i); }});
    steps.push_back({QStringLiteral("刷新"), [&] { return bench.Refresh(); }});
    steps.push_back({QStringLiteral("设置, closed"), [&] { return bench.OpenSettings(false); }});
    steps.push_back({QStringLiteral("设置, 确定"), [&] { return bench.OpenSettings(true); }});
    steps.push_back({QStringLiteral("delete an item"), [&] { return bench.Delete(); }});
    steps.push_back({QStringLiteral("save from 新增知识"), [&] { return bench.Save(); }});
    steps.push_back({QStringLiteral("save from 编辑知识"), [&] { return bench.Edit(); }});
    steps.push_back({QStringLiteral("type in the bar"), [&] { return bench.TypeInBar(); }});
    const QString only = qEnvironmentVariable("QV_BENCH_STEPS");
    for (auto& [name, step] : steps) {
        if (!only.isEmpty() && !name.contains(only))
            continue;
        std::fprintf(stderr, "%s\n", qPrintable(name));
        probe.SetStage(name);
        if (!step()) {
            std::fprintf(stderr, "step \"%s\" could not be taken\n", qPrintable(name));
            // QV_BENCH_SHOTS=<folder> keeps the screen as the step left it (xwd's format).
            const QString shots = qEnvironmentVariable("QV_BENCH_SHOTS");
            if (!shots.isEmpty())
                QProcess::execute("xwd", {"-root", "-silent", "-out",
                                          QString("%1/%2-%3.xwd").arg(shots).arg(qvbench::PingProbe::Now(), 0, 'f', 0).arg(name)});
        }
        if (idle) {
            WaitIdle(bench.Pid());
            if (name == QStringLiteral("刷新"))
                qvtest::CheckAnswer(bench.TreeShowsRows(), QStringLiteral("刷新"), QStringLiteral("the tree shows no rows"));
        } else {
            // The step's input reaches the window's thread behind what it was doing (the server
            // has it when the step returns): the stage lasts until the window answers a ping sent
            // after it, that is until the window has handled the input.
            const double answering = qvbench::PingProbe::Now();
            WaitFor([&] { return probe.AnsweredSince(answering); }, kStageLimitMs);
        }
    }
    return true;
}

void MeasureRows(qv::X11Desktop& desktop, standin::ChatWindow& chat, const Places& places, int rows,
                 bool stepsOnly)
{
    // Goal: the window answers every ping within 100 ms, at every size.
    const double target = 100;
    BigFolder(rows);
    std::printf("\n=== %d knowledge rows, %d phrases; load average %s ===\n", rows, rows / 5,
                qPrintable(qvtest::LoadAverage()));
    // A start left alone, then each step with the program idle before it.
    QString folder = FreshFolder(rows);
    if (folder.isEmpty())
        return;
    WriteSettings(folder, "1", "0");
    if (PartTaken("after")) {
        Bench bench(desktop, chat, places);
        qvbench::PingProbe probe;
        QElapsedTimer t;
        t.start();
        probe.SetStage(QStringLiteral("start, no input (map to idle)"));
        if (!bench.Launch(folder) || !probe.Start(bench.Main())) {
            qvtest::ReportGoal(QStringLiteral("%1 rows: the start").arg(rows), -1, target, "ms");
            return;
        }
        WaitIdle(bench.Pid());
        const double idleS = double(t.elapsed()) / 1000;
        Steps(bench, probe, true);
        probe.Stop();
        bench.End();
        std::printf("start to idle: %.1f s after the launch\n", idleS);
        PrintStages("steps after the start", probe.Report(), target);
    }
    // The same steps while the start's work is going on.
    if (PartTaken("during")) {
        folder = FreshFolder(rows);
        if (folder.isEmpty())
            return;
        WriteSettings(folder, "1", "0");
        Bench bench(desktop, chat, places);
        qvbench::PingProbe probe;
        if (!bench.Launch(folder) || !probe.Start(bench.Main())) {
            qvtest::ReportGoal(QStringLiteral("%1 rows: the start").arg(rows), -1, target, "ms");
            return;
        }
        Steps(bench, probe, false);
        probe.SetStage(QStringLiteral("rest of the start (to idle)"));
        WaitIdle(bench.Pid());
        qvtest::CheckAnswer(bench.Refresh() && WaitIdle(bench.Pid()) && bench.TreeShowsRows(),
                            QStringLiteral("刷新 after the steps during the start"), QStringLiteral("the tree shows no rows"));
        probe.Stop();
        bench.End();
        PrintStages("steps during the start", probe.Report(), target);
    }
    // A start with the query tab shown and its list loaded at start, left alone: the list's first
    // rows, then the whole answer in their place.
    if (PartTaken("loaded")) {
        folder = FreshFolder(rows);
        if (folder.isEmpty())
            return;
        WriteSettings(folder, "2", "1");
        Bench bench(desktop, chat, places);
        qvbench::PingProbe probe;
        probe.SetStage(QStringLiteral("query list loaded (map to idle)"));
        if (!bench.Launch(folder) || !probe.Start(bench.Main())) {
            qvtest::ReportGoal(QStringLiteral("%1 rows: the start").arg(rows), -1, target, "ms");
            return;
        }
        WaitIdle(bench.Pid());
        probe.Stop();
        bench.End();
        PrintStages("a start with the query list loaded", probe.Report(), target);
    }
    if (stepsOnly)
        return;
    folder = FreshFolder(rows);
    if (folder.isEmpty())
        return;
    // The window's appearance with and without the query list loaded at start.
    std::vector<double> with, without;
    for (int r = 0; r < (PartTaken("map") ? kMapRounds : 0); ++r) {
        for (const bool load : {false, true}) {
            WriteSettings(folder, "2", load ? "1" : "0");
            Bench bench(desktop, chat, places);
            double ms = -1;
            if (bench.Launch(folder, &ms))
                (load ? with : without).push_back(ms);
            bench.End();
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    auto list = [](const std::vector<double>& v) {
        QString s;
        for (double x : v)
            s += QString(" %1").arg(x, 0, 'f', 0);
        return s;
    };
    const double w = median(with), wo = median(without);
    if (PartTaken("map"))
        std::printf("window mapped, query tab: without the query list at start median %.0f ms (%s), with it %.0f ms "
                "(%s): %.2fx (target 1.5x)%s\n",
                wo, qPrintable(list(without)), w, qPrintable(list(with)), wo > 0 ? w / wo : 0.0,
                wo > 0 && w / wo > 1.5 ? "  MISSED" : "");
    // Peak memory beside a QListWidget of the same titles: the tree tab after 15 refreshes, and a
    // start with the query tab shown and its list of every entry loaded at start.
    if (!PartTaken("memory"))
        return;
    long floorKb = -1;
    {
        QProcess floor;
        floor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        floor.start(QStringLiteral(QV_START_FLOOR_EXE),
                    {"--listwidget", folder + "/corvix.dll", folder + "/personal.dll"});
        if (floor.waitForStarted(10000)) {
            WaitFor([&] { return floor.readAllStandardOutput().contains("READY"); }, kStageLimitMs);
            WaitIdle(floor.processId());
            floorKb = qvtest::StatusKb("VmHWM:", floor.processId());
        }
        floor.kill();
        floor.waitForFinished(10000);
    }
    for (const bool queryList : {false, true}) {
        folder = FreshFolder(rows);
        if (folder.isEmpty())
            return;
        WriteSettings(folder, queryList ? "2" : "1", queryList ? "1" : "0");
        long programKb = -1;
        Bench bench(desktop, chat, places);
        if (bench.Launch(folder)) {
            WaitIdle(bench.Pid());
            for (int i = 0; i < (queryList ? 0 : kRefreshes); ++i) {
                bench.Refresh();
                WaitIdle(bench.Pid());
            }
            // Figures of a tree that shows nothing are no figures.
            if (queryList || qvtest::CheckAnswer(bench.TreeShowsRows(), QStringLiteral("%1 refreshes").arg(kRefreshes),
                                                 QStringLiteral("the tree shows no rows")))
                programKb = qvtest::StatusKb("VmHWM:", bench.Pid());
            std::printf("memory in use at the end %.0f MB\n", double(qvtest::StatusKb("VmRSS:", bench.Pid())) / 1024);
        }
        bench.End();
        // Goal: within 1.15 times a QListWidget of the same titles (a start that failed: MISSED).
        qvtest::ReportRatio(QStringLiteral("%1 rows: peak memory %2, floor a QListWidget of the same titles")
                                .arg(rows)
                                .arg(queryList ? QStringLiteral("with the query list loaded at start")
                                               : QStringLiteral("after %1 refreshes of the tree").arg(kRefreshes)),
                            programKb > 0 ? double(programKb) / 1024 : -1, floorKb > 0 ? double(floorKb) / 1024 : -1,
                            1.15, "MB");
    }
    std::printf("load average at the end %s\n", qPrintable(qvtest::LoadAverage()));
    std::fflush(stdout);
}

// What a teammate's program met in one stage beside ours.
struct WriterStage {
    QString name;
    bool taken = true;
    double seconds = 0;
    int tries = 0;
    int refused = 0;
    double longestMs = 0;
};

// Our program beside a teammate's: a writer on a connection of its own commits one small write to
// the shared file every 100 ms with a 1 s wait, as the program does, from before our start to the
// end, while our program starts, 刷新 is clicked three times, each manager of 管理 opens and
// closes, the knowledge is exported (导出到Excel), the shared file backed up (数据备份) and the
// hot-key content picker opened (设置 → 设置热键 → a 内容 box), each
// taken from its menu with the real pointer and keys, each stage until the program is idle and
// the writer has tried twice more.
void MeasureBesideWriter(qv::X11Desktop& desktop, standin::ChatWindow& chat, const Places& places, int rows)
{
    BigFolder(rows);
    const QString folder = FreshFolder(rows);
    if (folder.isEmpty())
        return;
    WriteSettings(folder, "1", "0");
    std::printf("\n=== beside a teammate's writer: %d knowledge rows, %lld MB; load average %s ===\n", rows,
                QFileInfo(folder + "/corvix.dll").size() >> 20, qPrintable(qvtest::LoadAverage()));
    std::fflush(stdout);
    qvtest::TeammateWriter writer(folder + "/corvix.dll");
    writer.WaitTries(2);
    Bench bench(desktop, chat, places);
    qvbench::PingProbe probe;
    bench.SetProbe(&probe);
    std::vector<WriterStage> stages;
    // QV_BENCH_STEPS=<text>: after the start, only the stages whose name holds that text.
    const QString only = qEnvironmentVariable("QV_BENCH_STEPS");
    const auto stage = [&](const QString& name, const std::function<bool()>& step) {
        if (!only.isEmpty() && !stages.empty() && !name.contains(only))
            return;
        std::fprintf(stderr, "%s\n", qPrintable(name));
        WriterStage s;
        s.name = name;
        const int tries = writer.tries(), refused = writer.refused();
        writer.TakeLongestWaitMs();
        QElapsedTimer t;
        t.start();
        s.taken = step();
        if (bench.Running())
            WaitIdle(bench.Pid());
        s.seconds = double(t.elapsed()) / 1000;
        writer.WaitTries(2);
        s.tries = writer.tries() - tries;
        s.refused = writer.refused() - refused;
        s.longestMs = writer.TakeLongestWaitMs();
        stages.push_back(s);
    };
    stage(QStringLiteral("start (launch to idle)"), [&] { return bench.Launch(folder) && probe.Start(bench.Main()); });
    if (!bench.Running()) {
        qvtest::ReportGoal(QStringLiteral("beside a teammate's writer: the start"), -1, 0, "writes refused");
        return;
    }
    for (int i = 1; i <= 3; ++i)
        stage(QStringLiteral("刷新 %1").arg(i), [&] { return bench.Refresh(); });
    // 管理's managers in its order (the separators are passed over by the keys).
    const char* managers[] = {"大类", "小类", "知识库", "公司事务", "快递", "简洁", "简洁分类",
                              "文件", "文件分类", "工具", "工具分类", "私人", "私人分类", "自定义排序"};
    for (int i = 0; i < int(std::size(managers)); ++i)
        stage(QStringLiteral("管理 → %1").arg(QString::fromUtf8(managers[i])), [&] {
            const Window w = bench.MenuItem(bench.ManagePlace(), i + 1);
            if (!w)
                return false;
            std::fprintf(stderr, "  opened \"%s\"\n", qPrintable(WindowTitleOf(w)));
            WaitIdle(bench.Pid());
            bench.CloseActive();
            return true;
        });
    // The chooser opens in the documents folder (else the home folder); a name no file there
    // begins with, typed alone, leaves its completer closed, so that Enter takes the name.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QDir(documents).exists())
        documents = QDir::homePath();
    const QString exported =
        documents + QString("/qvbenchexport%1.xlsx").arg(QDateTime::currentMSecsSinceEpoch());
    stage(QStringLiteral("管理 → 导出到Excel"), [&] {
        // 用户管理 comes between 自定义排序 and 导出到Excel.
        const Window dialog = bench.MenuItem(bench.ManagePlace(), int(std::size(managers)) + 2);
        if (!dialog)
            return false;
        std::fprintf(stderr, "  opened \"%s\"\n", qPrintable(WindowTitleOf(dialog)));
        WaitIdle(bench.Pid());
        bench.SelectAll();
        bench.Type(QFileInfo(exported).fileName());
        bench.Enter();
        if (!WaitFor([&] { return QFile::exists(exported); }, kStageLimitMs)) {
            std::fprintf(stderr, "  no workbook after %d s\n", kStageLimitMs / 1000);
            return false;
        }
        WaitIdle(bench.Pid());
        // The closing question, when there is one (whether to open the workbook): no.
        if (const Window box = bench.NextWindow(3000)) {
            std::fprintf(stderr, "  then \"%s\"\n", qPrintable(WindowTitleOf(box)));
            bench.Escape();
        }
        QFile::remove(exported);
        return true;
    });
    stage(QStringLiteral("关于 → 数据备份"), [&] {
        const QStringList before = QDir(folder + "/backup").entryList(QDir::Files);
        // 记事本, 计算器 and 软件目录 come first, each passed over by the keys where it cannot be
        // used here: the item is tried from the first on until its chooser opens.
        Window dialog = 0;
        for (int n = 1; n <= 4 && !dialog; ++n) {
            const Window w = bench.MenuItem(bench.AboutPlace(), n);
            if (w && WindowTitleOf(w) == QStringLiteral("选择文件保存位置")) {
                dialog = w;
            } else if (w) {
                std::fprintf(stderr, "  not the chooser: \"%s\"\n", qPrintable(WindowTitleOf(w)));
                bench.Escape();
                WaitIdle(bench.Pid());
            }
        }
        if (!dialog)
            return false;
        WaitIdle(bench.Pid());
        // The proposed name in the program's backup folder.
        bench.Enter();
        const Window box = bench.NextWindow(kStageLimitMs / 4);
        if (box) {
            std::fprintf(stderr, "  then \"%s\"\n", qPrintable(WindowTitleOf(box)));
            bench.Enter();
        }
        return QDir(folder + "/backup").entryList(QDir::Files).size() > before.size();
    });
    stage(QStringLiteral("设置 → 设置热键 → 内容"), [&] {
        const Window picker = bench.HotKeyPicker();
        if (!picker)
            return false;
        std::fprintf(stderr, "  opened \"%s\"\n", qPrintable(WindowTitleOf(picker)));
        WaitIdle(bench.Pid());
        // The picker, then the hot-key window, closed.
        bench.Close(picker);
        WaitIdle(bench.Pid());
        if (const Window hotKeys = bench.WindowNamed(QStringLiteral("热键设置"), 5000))
            bench.Close(hotKeys);
        return true;
    });
    probe.Stop();
    bench.End();
    std::printf("%-28s %7s %6s %8s %13s\n", "stage", "s", "tries", "refused", "longest wait");
    int tries = 0, refused = 0;
    double longest = 0;
    for (const WriterStage& s : stages) {
        std::printf("%-28s %7.1f %6d %8d %10.0f ms%s\n", qPrintable(s.name), s.seconds, s.tries, s.refused,
                    s.longestMs, s.taken ? "" : "  (step not taken)");
        tries += s.tries;
        refused += s.refused;
        longest = std::max(longest, s.longestMs);
    }
    std::printf("in all: %d of %d writes refused (target 0), longest wait %.0f ms; load average at the end %s\n",
                refused, tries, longest, qPrintable(qvtest::LoadAverage()));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool fillOnly = argc > 1 && QByteArray(argv[1]) == "--fill";
    const bool stepsOnly = argc > 1 && QByteArray(argv[1]) == "--steps";
    std::vector<int> sizes;
    for (int i = fillOnly || stepsOnly ? 2 : 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {200000, 1000000};
    if (fillOnly) {
        for (int rows : sizes)
            BigFolder(rows);
        return 0;
    }
    qv::X11Desktop desktop;
    if (!desktop.IsConnected()) {
        std::fprintf(stderr, "needs an X display with a window manager\n");
        return 1;
    }
    const std::optional<Places> places = MeasurePlaces();
    if (!places) {
        std::fprintf(stderr, "the places of the steps could not be measured\n");
        return 1;
    }
    standin::ChatWindow chat;
    if (!chat.Start()) {
        std::fprintf(stderr, "the stand-in chat window did not start\n");
        return 1;
    }
    for (int rows : sizes) {
        if (PartTaken("writer"))
            MeasureBesideWriter(desktop, chat, *places, rows);
        if (qEnvironmentVariable("QV_BENCH_ONLY") != QLatin1String("writer"))
            MeasureRows(desktop, chat, *places, rows, stepsOnly);
    }
    return 0;
}
