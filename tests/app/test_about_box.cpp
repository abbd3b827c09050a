// The about box with its link, and the two help documents, with the desktop's
// default handler replaced by a recorder of the addresses it is given.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>

#include "app/ui/CAboutBox.h"
#include "app/ui/CLinkStatic.h"
#include "app/ui/HelpDocuments.h"
#include "app/UrlRecorder.h"
#include "common/MessageRecorder.h"
#include "common/ModalDriver.h"
#include "common/WidgetInput.h"
#include "tuning/DataFiles.h"
#include "tuning/ShiftJis.h"

namespace {

TEST(AboutBox, TitleVersionAndNotice) {
    QString title, version, notice;
    QStringList labels;
    bool okDefault = false;
    DriveNextDialog<CAboutBox>([&](CAboutBox& d) {
        title = d.windowTitle();
        version = d.VersionLabel()->text();
        for (QLabel* l : d.findChildren<QLabel*>()) labels << l->text();
        okDefault = d.OkButton()->isDefault();
        WidgetInput::KeyClick(&d, Qt::Key_Return);
    });
    CAboutBox::RunCommand();
    EXPECT_EQ(title, QStringLiteral("カンヴォクサ のバージョン情報"));
    EXPECT_EQ(version, QStringLiteral("カンヴォクサ 1.65"));
    for (const QString& l : labels) EXPECT_FALSE(l.contains(QStringLiteral("1.63"))) << l.toStdString();
    EXPECT_TRUE(labels.contains(CAboutBox::kMakerNotice));
    EXPECT_TRUE(okDefault);
}

TEST(AboutBox, LinkOpensAndTheBoxStaysOpen) {
    UrlRecorder desktop;
    bool openAfterClick = false, blue = false, underlined = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    DriveNextDialog<CAboutBox>([&](CAboutBox& d) {
        CLinkStatic* link = d.Link();
        cursor = link->cursor().shape();
        WidgetInput::MouseClick(link);
        openAfterClick = d.isVisible();
        // Still a link after the click.
        blue = link->palette().color(QPalette::WindowText) == QColor(0, 0, 255);
        underlined = link->font().underline();
        WidgetInput::MouseClick(d.OkButton());
    });
    CAboutBox::RunCommand();
    EXPECT_TRUE(openAfterClick);
    EXPECT_TRUE(blue);
    EXPECT_TRUE(underlined);
    EXPECT_EQ(cursor, Qt::PointingHandCursor);
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(desktop.urls[0], QUrl(CAboutBox::kMakerAddress));
}

TEST(AboutBox, LinkRendersBlue) {
    CAboutBox box;
    box.show();
    QImage image(box.Link()->size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    box.Link()->render(&image);
    bool bluePixel = false;
    for (int y = 0; y < image.height() && !bluePixel; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(0, 0, 255)) {
                bluePixel = true;
                break;
            }
    EXPECT_TRUE(bluePixel);
}

TEST(HelpDocuments, MissingFileDoesNothing) {
    UrlRecorder desktop;
    QTemporaryDir dir;
    EXPECT_FALSE(OpenDataDocument(dir.filePath(QStringLiteral("ReadMe.txt"))));
    EXPECT_FALSE(OpenDataDocument(QString()));
    EXPECT_FALSE(OpenDataDocument(dir.path()));  // a folder is not a document
    EXPECT_TRUE(desktop.urls.isEmpty());
}

TEST(HelpDocuments, PresentFileGoesToTheDesktop) {
    UrlRecorder desktop;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ReadMe.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x\r\n");
    file.close();
    EXPECT_TRUE(OpenDataDocument(path));
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(desktop.urls[0], QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

// "プログラムの説明" opens a UTF-8 copy of the read-me in the user's data
// folder, or nothing when no read-me is shipped.
TEST(HelpDocuments, ReadMeOpensAsAUtf8Copy) {
    UrlRecorder desktop;
    MessageRecorder messages;
    OpenReadMe(nullptr);
    if (QFileInfo(FindDataFile(QStringLiteral("ReadMe.txt"))).isFile()) {
        ASSERT_EQ(desktop.urls.size(), 1);
        const QString copy = desktop.urls[0].toLocalFile();
        EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(UserDataFolder()).absoluteFilePath());
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(DetectTextEncoding(file.readAll()), TextEncoding::Utf8);
    } else {
        EXPECT_TRUE(desktop.urls.isEmpty());
    }
    EXPECT_TRUE(messages.texts.isEmpty());
}

// "音律定義ファイルの参照" makes the user's own tuning.txt the first time and
// opens that; later it opens the same file, with the user's edits.
TEST(HelpDocuments, TuningFileOpensTheUsersOwnCopy) {
    UrlRecorder desktop;
    MessageRecorder messages;
    const QString user = UserTuningFilePath();
    QFile::remove(user);
    OpenTuningFile(nullptr);
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(QFileInfo(desktop.urls[0].toLocalFile()), QFileInfo(user));
    ASSERT_TRUE(QFileInfo(user).isFile());
    {
        QFile file(user);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write("自分の音律 1 2 3\n");
    }
    const QByteArray edited = [&] {
        QFile file(user);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    OpenTuningFile(nullptr);
    ASSERT_EQ(desktop.urls.size(), 2);
    EXPECT_EQ(desktop.urls[1], desktop.urls[0]);
    QFile file(user);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), edited);
    EXPECT_TRUE(messages.texts.isEmpty());
}

// No data folder can be made: a message that says where and why, the
// shipped files open as they are (when there are any), nothing is lost.
TEST(HelpDocuments, WithoutAWritableDataFolderAMessageSaysWhy) {
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/proc/kanvoxer-test");
    UrlRecorder desktop;
    MessageRecorder messages;
    OpenTuningFile(nullptr);
    OpenReadMe(nullptr);
    qputenv("XDG_DATA_HOME", previous);

    ASSERT_GE(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QStringLiteral("音律定義ファイルを書き込める場所に写せませんでした。"));
    EXPECT_TRUE(messages.details[0].contains(QStringLiteral("/proc/kanvoxer-test")))
        << messages.details[0].toStdString();
    const bool readMeShipped = QFileInfo(FindDataFile(QStringLiteral("ReadMe.txt"))).isFile();
    const bool tuningShipped = QFileInfo(FindDataFile(QStringLiteral("tuning.txt"))).isFile();
    EXPECT_EQ(messages.texts.size(), readMeShipped ? 2 : 1);
    EXPECT_EQ(desktop.urls.size(), int(readMeShipped) + int(tuningShipped));
    for (const QUrl& url : desktop.urls)
        EXPECT_FALSE(url.toLocalFile().startsWith(QStringLiteral("/proc"))) << url.toString().toStdString();
}

// The shipped description is Shift_JIS with CR LF lines.
TEST(HelpDocuments, ShippedReadMeIsShiftJisWithCrLf) {
    QFile file(QStringLiteral(KANVOXER_SOURCE_DIR "/data/ReadMe.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QStringDecoder sjis("windows-31j");
    const QString text = sjis.decode(bytes);
    EXPECT_FALSE(sjis.hasError());
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    for (const char* topic : {"tuning.txt", "基準音", "オリジナル音源", "MIDI デバイス", "録音"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
}

}  // namespace

#include "moc_UrlRecorder.cpp"
