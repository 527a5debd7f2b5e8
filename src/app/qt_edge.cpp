#include "app/qt_edge.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "app/messages.h"

namespace {

// The texts posted to be shown and not yet closed (the window's thread and, rarely, others).
QMutex g_edgeMutex;
QStringList g_edgeTexts;

void ForgetEdgeText(const QString& text)
{
    QMutexLocker lock(&g_edgeMutex);
    g_edgeTexts.removeOne(text);
}

void ShowEdgeText(const QString& text)
{
    struct Forget {
        const QString& text;
        ~Forget() { ForgetEdgeText(text); }
    } forget{text};
    ShowProgramMessage(text);
}

}  // namespace

void ReportAtEdge() noexcept
{
    try {
        const QString text = CaughtErrorText(std::current_exception());
        {
            QMutexLocker lock(&g_edgeMutex);
            if (g_edgeTexts.contains(text))
                return;
            g_edgeTexts << text;
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) {
            ShowEdgeText(text);
            return;
        }
        // Shown when the event loop next turns, from the application's own queue.
        QMetaObject::invokeMethod(app, Guarded([text] { ShowEdgeText(text); }), Qt::QueuedConnection);
    } catch (...) {
        // Not even the text could be made (memory): the standard error is what is left.
        std::fputs("Quorvel: an error ended at the edge of a handler and could not be reported\n", stderr);
    }
}
