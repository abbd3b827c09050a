// The about box with its link, and the two help documents, with the desktop's
// default handler replaced by a recorder of the addresses it is given.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>
#include <vector>

#include "app/CTranslations.h"
#include "app/DeviceOptions.h"
#include "app/UrlRecorder.h"
#include "app/ui/CAboutBox.h"
#include "app/ui/CLinkStatic.h"
#include "app/ui/HelpDocuments.h"
#include "common/MessageRecorder.h"
#include "common/ModalDriver.h"
#include "common/WidgetInput.h"
#include "tuning/DataFiles.h"
#include "tuning/ShiftJis.h"

namespace test_about_box {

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
    for (const QString& l : labels)
        EXPECT_FALSE(l.contains(QStringLiteral("1.63"))) << l.toStdString();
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
    EXPECT_EQ(messages.texts[0],
              QStringLiteral("音律定義ファイルを書き込める場所に写せませんでした。"));
    EXPECT_TRUE(messages.details[0].contains(QStringLiteral("/proc/kanvoxer-test")))
        << messages.details[0].toStdString();
    const bool readMeShipped = QFileInfo(FindDataFile(QStringLiteral("ReadMe.txt"))).isFile();
    const bool tuningShipped = QFileInfo(FindDataFile(QStringLiteral("tuning.txt"))).isFile();
    EXPECT_EQ(messages.texts.size(), readMeShipped ? 2 : 1);
    EXPECT_EQ(desktop.urls.size(), int(readMeShipped) + int(tuningShipped));
    for (const QUrl& url : desktop.urls)
        EXPECT_FALSE(url.toLocalFile().startsWith(QStringLiteral("/proc")))
            << url.toString().toStdString();
}

// The shipped descriptions are Shift_JIS with CR LF lines, like every data
// file of the program, and speak of what the program does now.
struct ShippedReadMeCase {
    const char* file;
    std::vector<const char*> topics;
};

void PrintTo(const ShippedReadMeCase& r, std::ostream* os) { *os << r.file; }

class ShippedReadMeTest : public ::testing::TestWithParam<ShippedReadMeCase> {};

TEST_P(ShippedReadMeTest, IsShiftJisWithCrLfAndCoversTheProgram) {
    QFile file(QStringLiteral(KANVOXER_SOURCE_DIR "/data/") + QLatin1String(GetParam().file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QStringDecoder sjis("windows-31j");
    const QString text = sjis.decode(bytes);
    EXPECT_FALSE(sjis.hasError());
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    for (const char* topic : GetParam().topics)
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
    // Every option of --help, and every variable.
    const QRegularExpression option(QStringLiteral("(--[a-z-]+|KANVOXER_[A-Z_]+)"));
    for (const QRegularExpressionMatch& m : option.globalMatch(DeviceOptionsHelp()))
        EXPECT_TRUE(text.contains(m.captured(1))) << m.captured(1).toStdString();
    // What it once said wrongly: the profile keeps more than two values.
    EXPECT_FALSE(text.contains(QStringLiteral("基準音と\r\n  最近使ったファイルのみ")));
}

const ShippedReadMeCase kShippedReadMes[] = {
    {"ReadMe.txt",
     {"tuning.txt", "基準音", "オリジナル音源", "MIDI デバイス", "録音", "音程メーター",
      "ウォームアップ", "Scala", "SMF", "MTS", "保存しない", "recovery.kvx", "ReadMe-en.txt",
      "カンヴォクサ.conf"}},
    {"ReadMe-en.txt",
     {"tuning.txt", "base frequency", "Built-in synthesizer", "MIDI Devices", "Recording",
      "pitch meter", "Warm-up", "Scala", "Standard MIDI File", "MTS", "Don't Save", "recovery.kvx",
      "ReadMe.txt", "カンヴォクサ.conf"}},
};

INSTANTIATE_TEST_SUITE_P(HelpDocuments, ShippedReadMeTest, ::testing::ValuesIn(kShippedReadMes),
                         [](const auto& info) {
                             return QString::fromLatin1(info.param.file)
                                 .remove(QRegularExpression(QStringLiteral("[^A-Za-z]")))
                                 .toStdString();
                         });

// "プログラムの説明" opens the description in the program's language, the
// Japanese one where no other is shipped.
TEST(HelpDocuments, TheReadMeInTheProgramsLanguage) {
    const QStringList shipped{QStringLiteral(KANVOXER_SOURCE_DIR "/data")};
    for (const UiLanguage language : {UiLanguage::Japanese, UiLanguage::English})
        EXPECT_EQ(QFileInfo(ShippedReadMe(language, shipped)).fileName(), ReadMeFileName(language));
    EXPECT_EQ(ReadMeFileName(UiLanguage::Japanese), QStringLiteral("ReadMe.txt"));
    EXPECT_EQ(ReadMeFileName(UiLanguage::English), QStringLiteral("ReadMe-en.txt"));

    QTemporaryDir onlyJapanese;
    ASSERT_TRUE(QFile::copy(QStringLiteral(KANVOXER_SOURCE_DIR "/data/ReadMe.txt"),
                            onlyJapanese.filePath(QStringLiteral("ReadMe.txt"))));
    EXPECT_EQ(ShippedReadMe(UiLanguage::English, {onlyJapanese.path()}),
              onlyJapanese.filePath(QStringLiteral("ReadMe.txt")));
}

// The command follows the translation in use.
TEST(HelpDocuments, TheCommandFollowsTheTranslation) {
    EXPECT_EQ(CTranslations::Current(), UiLanguage::Japanese);  // as this program runs
    {
        const CTranslations english(*QCoreApplication::instance(), UiLanguage::English);
        EXPECT_EQ(CTranslations::Current(), UiLanguage::English);
    }
    EXPECT_EQ(CTranslations::Current(), UiLanguage::Japanese);
}

}  // namespace

}  // namespace test_about_box

#include "moc_UrlRecorder.cpp"
