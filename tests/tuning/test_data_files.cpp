// Finding the program's own files: beside the executable first, then the
// installed data folders; and the user's own UTF-8 copies in the user's data
// folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tuning/CTemperamentTable.h"
#include "tuning/DataFiles.h"
#include "tuning/ShiftJis.h"

namespace test_data_files {

namespace {

void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(DataFilesTest, FirstFolderHoldingTheFileWins) {
    QTemporaryDir a, b;
    ASSERT_TRUE(a.isValid() && b.isValid());
    const QStringList folders{a.path(), b.path()};
    // Nowhere: the path in the first folder, which the caller fails to open.
    EXPECT_EQ(FindDataFileIn(folders, "tuning.txt"), a.filePath("tuning.txt"));
    Touch(b.filePath("tuning.txt"));
    EXPECT_EQ(FindDataFileIn(folders, "tuning.txt"), b.filePath("tuning.txt"));
    Touch(a.filePath("tuning.txt"));
    EXPECT_EQ(FindDataFileIn(folders, "tuning.txt"), a.filePath("tuning.txt"));
    // A folder of that name is not the file.
    ASSERT_TRUE(QDir(a.path()).mkdir("ReadMe.txt"));
    Touch(b.filePath("ReadMe.txt"));
    EXPECT_EQ(FindDataFileIn(folders, "ReadMe.txt"), b.filePath("ReadMe.txt"));
    EXPECT_TRUE(FindDataFileIn({}, "tuning.txt").isEmpty());
}

TEST(DataFilesTest, ExecutableFolderFirstThenInstalledFolders) {
    const QStringList folders = DataFileFolders();
    ASSERT_GE(folders.size(), 3);
    const QString exeDir = QDir::cleanPath(QCoreApplication::applicationDirPath());
    EXPECT_EQ(folders[0], exeDir);
    EXPECT_EQ(folders[1], QDir::cleanPath(exeDir + "/../share/kanvoxer"));
    EXPECT_TRUE(folders.contains("/usr/local/share/kanvoxer"));
    EXPECT_TRUE(folders.contains("/usr/share/kanvoxer"));
    EXPECT_LT(folders.indexOf("/usr/local/share/kanvoxer"), folders.indexOf("/usr/share/kanvoxer"));
    QStringList unique = folders;
    EXPECT_EQ(unique.removeDuplicates(), 0);
    EXPECT_FALSE(FindDataFile("tuning.txt").isEmpty());
}

// XDG_DATA_HOME for one test: a fresh folder, or `path` as given.
class DataHome {
public:
    explicit DataHome(const QString& path = QString()) : m_previous(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", (path.isEmpty() ? m_dir.path() : path).toUtf8());
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", m_previous); }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QString kShipped = QStringLiteral(KANVOXER_SOURCE_DIR "/data/tuning.txt");
const QString kReadMe = QStringLiteral(KANVOXER_SOURCE_DIR "/data/ReadMe.txt");

// The first reference makes the user's copy: the shipped text in UTF-8 with
// LF lines, in the user's data folder; a later one finds it and leaves the
// user's edits alone; from then on it is the file the dialog reads.
TEST(UserTuningFileTest, FirstReferenceCopiesAsUtf8AndLaterOnesKeepTheCopy) {
    DataHome home;
    const QString user = UserTuningFilePath();
    ASSERT_TRUE(user.startsWith(home.Path())) << user.toStdString();
    EXPECT_FALSE(QFileInfo::exists(user));
    EXPECT_NE(TuningFileToRead(), user);

    QString error;
    EXPECT_EQ(UserTuningFileFrom(kShipped, &error), user) << error.toStdString();
    const QByteArray copy = ReadAll(user);
    EXPECT_EQ(DetectTextEncoding(copy), TextEncoding::Utf8);
    EXPECT_FALSE(copy.contains('\r'));
    EXPECT_FALSE(HasUtf8ByteOrderMark(copy));
    QString shippedText = DecodeShiftJis(ReadAll(kShipped));
    shippedText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(QString::fromUtf8(copy), shippedText);
    EXPECT_EQ(TuningFileToRead(), user);

    // The same table from both.
    CTemperamentTable fromCopy, fromShipped;
    ASSERT_EQ(fromCopy.LoadTemperaments(), 1);
    ASSERT_EQ(fromShipped.LoadTemperaments(kShipped), 1);
    EXPECT_EQ(fromCopy.m_strDisplayNames, fromShipped.m_strDisplayNames);
    EXPECT_EQ(fromCopy.m_pTemperamentCents, fromShipped.m_pTemperamentCents);

    Write(user, "自分の音律 1 2 3\n");
    EXPECT_EQ(UserTuningFileFrom(kShipped, &error), user);
    EXPECT_EQ(ReadAll(user), QByteArray("自分の音律 1 2 3\n"));
    CTemperamentTable edited;
    ASSERT_EQ(edited.LoadTemperaments(), 1);
    EXPECT_EQ(edited.m_strDisplayNames, QStringList{QStringLiteral("自分の音律")});
}

// Nothing shipped: the user's copy starts empty, ready to be written.
TEST(UserTuningFileTest, WithNothingShippedTheCopyStartsEmpty) {
    DataHome home;
    QString error;
    const QString user = UserTuningFileFrom(home.Path() + "/none/tuning.txt", &error);
    ASSERT_EQ(user, UserTuningFilePath()) << error.toStdString();
    EXPECT_TRUE(QFileInfo(user).isFile());
    EXPECT_EQ(QFileInfo(user).size(), 0);
    EXPECT_EQ(TuningFileToRead(), user);
}

// A data folder that cannot be made (a file in the way, a read-only file
// system): no copy, the reason, nothing changed, and the dialog still reads
// the shipped file.
TEST(UserTuningFileTest, AFolderThatCannotBeMadeGivesTheReasonAndChangesNothing) {
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    Write(blocker, "x");
    for (const QString& home :
         {blocker + QStringLiteral("/data"), QStringLiteral("/proc/kanvoxer")}) {
        SCOPED_TRACE(home.toStdString());
        DataHome data(home);
        QString error;
        EXPECT_TRUE(UserTuningFileFrom(kShipped, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(UserTuningFilePath()));
        EXPECT_EQ(TuningFileToRead(), FindDataFile(QStringLiteral("tuning.txt")));
        error.clear();
        EXPECT_TRUE(UserReadableCopy(kReadMe, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(ReadAll(blocker), QByteArray("x"));
}

// Where the copy should go there is a folder of that name: it stays, and the
// reason is given.
TEST(UserTuningFileTest, AFolderInThePlaceOfTheCopyStays) {
    DataHome home;
    ASSERT_TRUE(QDir().mkpath(UserTuningFilePath()));
    QString error;
    EXPECT_TRUE(UserTuningFileFrom(kShipped, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(UserTuningFilePath()).isDir());
}

// The read-me is copied afresh each time, as UTF-8.
TEST(UserReadableCopyTest, ReadMeBecomesUtf8AndFollowsTheShippedFile) {
    DataHome home;
    QString error;
    const QString copy = UserReadableCopy(kReadMe, &error);
    ASSERT_FALSE(copy.isEmpty()) << error.toStdString();
    EXPECT_TRUE(copy.startsWith(home.Path()));
    const QByteArray bytes = ReadAll(copy);
    EXPECT_EQ(DetectTextEncoding(bytes), TextEncoding::Utf8);
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("カンヴォクサ 1.65")));
    EXPECT_TRUE(copy.endsWith(QStringLiteral("/ReadMe.txt")));
    Write(copy, "old");
    EXPECT_EQ(UserReadableCopy(kReadMe, &error), copy);
    EXPECT_EQ(ReadAll(copy), bytes);
    // Nothing shipped under that name: no copy and no error.
    error.clear();
    EXPECT_TRUE(UserReadableCopy(home.Path() + "/NoSuchDocument.txt", &error).isEmpty());
    EXPECT_TRUE(error.isEmpty());
}

}  // namespace

}  // namespace test_data_files
