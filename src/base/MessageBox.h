#pragma once
// The program's one way to tell the user something: a modal box with an OK
// button. The UI installs the real box at start; tests install a recorder.
// Safe to call from any thread: off the UI thread the message is queued to
// the UI thread and shown there.
//
// And its one way to ask: a modal box with a row of buttons (AskQuestion),
// on the UI thread only, since the caller waits for the answer. The UI
// installs the real box (app/ui/QuestionBox.h); tests install an answerer.
#include <QString>
#include <QStringList>
#include <functional>

enum class MessageIcon { Information, Exclamation, Error };

// `detail` is optional: the cause behind the message (the audio system's own
// words, say) and what the user can do about it, shown below the text.
using MessageHandler =
    std::function<void(const QString& text, MessageIcon icon, const QString& detail)>;

// Returns the previous handler.
MessageHandler SetMessageHandler(MessageHandler handler);
void ShowMessage(const QString& text, MessageIcon icon = MessageIcon::Exclamation,
                 const QString& detail = QString());

// `buttons` left to right; `defaultButton` is the one Enter presses and
// `escapeButton` the one Esc presses (-1: none). The answer is the index of
// the button pressed, or -1 when the box closed without one: the program is
// ending (SIGTERM), or no box is installed.
using QuestionHandler =
    std::function<int(const QString& text, const QString& detail, const QStringList& buttons,
                      int defaultButton, int escapeButton)>;

// Returns the previous handler.
QuestionHandler SetQuestionHandler(QuestionHandler handler);
int AskQuestion(const QString& text, const QString& detail, const QStringList& buttons,
                int defaultButton = 0, int escapeButton = -1);
