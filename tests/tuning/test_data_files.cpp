// Finding the program's own files: beside the executable first, then the
// installed data folders.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tuning/DataFiles.h"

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

}  // namespace
