#pragma once
// The program's application object: the last net behind every event handler, timer function and
// queued call. Each of those ends its own exceptions at its edge (app/qt_edge.h), since one that
// unwinds through Qt's frames skips their clean-ups; should one still come through, it ends at
// notify: it is reported in the program's message box (ReportCaughtError) once the event is done
// with, and the event loop goes on.
#include <QApplication>
#include <exception>

#include "app/messages.h"

class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        std::exception_ptr error;
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            error = std::current_exception();
        }
        // Outside the catch: the box runs an event loop of its own.
        ReportCaughtError(error);
        return false;
    }
};
