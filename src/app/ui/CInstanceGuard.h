#pragma once
// One running program per user. The first start takes a lock file named from
// "Kanvoxer20020719" and the user, and holds it for the life of the process;
// once its window is up it listens on a local socket of the same name. A
// second start finds the lock taken, connects to that socket, hands over its
// command line (the document path, made absolute) and ends; the first brings
// its window to the front and opens the document.
//
// Both files live in $XDG_RUNTIME_DIR (private to the user), or in the
// temporary folder where that is not set. A lock left by a program that
// crashed is taken over: the lock file records the process, and a lock whose
// process is gone counts as free.
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

class CInstanceGuard : public QObject {
    Q_OBJECT
public:
    // `name`: the base of the lock and socket names.
    explicit CInstanceGuard(const QString& name = DefaultName(), QObject* parent = nullptr);
    ~CInstanceGuard() override;

    // "Kanvoxer20020719-<user>".
    static QString DefaultName();

    enum class Result {
        First,       // this is the one running program: go on starting
        HandedOver,  // a running program took the command line: end quietly
        NoAnswer,    // another start holds the lock but never answered: end
        Failed,      // the lock cannot be made at all: end
    };
    // The start's first step. While another start holds the lock, keeps
    // trying to reach it for up to `waitMs` (it may still be coming up).
    Result Acquire(const QString& documentPath, int waitMs = 10000);

    // Marks this program as the running one, for later starts to find.
    bool Listen();
    // Stops answering later starts (the window is going away).
    void StopListening();

    QString LockPath() const;
    QString SocketPath() const;

signals:
    // A later start asks for the window; `documentPath` is absolute, or
    // empty when it named no document.
    void activationRequested(const QString& documentPath);

private:
    void OnNewConnection();
    void ReadRequest(QLocalSocket* socket);

    QString m_strName;
    std::unique_ptr<QLockFile> m_pLock;
    QLocalServer* m_pServer = nullptr;
};
