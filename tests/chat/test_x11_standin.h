#pragma once
// A stand-in chat window in a child process, for the desktop tests and the paste benchmark.
//
// The test program starts itself again with QV_STANDIN_MODE set; the hook below runs before main
// and turns that copy into:
//   chat: a window with the X11 class QV_STANDIN_CLASS and title QV_STANDIN_TITLE holding one
//         text box. It prints "READY <window id>", then "TEXT <base64 of the box's text>" after
//         every change and "ENTER" / "CTRLENTER" for each Return it receives (Return is not
//         inserted), and "KEY <Qt key> <modifiers>" (hex) for every key press. It reads commands
//         on stdin: MIN, RESTORE (restores and activates the window, then prints "RESTORED"),
//         CLEAR, QUIT, MOVE <x> <y> (moves its frame there), TITLE <text> (UTF-8), HIDE (withdraws
//         the window, as closing to the tray does) and SHOW (shows and activates it again, then
//         prints "SHOWN").
//   hold: puts QV_STANDIN_TEXT on the clipboard, prints "HELD" and serves it until QUIT or the
//         end of its input: a third program whose content the chat window pastes.
//   clip: reads the clipboard, prints "FORMATS <comma list>", "DATA <format> <base64>" for the
//         formats in QV_STANDIN_FORMATS and "PIXEL <w> <h> <argb of pixel 0,0>" for an image.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <QtCore/qtestsupport_core.h>
#include <QtWidgets/qtestsupport_widgets.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "../test_wait.h"
#include "platform/desktop.h"

namespace standin {

inline void Say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// What a Ctrl+V brings besides text: "PASTE image <w> <h> <argb of pixel 0,0>" for a picture,
// "PASTE file <base64 of the local path> <base64 of the file's bytes>" for each file address.
inline void ReportPaste(const QMimeData& mime)
{
    if (mime.hasImage()) {
        const QImage img = qvariant_cast<QImage>(mime.imageData());
        Say("PASTE image " + QByteArray::number(img.width()) + " " + QByteArray::number(img.height()) + " " +
            QByteArray::number(img.isNull() ? 0 : img.pixel(0, 0), 16));
    }
    for (const QUrl& url : mime.urls()) {
        QFile f(url.toLocalFile());
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        Say("PASTE file " + url.toLocalFile().toUtf8().toBase64() + " " + bytes.toBase64());
    }
}

class ReturnLogger : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            Say("KEY " + QByteArray::number(k->key(), 16) + " " +
                QByteArray::number(int(k->modifiers() & ~Qt::KeypadModifier), 16));
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                Say(k->modifiers() & Qt::ControlModifier ? "CTRLENTER" : "ENTER");
                return true;
            }
            // Qt 6.4's text box reads a null selection when nobody owns the clipboard (a display
            // of its own, as in the test without a window manager) and crashes: skip the paste.
            if (k->matches(QKeySequence::Paste)) {
                const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
                if (!mime || mime->formats().isEmpty()) {
                    Say("PASTE none");
                    return true;
                }
                ReportPaste(*mime);
            }
        }
        return false;
    }
};

// Brings back a window that was minimised or withdrawn: shows it and asks the window manager for
// the activation at once, as a click on its task bar button does, then prints `done` once the
// window is mapped again. Not QWidget::activateWindow(): asked while the window is unmapped, Qt
// keeps that request until the map reaches the program and sends it only then; under load that is
// long after the window manager activated the restored window itself and perhaps passed the
// activation on to a window the user clicked, which the late request then takes it from. The
// request goes out before `done` is printed and has reached the X server by then, so it waits in
// the window manager's queue ahead of anything the test does next.
class BringBack : public QObject {
public:
    explicit BringBack(QWidget& window) : m_window(window)
    {
        m_poll.setInterval(1);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
    }
    void Run(bool restore, const QByteArray& done)
    {
        if (restore)
            m_window.showNormal();
        else
            m_window.show();
        // The map request first: a withdrawn window is the window manager's again only once it
        // has seen it mapped. xdotool has its request handled by the server before it ends.
        QGuiApplication::sync();
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QString::number(quint64(m_window.winId()))});
        m_done = done;
        m_poll.start();
    }

private:
    void Poll()
    {
        QWindow* handle = m_window.windowHandle();
        if (!handle || !handle->isExposed() || m_window.isMinimized())
            return;
        m_poll.stop();
        Say(m_done);
    }
    QWidget& m_window;
    QTimer m_poll;
    QByteArray m_done;
};

