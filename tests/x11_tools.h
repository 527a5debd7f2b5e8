#pragma once
// What the desktop tests ask the X server and the window manager, and the input they send
// through it (xdotool's XTest, xprop's properties).
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace qvtest {

inline QString N(int v)
{
    return QString::number(v);
}

inline bool Xdo(const QStringList& args)
{
    return QProcess::execute("xdotool", args) == 0;
}

// A click of the left button at a point of the screen, through the X server (XTest).
inline bool ClickAt(QPoint p)
{
    return Xdo({"mousemove", "--sync", N(p.x()), N(p.y()), "click", "1"});
}

// The same at the middle of a widget.
inline bool ClickAt(QWidget* w)
{
    return ClickAt(w->mapToGlobal(w->rect().center()));
}

// The window the window manager made active (_NET_ACTIVE_WINDOW), 0 for none.
inline quint64 ActiveWindow()
{
    QProcess p;
    p.start("xdotool", {"getactivewindow"});
    if (!p.waitForFinished(5000))
        return 0;
    return p.readAllStandardOutput().trimmed().toULongLong();
}

inline QString Xprop(const QStringList& args)
{
    QProcess p;
    p.start("xprop", args);
    p.waitForFinished(5000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

inline bool HasAboveState(const QWidget& w)
{
    return Xprop({"-id", QString::number(w.winId()), "_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE");
}

// The client windows from bottom to top, as the window manager stacks them.
inline QList<quint64> Stacking()
{
    const QString out = Xprop({"-root", "_NET_CLIENT_LIST_STACKING"});
    QList<quint64> ids;
    const qsizetype hash = out.indexOf('#');
    if (hash < 0)
        return ids;
    for (const QString& part : out.mid(hash + 1).split(',', Qt::SkipEmptyParts))
        ids << part.trimmed().toULongLong(nullptr, 16);
    return ids;
}

inline bool IsStackedAbove(quint64 upper, quint64 lower)
{
    const QList<quint64> s = Stacking();
    const qsizetype u = s.indexOf(upper);
    const qsizetype l = s.indexOf(lower);
    return u >= 0 && l >= 0 && u > l;
}

}  // namespace qvtest
