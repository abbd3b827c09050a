#include "app/ui/CInstanceGuard.h"

#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace {

const QString kMagic = QStringLiteral("Kanvoxer20020719");
constexpr quint32 kProtocol = 1;
// A request is a few hundred bytes; anything near this is not ours.
constexpr qint64 kMaxRequestBytes = 64 * 1024;
constexpr char kAcknowledge = 'K';

QString RuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime;
    return QDir::tempPath();
}

}  // namespace

CInstanceGuard::CInstanceGuard(const QString& name, QObject* parent)
    : QObject(parent), m_strName(name) {}

CInstanceGuard::~CInstanceGuard() { StopListening(); }

QString CInstanceGuard::DefaultName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = QString::number(::getuid());
    // The name becomes part of file names: keep it to safe characters.
    QString safe;
    for (QChar c : user) safe += (c.isLetterOrNumber() || c == u'_' || c == u'-') ? c : u'_';
    return kMagic + u'-' + safe;
}

QString CInstanceGuard::LockPath() const {
    return QDir(RuntimeFolder()).filePath(m_strName + QStringLiteral(".lock"));
}

QString CInstanceGuard::SocketPath() const {
    return QDir(RuntimeFolder()).filePath(m_strName + QStringLiteral(".socket"));
}

CInstanceGuard::Result CInstanceGuard::Acquire(const QString& documentPath, int waitMs) {
    m_pLock = std::make_unique<QLockFile>(LockPath());
    // Only a lock whose process is gone is stale, however old it is: a
    // program may run for days.
    m_pLock->setStaleLockTime(0);
    if (m_pLock->tryLock(0)) return Result::First;
    if (m_pLock->error() != QLockFile::LockFailedError) return Result::Failed;

    // One line: "Kanvoxer20020719 1 <path, percent-encoded>\n", so that no
    // character of a path can break the line.
    const QString path =
        documentPath.isEmpty() ? QString() : QFileInfo(documentPath).absoluteFilePath();
    const QByteArray request = kMagic.toLatin1() + ' ' + QByteArray::number(kProtocol) + ' ' +
                               path.toUtf8().toPercentEncoding() + '\n';
    QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(500)) {
            socket.write(request);
            socket.waitForBytesWritten(2000);
            // Wait for the running program to take the request, so that it
            // is not lost when this process ends.
            if (socket.waitForReadyRead(5000) && socket.read(1) == QByteArray(1, kAcknowledge))
                return Result::HandedOver;
            return Result::NoAnswer;
        }
        // The running program ended meanwhile: this one takes its place.
        if (m_pLock->tryLock(0)) return Result::First;
        QThread::msleep(100);
    }
    return Result::NoAnswer;
}

bool CInstanceGuard::Listen() {
    if (m_pServer) return true;
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, no other program listens here: a socket file left
    // behind by a crash is removed.
    QLocalServer::removeServer(SocketPath());
    if (!m_pServer->listen(SocketPath())) {
        qWarning("Kanvoxer: cannot listen on %s: %s", qUtf8Printable(SocketPath()),
                 qUtf8Printable(m_pServer->errorString()));
        delete m_pServer;
        m_pServer = nullptr;
        return false;
    }
    connect(m_pServer, &QLocalServer::newConnection, this, &CInstanceGuard::OnNewConnection);
    return true;
}

void CInstanceGuard::StopListening() {
    if (!m_pServer) return;
    m_pServer->close();
    delete m_pServer;
    m_pServer = nullptr;
}

void CInstanceGuard::OnNewConnection() {
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadRequest(socket); });
        if (socket->bytesAvailable() > 0) ReadRequest(socket);
    }
}

void CInstanceGuard::ReadRequest(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        // The rest is still on its way, unless this is no request of ours.
        if (socket->bytesAvailable() > kMaxRequestBytes) socket->abort();
        return;
    }
    const QList<QByteArray> fields = socket->readLine(kMaxRequestBytes).trimmed().split(' ');
    if (fields.size() < 2 || fields[0] != kMagic.toLatin1() ||
        fields[1] != QByteArray::number(kProtocol)) {
        socket->abort();
        return;
    }
    const QString path =
        fields.size() > 2 ? QString::fromUtf8(QByteArray::fromPercentEncoding(fields[2])) : QString();
    socket->write(&kAcknowledge, 1);
    socket->flush();
    socket->disconnectFromServer();
    emit activationRequested(path);
}
