// Takes recorded by a child process that the test limits or kills, as the
// disk and the system would: a file-size limit (RLIMIT_FSIZE, SIGXFSZ
// ignored, so a write past it fails with EFBIG as on a full disk) stops the
// take with a finished file of exactly the frames it reports; kill -9 in the
// middle of a take leaves a readable database and a FLAC file that the next
// start repairs and lists with what was written.
//
// The child is this test program again, started with KANVOXER_TAKE_CHILD
// set: it does its part before main and exits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <chrono>
#include <cstdio>
#include <thread>

#include "TakeSignal.h"
#include "history/CPracticeHistory.h"
#include "history/CTakeWriter.h"
#include "history/HistoryQueries.h"

namespace take_child_test {

namespace {

constexpr int kRate = 44100;

// Feeds the writer a quarter of a second of the signal once the ring has
// room for it; false once the writer has ended by itself.
bool FeedQuarter(CTakeWriter& writer, uint64_t& fed) {
    std::vector<float> slice(kRate / 4);
    TakeSignal::Fill(fed, slice);
    while (writer.QueuedSamples() + slice.size() > CTakeWriter::kRingSamples) {
        if (writer.Ended()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    writer.OnCapture(slice.data(), uint32_t(slice.size()));
    fed += slice.size();
    return !writer.Ended();
}

// KANVOXER_TAKE_CHILD=limited: records until the writer stops by itself
// (or two minutes of sound), then prints what it reports.
int RecordUntilStopped(const QString& dir) {
    CTakeWriter writer;
    CTakeWriter::Take take;
    take.audioPath = QDir(dir).filePath(QStringLiteral("take.flac"));
    take.sampleRate = kRate;
    TakeError error;
    if (!writer.Start(take, &error)) {
        std::printf("refused %d\n", int(error.m_code));
        return 0;
    }
    uint64_t fed = 0;
    while (fed < 120u * kRate && FeedQuarter(writer, fed)) {
    }
    while (!writer.Ended() && writer.QueuedSamples() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const CTakeWriter::Result r = writer.Stop();
    std::printf("result %llu %d\n", (unsigned long long)r.frames, int(r.error.m_code));
    return 0;
}

// KANVOXER_TAKE_CHILD=killed: a take in the history with a graded note a
// second, until killed; a line on each second.
int RecordUntilKilled(const QString& dir) {
    CPracticeHistory::Options options;
    options.dataFolder = dir;
    CPracticeHistory history(options);
    int64_t singer = 0, takeId = 0;
    TakeInfo info;
    info.uuid = QUuid::createUuid();
    info.start = QDateTime::currentDateTime();
    info.audioPath = CPracticeHistory::NewAudioPath(info.uuid, info.start);
    info.sampleRate = kRate;
    info.temperament = QStringLiteral("平均律");
    HistoryError error = history.Open();
    if (!error) error = history.FindOrAddSinger(QStringLiteral("Aiko"), &singer);
    info.singerId = singer;
    if (!error) error = history.BeginTake(info, &takeId);
    if (error) {
        std::fprintf(stderr, "take child: %s\n", qPrintable(error.m_strDetail));
        return 2;
    }
    CTakeWriter writer;
    CTakeWriter::Take take;
    take.audioPath = history.AbsolutePath(info.audioPath);
    take.readingsPath = history.AbsolutePath(CPracticeHistory::ReadingsPathOf(info.audioPath));
    take.sampleRate = kRate;
    if (!writer.Start(take, nullptr)) return 3;
    uint64_t fed = 0;
    for (int second = 0; second < 120; ++second) {
        for (int q = 0; q < 4; ++q) FeedQuarter(writer, fed);
        GradedNote note;
        note.runStart = info.start;
        note.step = second;
        note.targetNote = 60;
        note.targetHz = 261.626;
        note.meanCents = 1.0;
        note.coverage = 1.0;
        note.passed = true;
        if (history.AddGradedNotes(takeId, {note})) return 4;
        std::printf("second %d written %llu\n", second + 1,
                    (unsigned long long)writer.FramesWritten());
        std::fflush(stdout);
    }
    return 5;
}

const bool kIsChild = [] {
    const QByteArray role = qgetenv("KANVOXER_TAKE_CHILD");
    if (role.isEmpty()) return false;
    static int argc = 1;
    static char name[] = "take-child";
    static char* argv[] = {name, nullptr};
    int rc;
    {
        QCoreApplication app(argc, argv);
        const QString dir = qEnvironmentVariable("KANVOXER_TAKE_DIR");
        rc = role == "limited" ? RecordUntilStopped(dir) : RecordUntilKilled(dir);
        std::fflush(stdout);
    }
    _exit(rc);
}();

// This test program again, in a role, its standard output read through a
// pipe. Started with fork and exec of our own: QProcess's way of starting a
// child leaves ThreadSanitizer blind to the synchronisation of later tests.
class CChild {
public:
    CChild(const char* role, const QString& dir, rlim_t fileLimit = 0) {
        const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
        QByteArrayList env;
        for (char** e = environ; *e; ++e) env << QByteArray(*e);
        env << QByteArray("KANVOXER_TAKE_CHILD=") + role
            << "KANVOXER_TAKE_DIR=" + QFile::encodeName(dir);
        std::vector<char*> envp;
        for (QByteArray& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(program.constData()), nullptr};
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            // Between fork and exec: only calls safe there.
            dup2(fds[1], STDOUT_FILENO);
            if (fileLimit > 0) {
                const rlimit limit{fileLimit, fileLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
                signal(SIGXFSZ, SIG_IGN);
            }
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
        close(fds[1]);
        m_nFd = fds[0];
    }
    ~CChild() {
        if (m_pid > 0) {
            Kill();
            Wait();
        }
        if (m_nFd >= 0) close(m_nFd);
    }
    bool Started() const { return m_pid > 0; }
    // The next line it writes, without its end; false at the end of its
    // output or after `timeoutMs`.
    bool ReadLine(QByteArray* line, int timeoutMs) {
        for (;;) {
            const qsizetype end = m_buffer.indexOf('\n');
            if (end >= 0) {
                *line = m_buffer.left(end);
                m_buffer.remove(0, end + 1);
                return true;
            }
            pollfd p{m_nFd, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return false;
            char chunk[4096];
            const ssize_t n = read(m_nFd, chunk, sizeof chunk);
            if (n <= 0) return false;
            m_buffer.append(chunk, n);
        }
    }
    void Kill() { ::kill(m_pid, SIGKILL); }
    // Its exit code once it ends, or minus the signal that ended it.
    int Wait() {
        int status = 0;
        if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid) return INT32_MIN;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    pid_t m_pid = -1;
    int m_nFd = -1;
    QByteArray m_buffer;
};

struct LimitCase {
    const char* name;
    rlim_t limit;    // bytes a file may grow to
    bool keepsFile;  // false: no whole frame fitted, so no file is left
};
void PrintTo(const LimitCase& row, std::ostream* os) { *os << row.name; }

class TakeSizeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(TakeSizeLimit, StopsWithAFinishedFileOfTheFramesReported) {
    const LimitCase& c = GetParam();
    QTemporaryDir dir;
    CChild child("limited", dir.path(), c.limit);
    ASSERT_TRUE(child.Started());
    QByteArray line;
    ASSERT_TRUE(child.ReadLine(&line, 120000));
    ASSERT_EQ(child.Wait(), 0);
    const QString out = QString::fromLatin1(line).trimmed();
    const QString file = dir.filePath(QStringLiteral("take.flac"));
    const QStringList words = out.split(u' ');
    ASSERT_EQ(words.size(), 3) << out.toStdString();
    EXPECT_EQ(words[2].toInt(), int(TakeErrorCode::FileTooLarge));
    const uint64_t frames = words[1].toULongLong();
    EXPECT_EQ(QFileInfo::exists(file), c.keepsFile);
    if (!c.keepsFile) {
        EXPECT_EQ(frames, 0u);
        return;
    }
    EXPECT_GT(frames, 0u);
    EXPECT_LE(QFileInfo(file).size(), qint64(c.limit));
    const TakeSignal::FileCheck check = TakeSignal::Check(file);
    ASSERT_TRUE(check.opened);
    EXPECT_EQ(check.declared, int64_t(frames));
    EXPECT_EQ(check.decoded, frames);
    EXPECT_EQ(check.matching, frames);
}

INSTANTIATE_TEST_SUITE_P(Limits, TakeSizeLimit,
                         ::testing::Values(LimitCase{"HeaderDoesNotFit", 60, false},
                                           LimitCase{"NoFrameFits", 2000, false},
                                           LimitCase{"SecondsFit", 300000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TakeKilled, IsRepairedAndListedWithWhatWasWritten) {
    QTemporaryDir dir;
    CChild child("killed", dir.path());
    ASSERT_TRUE(child.Started());
    // Killed once three seconds of sound have gone to the encoder.
    uint64_t written = 0;
    int seconds = 0;
    QByteArray line;
    while (written < 3u * kRate) {
        ASSERT_TRUE(child.ReadLine(&line, 60000)) << "the child stopped: " << child.Wait();
        unsigned long long w = 0;
        if (std::sscanf(line.constData(), "second %d written %llu", &seconds, &w) == 2) written = w;
    }
    child.Kill();
    EXPECT_EQ(child.Wait(), -SIGKILL);

    CPracticeHistory::Options options;
    options.dataFolder = dir.path();
    CPracticeHistory history(options);
    const HistoryError opened = history.Open();
    ASSERT_TRUE(opened.Ok()) << opened.m_strDetail.toStdString();
    std::vector<Singer> singers;
    ASSERT_TRUE(history.Singers(singers).Ok());
    ASSERT_EQ(singers.size(), 1u);
    std::vector<TakeRow> rows;
    ASSERT_TRUE(HistoryQueries::ListTakes(history, singers[0].id, Period::All(), rows).Ok());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].complete);
    EXPECT_GE(rows[0].gradedNotes, seconds);  // every note written before the kill

    // As libsndfile reads it before the repair: its length unknown, its
    // whole frames all there.
    const TakeSignal::FileCheck before = TakeSignal::Check(rows[0].audioPath);
    ASSERT_TRUE(before.opened);
    EXPECT_EQ(before.declared, -1);
    EXPECT_EQ(before.matching, before.decoded);

    int repaired = 0;
    ASSERT_TRUE(history.RecoverInterruptedTakes(&repaired).Ok());
    EXPECT_EQ(repaired, 1);
    ASSERT_TRUE(HistoryQueries::ListTakes(history, singers[0].id, Period::All(), rows).Ok());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].complete);
    EXPECT_EQ(rows[0].endReason, TakeEndReason::Interrupted);
    const TakeSignal::FileCheck after = TakeSignal::Check(rows[0].audioPath);
    EXPECT_EQ(after.declared, int64_t(before.decoded));
    EXPECT_EQ(after.matching, before.decoded);
    EXPECT_DOUBLE_EQ(rows[0].seconds, double(before.decoded) / kRate);
    // All but what the encoder still held: at most a frame and libsndfile's
    // buffer (4096 + 8192 samples) short of what it was given.
    EXPECT_GE(before.decoded + 4096 + 8192, written);
}

}  // namespace

}  // namespace take_child_test
