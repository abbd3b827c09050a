#pragma once
// Replaces the message box for the life of a test and keeps what was shown.
#include <QStringList>
#include <vector>

#include "base/MessageBox.h"

class MessageRecorder {
public:
    MessageRecorder() {
        m_previous = SetMessageHandler(
            [this](const QString& text, MessageIcon icon, const QString& detail) {
                texts.append(text);
                icons.push_back(icon);
                details.append(detail);
            });
    }
    ~MessageRecorder() { SetMessageHandler(m_previous); }
    QStringList texts;
    QStringList details;  // one entry per text, empty where none was given
    std::vector<MessageIcon> icons;

private:
    MessageHandler m_previous;
};