inline int RunChat(QApplication& app)
{
    QPlainTextEdit edit;
    BringBack bringBack(edit);
    edit.setWindowTitle(qEnvironmentVariable("QV_STANDIN_TITLE"));
    edit.resize(420, 300);
    edit.move(200, 150);
    ReturnLogger logger;
    edit.installEventFilter(&logger);
    QObject::connect(&edit, &QPlainTextEdit::textChanged,
                     [&] { Say("TEXT " + edit.toPlainText().toUtf8().toBase64()); });
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[256];
        ssize_t n = ::read(0, buf, sizeof buf - 1);
        if (n <= 0) {
            app.quit();
            return;
        }
        // A command that runs the event loop (bringing the window back) takes the next one only
        // after it, not in the middle.
        input.setEnabled(false);
        const auto resume = qScopeGuard([&] { input.setEnabled(true); });
        for (const QByteArray& cmd : QByteArray(buf, int(n)).split('\n')) {
            if (cmd == "MIN")
                edit.showMinimized();
            else if (cmd == "RESTORE") {
                bringBack.Run(true, "RESTORED");
            } else if (cmd == "CLEAR") {
                edit.clear();
                Say("CLEARED");
            } else if (cmd == "QUIT") {
                app.quit();
            } else if (cmd.startsWith("TITLE ")) {
                edit.setWindowTitle(QString::fromUtf8(cmd.mid(6)));
            } else if (cmd == "HIDE") {
                edit.hide();
            } else if (cmd == "SHOW") {
                bringBack.Run(false, "SHOWN");
            } else if (cmd.startsWith("MOVE ")) {
                const QList<QByteArray> xy = cmd.mid(5).split(' ');
                edit.move(xy.value(0).toInt(), xy.value(1).toInt());
            }
        }
    });
    edit.show();  // the window manager activates new windows
    edit.setFocus();
    QTimer::singleShot(0, [&] { Say("READY " + QByteArray::number(quint64(edit.winId()))); });
    return app.exec();
}

inline int RunClip(QApplication& app)
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return 1;
    Say("FORMATS " + mime->formats().join(',').toUtf8());
    for (const QString& f : qEnvironmentVariable("QV_STANDIN_FORMATS").split(',', Qt::SkipEmptyParts))
        Say("DATA " + f.toUtf8() + " " + mime->data(f).toBase64());
    if (mime->hasImage()) {
        QImage img = qvariant_cast<QImage>(mime->imageData());
        Say("PIXEL " + QByteArray::number(img.width()) + " " + QByteArray::number(img.height()) + " " +
            QByteArray::number(img.isNull() ? 0 : img.pixel(0, 0), 16));
    }
    return 0;
}

inline int RunHold(QApplication& app)
{
    QGuiApplication::clipboard()->setText(qEnvironmentVariable("QV_STANDIN_TEXT"));
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[256];
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n <= 0 || QByteArray(buf, int(n)).contains("QUIT"))
            app.quit();
    });
    QTimer::singleShot(0, [] { Say("HELD"); });
    return app.exec();
}

inline int MainIfAsked()
{
    const QByteArray mode = qgetenv("QV_STANDIN_MODE");
    if (mode.isEmpty())
        return 0;
    static int argc = 1;
    static char name[] = "standin";
    static char* argv[] = {name, nullptr};
    // The X11 class of the windows comes from the application name.
    QCoreApplication::setApplicationName(qEnvironmentVariable("QV_STANDIN_CLASS", "standin"));
    QApplication app(argc, argv);
    int rc = mode == "clip" ? RunClip(app) : mode == "hold" ? RunHold(app) : RunChat(app);
    std::fflush(stdout);
    _exit(rc);
}

inline const int kHook = MainIfAsked();

// ---- the test's side ----
class ChatWindow {
public:
    ~ChatWindow() { Stop(); }
    bool Start(const QString& x11Class = QStringLiteral("WeChatMainWndForPC"),
               const QString& title = QStringLiteral("微信"), const QString& display = QString())
    {
        auto env = QProcessEnvironment::systemEnvironment();
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        env.insert("QV_STANDIN_MODE", "chat");
        env.insert("QV_STANDIN_CLASS", x11Class);
        env.insert("QV_STANDIN_TITLE", title);
        env.insert("RESOURCE_NAME", x11Class.toLower());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { Read(); });
        m_process.start(QStringLiteral("/proc/self/exe"), {});
        // Its window shows once the program is up: waited for as long as the program runs.
        qvtest::WaitUntil([this] { return id != 0 || m_process.state() == QProcess::NotRunning; },
                          qvtest::kProgramMs);
        return id != 0;
    }
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        Send("QUIT");
        if (!m_process.waitForFinished(qvtest::kWaitMs)) {
            m_process.kill();
            m_process.waitForFinished(qvtest::kWaitMs);
        }
    }
    void Send(const QByteArray& command) { m_process.write(command + "\n"); }
    // Restores the minimised window; true once it is mapped again and its own request for the
    // activation has reached the X server (a later click is not undone by it).
    [[nodiscard]] bool Restore()
    {
        const int before = m_restored;
        Send("RESTORE");
        return qvtest::WaitUntil([this, before] { return m_restored > before; });
    }
    // Empties the box and forgets the keys seen; false when the stand-in did not confirm it.
    [[nodiscard]] bool Clear()
    {
        const int before = m_cleared;
        Send("CLEAR");
        const bool cleared = qvtest::WaitUntil([this, before] { return m_cleared > before; });
        text.clear();
        keys.clear();
        pressed.clear();
        pastes.clear();
        return cleared;
    }
    [[nodiscard]] bool WaitText(const QString& expected, int ms = qvtest::kWaitMs)
    {
        return qvtest::WaitUntil([&] { return text == expected; }, ms);
    }

    qv::WindowId id = 0;
    QString text;
    QStringList keys;     // "ENTER" / "CTRLENTER" in arrival order
    QStringList pressed;  // every key press: "<Qt key> <modifiers>" in hex
    QStringList pastes;   // what each Ctrl+V brought besides text: "image ...", "file ...", "none"
    int textEvents = 0;

