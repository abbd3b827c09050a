#pragma once
// A practice history in a folder of its own, and a second connection to its
// file that stands for another program.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>
#include <memory>

#include "history/CPracticeHistory.h"

// Another connection to a database file, on the test's thread.
class COtherConnection {
public:
    explicit COtherConnection(const QString& path) : m_strName(QUuid::createUuid().toString()) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strName);
        m_db.setDatabaseName(path);
        EXPECT_TRUE(m_db.open()) << m_db.lastError().text().toStdString();
    }
    ~COtherConnection() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_strName);
    }
    // Runs one statement; its first value, if any.
    QVariant Exec(const QString& sql) {
        QSqlQuery q(m_db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    // The statements of a script, one per ';' at a line's end.
    void Script(const QByteArray& text) {
        QByteArray code;
        for (const QByteArray& line : text.split('\n'))
            if (!line.trimmed().startsWith("--")) code += line + '\n';
        for (const QByteArray& statement : code.split(';'))
            if (!statement.trimmed().isEmpty()) Exec(QString::fromUtf8(statement));
    }

private:
    QString m_strName;
    QSqlDatabase m_db;
};

class HistoryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_options.dataFolder = m_dir.path();
        m_options.busyTimeoutMs = 200;  // the program waits 5 s; the tests need not
    }
    std::unique_ptr<CPracticeHistory> OpenHistory(
        HistoryErrorCode expected = HistoryErrorCode::None) {
        auto history = std::make_unique<CPracticeHistory>(m_options);
        const HistoryError error = history->Open();
        EXPECT_EQ(error.m_code, expected) << error.m_strDetail.toStdString();
        return history;
    }
    QString DatabasePath() const { return m_dir.filePath(QStringLiteral("practice.sqlite")); }
    QString Path(const QString& relative) const { return m_dir.filePath(relative); }
    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A take of `singer` at `start`, with an audio file of `bytes` unless empty.
    int64_t AddTake(CPracticeHistory& h, int64_t singer, const QDateTime& start,
                    const QByteArray& audio = QByteArray()) {
        TakeInfo t;
        t.uuid = QUuid::createUuid();
        t.singerId = singer;
        t.start = start;
        t.temperament = QStringLiteral("平均律");
        t.exercise = QStringLiteral("メモリー 1");
        t.mode = QStringLiteral("together");
        t.sampleRate = 44100;
        if (!audio.isEmpty()) {
            t.audioPath = CPracticeHistory::NewAudioPath(t.uuid, start);
            EXPECT_TRUE(QDir().mkpath(QFileInfo(h.AbsolutePath(t.audioPath)).absolutePath()));
            Write(h.AbsolutePath(t.audioPath), audio);
            Write(h.AbsolutePath(CPracticeHistory::ReadingsPathOf(t.audioPath)), "KVXRDG1\n");
        }
        int64_t id = 0;
        EXPECT_TRUE(h.BeginTake(t, &id).Ok());
        EXPECT_TRUE(h.FinishTake(id, 44100, 0, TakeError()).Ok());
        return id;
    }

    QTemporaryDir m_dir;
    CPracticeHistory::Options m_options;
};
