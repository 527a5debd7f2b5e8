#pragma once
// Answers the program's messages and questions without showing a box: while an object of this
// class lives, ShowProgramMessage and AskConfirmation (app/messages.h) are recorded here, and
// questions take their answers from a queue ("no" once it is empty). The handlers in force
// before come back when the object goes. Meant for tests of windows and workflows.
#include <QString>
#include <QStringList>
#include <utility>

#include "app/messages.h"

namespace qvui {

class RecordedMessageBoxes {
public:
    explicit RecordedMessageBoxes(QStringList answers = {}) : m_previous(CurrentMessageHandlers()), m_answers(std::move(answers))
    {
        MessageHandlers h;
        h.message = [this](const QString& text, const QString& title) {
            messages << text;
            titles << title;
        };
        h.confirm = [this](const QString& text) {
            questions << text;
            return m_answers.isEmpty() ? QStringLiteral("no") : m_answers.takeFirst();
        };
        SetMessageHandlers(std::move(h));
    }
    ~RecordedMessageBoxes() { SetMessageHandlers(m_previous); }
    RecordedMessageBoxes(const RecordedMessageBoxes&) = delete;
    RecordedMessageBoxes& operator=(const RecordedMessageBoxes&) = delete;

    // Queues the answer of the next question not yet answered.
    void answer(const QString& yesOrNo) { m_answers << yesOrNo; }

    QStringList messages;  // texts shown, in order
    QStringList titles;    // the title given with each message ("" for none)
    QStringList questions; // questions asked, in order

private:
    MessageHandlers m_previous;
    QStringList m_answers;
};

} // namespace qvui
