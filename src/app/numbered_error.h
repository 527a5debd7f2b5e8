#pragma once
// The one error type the windows report: a number and a description. The database layer's
// DbError and the knowledge roads' KnowledgeError derive from it, so every place an error ends
// reports it with its own number through one catch (CaughtErrorText): a data window's handlers
// (DataWindow::RunGuarded), the edge of every other function of ours that Qt calls (ReportAtEdge,
// app/qt_edge.h) and, behind them all, the application's notify (GuardedApplication).
#include <QByteArray>
#include <QString>
#include <exception>
#include <utility>

class NumberedError : public std::exception {
public:
    NumberedError(int number, QString description)
        : m_number(number), m_description(std::move(description)), m_what(m_description.toUtf8())
    {
    }
    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }
    // The description is a whole sentence the user reads alone, without the number before it (a
    // cause the user can act on, such as a file that may only be read).
    bool standsAlone() const { return m_alone; }

protected:
    void SetStandsAlone() { m_alone = true; }
    // The text what() gives (logs): the description unless a subclass says more.
    void SetWhat(const QString& text) { m_what = text.toUtf8(); }

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
    bool m_alone = false;
};
