#include "base/MessageBox.h"

#include <QCoreApplication>
#include <QThread>
#include <mutex>

namespace {
std::mutex g_handlerLock;
MessageHandler g_handler;    // empty: the message goes to the log only
QuestionHandler g_question;  // UI thread only; empty: no answer
}  // namespace

MessageHandler SetMessageHandler(MessageHandler handler) {
    std::lock_guard<std::mutex> guard(g_handlerLock);
    std::swap(g_handler, handler);
    return handler;
}

void ShowMessage(const QString& text, MessageIcon icon, const QString& detail) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [text, icon, detail] { ShowMessage(text, icon, detail); }, Qt::QueuedConnection);
        return;
    }
    MessageHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_handlerLock);
        handler = g_handler;
    }
    if (handler)
        handler(text, icon, detail);
    else if (detail.isEmpty())
        qWarning("%s", qUtf8Printable(text));
    else
        qWarning("%s (%s)", qUtf8Printable(text), qUtf8Printable(detail));
}

QuestionHandler SetQuestionHandler(QuestionHandler handler) {
    std::swap(g_question, handler);
    return handler;
}

int AskQuestion(const QString& text, const QString& detail, const QStringList& buttons,
                int defaultButton, int escapeButton) {
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
    if (g_question) {
        // A copy: the handler may install another one while it runs.
        const QuestionHandler handler = g_question;
        return handler(text, detail, buttons, defaultButton, escapeButton);
    }
    qWarning("%s (%s): no answer", qUtf8Printable(text), qUtf8Printable(buttons.join(u'/')));
    return -1;
}
