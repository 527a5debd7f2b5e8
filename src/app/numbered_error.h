#pragma once
// The one error type the windows report: a number and a description. The database layer's
// DbError and the knowledge roads' KnowledgeError derive from it, so a window's error boundary
// (DataWindow::RunGuarded) reports every failure with its own number through one catch.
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

protected:
    // The text what() gives (logs): the description unless a subclass says more.
    void SetWhat(const QString& text) { m_what = text.toUtf8(); }

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};
