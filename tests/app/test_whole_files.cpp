// Every file the program writes in one go is written whole or not at all:
// on a disk that fills up part way (a file size limit in a child process),
// each writer keeps the old file as it was, leaves no temporary file, and
// tells the user the file and the system's words. Without the limit the
// same writer replaces the file, so the row is known to write where it
// should.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>

#include "app/FrameFixture.h"
#include "app/ui/CSmfCommands.h"
#include "common/FileSizeLimit.h"
#include "common/MessageRecorder.h"
#include "memory/MemoryDocument.h"
#include "pitch/CTargetSource.h"
#include "pitch/ui/CPitchMeterWindow.h"
#include "tuning/DataFiles.h"
#include "tuning/ScalaExchange.h"

namespace test_whole_files {

namespace {

const QString kSource = QStringLiteral(KANVOXER_SOURCE_DIR);
const QString kScala = QStringLiteral(KANVOXER_TEST_DATA "/scala/");

// Far below every file of the table (the smallest, a summary CSV, is 90
// bytes), and above nothing: the first write that goes to disk fails.
constexpr long long kLimit = 32;

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// What the user was told: every message and its detail.
QString Told(const MessageRecorder& messages) {
    QStringList all;
    for (qsizetype i = 0; i < messages.texts.size(); ++i)
        all << messages.texts[i] << messages.details[i];
    return all.join(QLatin1Char('\n'));
}

// The user's data folder points into the test's folder while it lives.
class DataHome {
public:
    explicit DataHome(const QString& path) : m_previous(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", path.toUtf8());
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", m_previous); }

private:
    QByteArray m_previous;
};

// The program's parts a writer may need, made before the child is forked.
struct Parts {
    FrameUnderTest f;
    std::unique_ptr<CPitchMeterWindow> meter;
    Parts() {
        meter = std::make_unique<CPitchMeterWindow>(
            std::make_shared<CTargetSource>(),
            [](const PitchMeterSettings&) -> std::unique_ptr<IAudioCapture> { return nullptr; });
        // Two seconds of A4 sung 5 cents sharp: a trace and one summary row.
        for (int i = 0; i < 800; ++i) {
            PitchReading r;
            r.timeMs = i * 2.5;
            r.frequency = 441.27;
            r.confidence = 0.9;
            r.targetNote = 69;
            r.targetFrequency = 440.0;
            r.played = true;
            r.cents = 5.0;
            meter->Take().Add(r);
        }
    }
};

struct WriterRow {
    const char* name;
    // The file the writer replaces, in the test's folder `dir`.
    QString (*target)(const QString& dir);
    bool oldFile;    // the writer replaces a file that is there (else it makes one)
    bool namesFile;  // what it tells names the file (else the caller does)
    // Writes as the program does; true when it says it wrote, with what the
    // user is told in `told`.
    bool (*write)(Parts& parts, const QString& dir, QString* told);
};
void PrintTo(const WriterRow& row, std::ostream* os) { *os << row.name; }

QString InDir(const QString& dir, const char* name) {
    return QDir(dir).filePath(QLatin1String(name));
}

const WriterRow kWriters[] = {
    {"kvxDocument", [](const QString& d) { return InDir(d, "memories.kvx"); }, true, true,
     [](Parts& p, const QString& d, QString* told) {
         MessageRecorder messages;
         const bool ok = p.f.doc.OnSaveDocument(InDir(d, "memories.kvx"));
         *told = Told(messages);
         return ok;
     }},
    {"smfExport", [](const QString& d) { return InDir(d, "phrase.mid"); }, true, true,
     [](Parts& p, const QString& d, QString* told) {
         MessageRecorder messages;
         p.f.frame->SmfCommands().SetFileDialog(
             [d](CSmfCommands::Ask, const QString&) { return InDir(d, "phrase.mid"); });
         p.f.frame->SmfCommands().OnExportSmf();
         *told = Told(messages);
         return messages.texts.isEmpty();
     }},
    {"scalaExport", [](const QString& d) { return InDir(d, "meantone.scl"); }, true, true,
     [](Parts&, const QString& d, QString* told) {
         std::array<double, 12> cents{};
         cents[2] = -3.42;
         return ExportScalaFiles(InDir(d, "meantone.scl"), QStringLiteral("meantone"), cents, 440.0,
                                 told);
     }},
    {"scalaImport", [](const QString& d) { return InDir(d, "tuning.txt"); }, true, true,
     [](Parts&, const QString& d, QString* told) {
         const ScalaImportResult r =
             ImportScalaFiles(kScala + QStringLiteral("meantone_quarter.scl"), QString(),
                              InDir(d, "tuning.txt"), QString(), {});
         *told = r.m_strError;
         return r.m_bImported;
     }},
    // The first copy of the user's tuning.txt: no file rather than a cut one,
    // which would win over the shipped file from then on.
    {"tuningCopy",
     [](const QString& d) {
         const DataHome home(InDir(d, "data"));
         return UserTuningFilePath();
     },
     false, false,
     [](Parts&, const QString& d, QString* told) {
         const DataHome home(InDir(d, "data"));
         return !UserTuningFileFrom(kSource + QStringLiteral("/data/tuning.txt"), told).isEmpty();
     }},
    {"readMeCopy",
     [](const QString& d) {
         const DataHome home(InDir(d, "data"));
         return QDir(UserDataFolder()).filePath(QStringLiteral("ReadMe.txt"));
     },
     true, false,
     [](Parts&, const QString& d, QString* told) {
         const DataHome home(InDir(d, "data"));
         return !UserReadableCopy(kSource + QStringLiteral("/data/ReadMe.txt"), told).isEmpty();
     }},
    {"pitchTrace", [](const QString& d) { return InDir(d, "take.csv"); }, true, true,
     [](Parts& p, const QString& d, QString* told) {
         MessageRecorder messages;
         p.meter->SetFileDialog(
             [d](const QString&, const QString&) { return InDir(d, "take.csv"); });
         p.meter->SaveTrace();
         *told = Told(messages);
         return messages.texts.isEmpty();
     }},
    {"pitchSummary", [](const QString& d) { return InDir(d, "summary.csv"); }, true, true,
     [](Parts& p, const QString& d, QString* told) {
         MessageRecorder messages;
         p.meter->SetFileDialog(
             [d](const QString&, const QString&) { return InDir(d, "summary.csv"); });
         p.meter->SaveSummary();
         *told = Told(messages);
         return messages.texts.isEmpty();
     }},
};

class WholeFile : public testing::TestWithParam<WriterRow> {};

TEST_P(WholeFile, IsWrittenWholeOrNotAtAll) {
    const WriterRow& row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = row.target(dir.path());
    const QByteArray old = "old contents, kept as they were\n";
    if (row.oldFile) Write(target, old);
    const QStringList before = QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden);
    Parts parts;

    const LimitedRun run = RunUnderFileSizeLimit(
        kLimit, [&](QString* told) { return row.write(parts, dir.path(), told); });
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.result);
    // The system's words for a write past the limit: "File too large".
    EXPECT_TRUE(run.told.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << run.told.toStdString();
    if (row.namesFile) {
        EXPECT_TRUE(run.told.contains(QFileInfo(target).fileName())) << run.told.toStdString();
    }
    EXPECT_EQ(QFileInfo::exists(target), row.oldFile);
    EXPECT_EQ(Bytes(target), row.oldFile ? old : QByteArray());
    EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden), before);

    QString told;
    EXPECT_TRUE(row.write(parts, dir.path(), &told)) << told.toStdString();
    EXPECT_GT(Bytes(target).size(), kLimit);
    EXPECT_NE(Bytes(target), old);
}

INSTANTIATE_TEST_SUITE_P(Writers, WholeFile, testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace test_whole_files
