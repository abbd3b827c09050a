#pragma once
// Replaces the question box for the life of a test: keeps every question
// asked and answers from a queue, as the user would press the buttons.
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "base/MessageBox.h"

class QuestionRecorder {
public:
    struct Question {
        QString text;
        QString detail;
        QStringList buttons;
        int defaultButton = -1;
        int escapeButton = -1;
    };

    // `answers`: the buttons pressed, one per question in turn; -1, and any
    // question beyond them, closes the box without a button.
    explicit QuestionRecorder(std::deque<int> answers = {}) : m_answers(std::move(answers)) {
        m_previous = SetQuestionHandler([this](const QString& text, const QString& detail,
                                               const QStringList& buttons, int defaultButton,
                                               int escapeButton) {
            asked.push_back({text, detail, buttons, defaultButton, escapeButton});
            // What happens while the box is open (a signal that arrives).
            if (whileAsking) whileAsking();
            if (m_answers.empty()) return -1;
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
    }
    ~QuestionRecorder() { SetQuestionHandler(m_previous); }

    std::vector<Question> asked;
    std::function<void()> whileAsking;

private:
    std::deque<int> m_answers;
    QuestionHandler m_previous;
};