private:
    void Read()
    {
        m_buffer += m_process.readAllStandardOutput();
        int nl;
        while ((nl = m_buffer.indexOf('\n')) >= 0) {
            QByteArray line = m_buffer.left(nl);
            m_buffer.remove(0, nl + 1);
            if (line.startsWith("READY "))
                id = line.mid(6).toULongLong();
            else if (line.startsWith("TEXT ")) {
                text = QString::fromUtf8(QByteArray::fromBase64(line.mid(5)));
                ++textEvents;
            } else if (line.startsWith("KEY "))
                pressed << QString::fromLatin1(line.mid(4));
            else if (line == "ENTER" || line == "CTRLENTER")
                keys << QString::fromLatin1(line);
            else if (line.startsWith("PASTE "))
                pastes << QString::fromUtf8(line.mid(6));
            else if (line == "CLEARED")
                ++m_cleared;
            else if (line == "RESTORED")
                ++m_restored;
        }
    }
    QProcess m_process;
    QByteArray m_buffer;
    int m_cleared = 0;   // confirmations of CLEAR
    int m_restored = 0;  // confirmations of RESTORE
};

// True once the window has become active and stayed so for a moment: right after mapping a
// window, the window manager may pass the activation around once more before it settles.
template <class Desk>
[[nodiscard]] bool WaitSettledActive(Desk& desktop, qv::WindowId id)
{
    return qvtest::WaitUntil([&] {
        return desktop.IsWindowActive(id) && qvtest::StaysTrue([&] { return desktop.IsWindowActive(id); }, 100);
    });
}

// Shows one of our own windows under `caption` and brings it to the front, as a click into a
// search box does. Asked again until the manager has done it: a request made before the window
// was mapped may be dropped. False when it did not become active in time.
template <class Desk>
[[nodiscard]] bool BringOwnWindowToFront(Desk& desktop, QWidget& own, const QString& caption)
{
    own.setWindowTitle(caption);
    own.resize(200, 300);
    own.show();
    if (!QTest::qWaitForWindowExposed(&own, qvtest::kWaitMs))
        return false;
    const qv::WindowId id = own.winId();
    return qvtest::WaitUntil(
        [&] { return desktop.IsWindowActive(id) || (desktop.ActivateWindow(id) && desktop.IsWindowActive(id)); });
}

// The clipboard owned by a third program, holding `text` while it lives.
class ClipboardHolder {
public:
    ~ClipboardHolder() { Stop(); }
    // False when the holder did not take the clipboard in time.
    [[nodiscard]] bool Start(const QString& text)
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_STANDIN_MODE", "hold");
        env.insert("QV_STANDIN_TEXT", text);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/proc/self/exe"), {});
        const auto held = [this] {
            m_output += m_process.readAllStandardOutput();
            return m_output.contains("HELD");
        };
        qvtest::WaitUntil([&] { return held() || m_process.state() == QProcess::NotRunning; }, qvtest::kProgramMs);
        return held();
    }
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("QUIT\n");
        if (!m_process.waitForFinished(qvtest::kWaitMs)) {
            m_process.kill();
            m_process.waitForFinished(qvtest::kWaitMs);
        }
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// Reads the clipboard from another process: formats, the data of some formats, pixel 0,0.
struct ClipboardReport {
    bool finished = false;  // the reader ended in time
    QStringList formats;
    QMap<QString, QByteArray> data;
    QString pixel;  // "<w> <h> <argb hex>" or ""
};

inline ClipboardReport ReadClipboardElsewhere(const QStringList& formats)
{
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_STANDIN_MODE", "clip");
    env.insert("QV_STANDIN_FORMATS", formats.join(','));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("/proc/self/exe"), {});
    // Our own event loop must run meanwhile: it serves the clipboard to the reader.
    ClipboardReport r;
    r.finished = qvtest::WaitUntil([&] { return p.state() == QProcess::NotRunning; }, qvtest::kProgramMs);
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("FORMATS "))
            r.formats = QString::fromUtf8(line.mid(8)).split(',');
        else if (line.startsWith("DATA ")) {
            QList<QByteArray> parts = line.split(' ');
            r.data.insert(QString::fromUtf8(parts.value(1)), QByteArray::fromBase64(parts.value(2)));
        } else if (line.startsWith("PIXEL "))
            r.pixel = QString::fromUtf8(line.mid(6));
    }
    return r;
}

}  // namespace standin
