#pragma once
// The program's application object: the one boundary behind every event handler, timer function
// and queued call. An exception any of them lets go (a result taken from a thread rethrows what the
// thread threw there) ends at notify: it is reported in the program's message box
// (ReportCaughtError) once the event is done with, and the event loop goes on; the windows stay
// usable. The roads that do something of their own on a failure catch it before.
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
