#pragma once
// Answers the program's messages and questions without showing a box. Windows reach it as the
// MessageBoxes of their Services; besides, while an object of this class lives,
// ShowProgramMessage and AskConfirmation (app/messages.h) are recorded here as well. Questions
// take their answers from a queue ("no" once it is empty). The handlers in force before come back
// when the object goes. Meant for tests of windows and workflows.
#include <QString>
#include <QStringList>
#include <utility>

#include "app/messages.h"

namespace qvui {

class RecordedMessageBoxes : public MessageBoxes {
public:
    explicit RecordedMessageBoxes(QStringList answers = {})
        : m_previous(CurrentMessageHandlers()), m_answers(std::move(answers))
    {
        SetMessageHandlers(*this);
    }
    ~RecordedMessageBoxes() override { SetMessageHandlers(m_previous); }
    RecordedMessageBoxes(const RecordedMessageBoxes&) = delete;
    RecordedMessageBoxes& operator=(const RecordedMessageBoxes&) = delete;

    void Message(const QString& text, const QString& title = QString()) override
    {
        messages << text;
        titles << title;
    }
    QString Confirm(const QString& text) override
    {
        questions << text;
        return m_answers.isEmpty() ? QStringLiteral("no") : m_answers.takeFirst();
    }

    // Queues the answer of the next question not yet answered.
    void answer(const QString& yesOrNo) { m_answers << yesOrNo; }

    QStringList messages;   // texts shown, in order
    QStringList titles;     // the title given with each message ("" for none)
    QStringList questions;  // questions asked, in order

private:
    MessageHandlers m_previous;
    QStringList m_answers;
};

}  // namespace qvui
