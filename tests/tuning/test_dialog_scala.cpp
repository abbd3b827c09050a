// The temperament dialog's Scala buttons on a created view: a scale imported
// into the definition file shows at once as the highlighted entry, a broken
// one is refused with its reason and leaves the file as it was, and the
// highlighted temperament goes out as a .scl and a .kbm that import again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "common/DialogViewFixture.h"
#include "common/MessageRecorder.h"
#include "common/ModalDriver.h"
#include "tuning/CTemperamentTable.h"
#include "tuning/ScalaExchange.h"
#include "tuning/ScalaTemperament.h"
#include "tuning/ShiftJis.h"
#include "tuning/ui/CTemperamentSelect.h"

namespace test_dialog_scala {

namespace {

const QString kScala = QStringLiteral(KANVOXER_TEST_DATA "/scala/");
const QString kTwoEntries = QStringLiteral(KANVOXER_TEST_DATA "/tuning/two_entries.txt");

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ScalaDialogTest : public DialogViewTest {
protected:
    void SetUp() override {
        DialogViewTest::SetUp();
        view->Perf().SetTemperamentSampleOptions({false, view->Perf().TemperamentSampleOptions().fromMemory});
        ASSERT_TRUE(dir.isValid());
        definitions = dir.filePath(QStringLiteral("tuning.txt"));
        ASSERT_TRUE(QFile::copy(kTwoEntries, definitions));
        QFile::setPermissions(definitions, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override {
        CTemperamentSelect::SetFileChooser(nullptr);
        DialogViewTest::TearDown();
    }
    // Opens the dialog, runs `before`, clicks `button` and answers its file
    // dialog with `files`, then runs `after` in the still open dialog.
    void Click(QPushButton* (CTemperamentSelect::*button)() const, const QStringList& files,
               std::function<void(CTemperamentSelect&)> after = {},
               std::function<void(CTemperamentSelect&)> before = {}) {
        CTemperamentSelect::SetFileChooser(
            [files, this](QWidget*, bool save, const QString& proposed) {
                lastSave = save;
                lastProposed = proposed;
                return files;
            });
        DriveNextDialog<CTemperamentSelect>([button, after, before](CTemperamentSelect& d) {
            if (before) before(d);
            (d.*button)()->click();
            if (after) after(d);
        });
        CTemperamentSelect::RunCommand(*view, definitions);
    }

    QTemporaryDir dir;
    QString definitions;
    bool lastSave = false;
    QString lastProposed;
};

TEST_F(ScalaDialogTest, ButtonsComeAfterThePartsControls) {
    DriveNextDialog<CTemperamentSelect>([](CTemperamentSelect& d) {
        EXPECT_EQ(d.ImportScalaButton()->text(), QStringLiteral("Scalaファイルを読み込む..."));
        EXPECT_EQ(d.ExportScalaButton()->text(), QStringLiteral("Scalaファイルに書き出す..."));
        EXPECT_TRUE(d.OkButton()->isDefault());
        EXPECT_FALSE(d.ImportScalaButton()->autoDefault());
        // Below everything the dialog had, in the tab chain after OK.
        EXPECT_GT(d.ImportScalaButton()->y(), d.OkButton()->geometry().bottom());
        const QList<QWidget*> chain = d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        EXPECT_GT(chain.indexOf(d.ImportScalaButton()), chain.indexOf(d.OkButton()));
    });
    CTemperamentSelect::RunCommand(*view, definitions);
}

// The scale with the mapping beside it (the same name): appended, listed,
// highlighted; its cents reach the built-in synthesizer at once, and the
// mapping's 415 Hz is pointed out.
TEST_F(ScalaDialogTest, ImportAppendsAndHighlightsTheNewEntry) {
    const QString scl = dir.filePath(QStringLiteral("meantone.scl"));
    ASSERT_TRUE(QFile::copy(kScala + QStringLiteral("meantone_quarter.scl"), scl));
    ASSERT_TRUE(QFile::copy(kScala + QStringLiteral("a415.kbm"),
                            dir.filePath(QStringLiteral("meantone.kbm"))));
    const QByteArray before = Bytes(definitions);
    MessageRecorder messages;
    int highlighted = -1;
    QString highlightedText, cellC;
    double soundingC = 0.0;
    Click(&CTemperamentSelect::ImportScalaButton, {scl}, [&](CTemperamentSelect& d) {
        highlighted = d.List()->currentRow();
        highlightedText = d.List()->currentItem() ? d.List()->currentItem()->text() : QString();
        cellC = d.Cell(0)->text();
        soundingC = view->Perf().m_dCents[0];
    });
    EXPECT_FALSE(lastSave);
    EXPECT_EQ(highlighted, 4);  // after 平均律 and the file's three
    EXPECT_EQ(highlightedText, QStringLiteral("Quarter-comma_meantone,_E-flat_to_G-sharp"));
    EXPECT_EQ(cellC, QStringLiteral("10"));
    EXPECT_NEAR(soundingC, 10.2647, 0.001);  // 900 - 889.7353
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0],
              QStringLiteral("「Quarter-comma_meantone,_E-flat_to_G-sharp」を音律に加えました。"));
    EXPECT_TRUE(messages.details[0].contains(QStringLiteral("415 Hz")));

    // The file's bytes as they were, Shift_JIS, with the definition after
    // them in Shift_JIS too.
    const QByteArray after = Bytes(definitions);
    EXPECT_TRUE(after.startsWith(before));
    EXPECT_TRUE(IsValidShiftJis(after));
    CTemperamentTable table;
    ASSERT_EQ(table.LoadTemperaments(definitions), 1);
    ASSERT_EQ(table.m_nTemperamentCount, 4);
    EXPECT_NEAR(table.Cents(4)[1], -13.686, 0.001);
    EXPECT_TRUE(DecodeShiftJis(after).contains(
        QStringLiteral("# Scala ファイル meantone.scl + meantone.kbm から読み込み")));
}

// The base frequency is pointed out only where a keyboard mapping puts A4
// elsewhere than the current base frequency: a scale alone sets none.
TEST_F(ScalaDialogTest, OnlyAMappingElsewhereTellsItsBaseFrequency) {
    const struct {
        const char* name;
        const char* kbmFrequency;  // A4 in the .kbm; null: the scale alone
        bool told;
    } rows[] = {{"scaleAlone", nullptr, false},
                {"mappingAt415", "415.0", true},
                {"mappingAtTheBaseFrequency", "442.5", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir files;
        ASSERT_TRUE(files.isValid());
        const QString scl = files.filePath(QStringLiteral("meantone.scl"));
        ASSERT_TRUE(QFile::copy(kScala + QStringLiteral("meantone_quarter.scl"), scl));
        if (row.kbmFrequency) {
            QFile kbm(files.filePath(QStringLiteral("meantone.kbm")));
            ASSERT_TRUE(kbm.open(QIODevice::WriteOnly));
            kbm.write(
                Bytes(kScala + QStringLiteral("a415.kbm")).replace("415.0", row.kbmFrequency));
        }
        view->Perf().m_dBaseFrequency = 442.5;
        MessageRecorder messages;
        Click(&CTemperamentSelect::ImportScalaButton, {scl});
        const bool told = !messages.details.isEmpty() &&
                          messages.details[0].contains(QStringLiteral("基準音(A4)"));
        EXPECT_EQ(told, row.told) << messages.details.join(QLatin1Char('\n')).toStdString();
        if (row.told) {
            EXPECT_TRUE(messages.details[0].contains(QStringLiteral("415 Hz")));
        }
    }
}

TEST_F(ScalaDialogTest, ARefusedFileLeavesTheDefinitionsAsTheyWere) {
    const QByteArray before = Bytes(definitions);
    MessageRecorder messages;
    int count = 0;
    Click(&CTemperamentSelect::ImportScalaButton, {kScala + QStringLiteral("bad/seven_notes.scl")},
          [&](CTemperamentSelect& d) { count = d.List()->count(); });
    EXPECT_EQ(count, 4);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QStringLiteral("Scala ファイルを読み込めませんでした。"));
    EXPECT_EQ(
        messages.details[0],
        QStringLiteral(
            "seven_notes.scl の 4 行目: 音の数が 7 です。読み込めるのは12音のスケールだけです。"));
    EXPECT_EQ(Bytes(definitions), before);
    // Picking a mapping alone asks for the scale.
    Click(&CTemperamentSelect::ImportScalaButton, {kScala + QStringLiteral("a415.kbm")});
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.texts[1],
              QStringLiteral("Scala のスケール・ファイル(.scl)を選んでください。"));
}

// Export of the highlighted entry, "ヴァロッティ" at 442 Hz: the pair reads
// back to the same temperament and base frequency.
TEST_F(ScalaDialogTest, ExportWritesAScaleAndAMappingThatImportAgain) {
    view->Perf().SetBaseFrequency(442.0);
    Click(&CTemperamentSelect::ExportScalaButton, {dir.filePath(QStringLiteral("out"))}, {},
          [](CTemperamentSelect& d) { d.List()->setCurrentRow(2); });
    EXPECT_TRUE(lastSave);
    EXPECT_EQ(lastProposed, QStringLiteral("ヴァロッティ.scl"));
    const QByteArray sclBytes = Bytes(dir.filePath(QStringLiteral("out.scl")));
    const QByteArray kbmBytes = Bytes(dir.filePath(QStringLiteral("out.kbm")));
    const auto back = ImportScala(sclBytes, QStringLiteral("out.scl"), &kbmBytes,
                                  QStringLiteral("out.kbm"), nullptr);
    ASSERT_TRUE(back);
    CTemperamentTable table;
    table.LoadTemperaments(definitions);
    for (size_t pc = 0; pc < 12; ++pc) EXPECT_NEAR(back->m_dCents[pc], table.Cents(2)[pc], 1e-6);
    EXPECT_NEAR(back->m_dBaseFrequency, 442.0, 1e-6);
    EXPECT_EQ(back->m_strName, table.DisplayName(2));
    // A name with a slash in it is no file name: "1/4comma" proposes
    // "1_4comma.scl"; cancelling writes nothing.
    QFile file(definitions);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\r\n1/4comma 10 -14\r\n");  // the fixture ends without a line end
    file.close();
    Click(&CTemperamentSelect::ExportScalaButton, {}, {},
          [](CTemperamentSelect& d) { d.List()->setCurrentRow(4); });
    EXPECT_EQ(lastProposed, QStringLiteral("1_4comma.scl"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("1_4comma.scl"))));
}

// The user's tuning.txt keeps its bytes and its encoding: the new lines go
// after them in UTF-8 or Shift_JIS, whichever the whole file is; a file that
// is neither is refused and left alone, naming the line to look at. (A
// Latin-1 byte in a UTF-8 file once made the whole file Shift_JIS, decoded
// and written back as mojibake.)
struct AppendCase {
    const char* name;
    QByteArray file;
    const char* description;  // of the scale imported
    bool imported;
    TextEncoding encoding;  // of the new lines
    const char* newName;    // the new entry's name
    int badLine;            // the line a refusal names
};
void PrintTo(const AppendCase& row, std::ostream* os) { *os << row.name; }

const QByteArray kPythagorean = "ピタゴラス音律 -5.87 7.82 -1.96\n";
const QByteArray kCp932Pythagorean = EncodeShiftJis(QString::fromUtf8(kPythagorean));
// "Werckmeister_é" saved by a Latin-1 editor: 0xE9 then a tab, which is
// neither UTF-8 nor Shift_JIS.
const QByteArray kLatin1Line = "Werckmeister_\xE9\t1 2\n";

const AppendCase kAppends[] = {
    {"utf8", "# mine\n" + kPythagorean, "meantone", true, TextEncoding::Utf8, "meantone", 0},
    {"empty", "", "meantone", true, TextEncoding::Utf8, "meantone", 0},
    {"shiftJis", "# mine\r\n" + kCp932Pythagorean, "meantone", true, TextEncoding::ShiftJis,
     "meantone", 0},
    {"shiftJisAndANameTheCodePageLacks", kCp932Pythagorean, "Pythagoréen", true,
     TextEncoding::ShiftJis, "Pythagor_en", 0},
    {"utf8AndALatin1Line", "# mine\n" + kPythagorean + kLatin1Line + "X 1\n", "meantone", false,
     TextEncoding::Utf8, "", 3},
    // Each line one or the other: the first that is not UTF-8.
    {"utf8ThenShiftJis", kPythagorean + "# 2\n" + kCp932Pythagorean, "meantone", false,
     TextEncoding::Utf8, "", 3},
};

class ScalaAppend : public testing::TestWithParam<AppendCase> {};

TEST_P(ScalaAppend, KeepsTheFileAndItsEncoding) {
    const AppendCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString scl = dir.filePath(QStringLiteral("scale.scl"));
    QByteArray scale = Bytes(kScala + QStringLiteral("meantone_quarter.scl"));
    scale.replace("Quarter-comma meantone, E-flat to G-sharp", c.description);
    {
        QFile f(scl);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(scale);
    }
    const QString user = dir.filePath(QStringLiteral("tuning.txt"));
    {
        QFile f(user);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.file);
    }
    const ScalaImportResult r = ImportScalaFiles(scl, QString(), user, QString(), {});
    const QByteArray after = Bytes(user);
    if (!c.imported) {
        EXPECT_FALSE(r.m_bImported);
        EXPECT_EQ(r.m_strError,
                  QStringLiteral("%1 は全体が UTF-8 でも Shift_JIS でもないため、音律を書き足せませ"
                                 "ん(%2 行目)。ファイル全体をどちらかの文字コードで保存し直して"
                                 "ください。")
                      .arg(QDir::toNativeSeparators(user))
                      .arg(c.badLine));
        EXPECT_EQ(after, c.file);
        return;
    }
    ASSERT_TRUE(r.m_bImported) << r.m_strError.toStdString();
    EXPECT_EQ(r.m_temperament.m_strName, QString::fromUtf8(c.newName));
    ASSERT_TRUE(after.startsWith(c.file));
    const QByteArray added = after.mid(c.file.size());
    const QString lineEnd = c.file.contains("\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const QString expected = (c.file.isEmpty() ? QString() : lineEnd) +
                             QStringLiteral("# Scala ファイル scale.scl から読み込み") + lineEnd +
                             QString::fromUtf8(TemperamentDefinitionLine(
                                 r.m_temperament.m_strName, r.m_temperament.m_dCents)) +
                             lineEnd;
    if (c.encoding == TextEncoding::Utf8) {
        EXPECT_TRUE(IsValidUtf8(after));
        EXPECT_EQ(QString::fromUtf8(added), expected);
    } else {
        EXPECT_FALSE(IsValidUtf8(after));
        EXPECT_TRUE(IsValidShiftJis(after));
        EXPECT_EQ(DecodeShiftJis(added), expected);
    }
    // Read back as the dialog reads it: the old entries as they were, the
    // new one last.
    CTemperamentTable table;
    ASSERT_EQ(table.LoadTemperaments(user), 1);
    if (c.file.contains(kPythagorean) || c.file.contains(kCp932Pythagorean)) {
        EXPECT_EQ(table.DisplayName(1), QStringLiteral("ピタゴラス音律"));
    }
    EXPECT_EQ(table.DisplayName(table.EntryCount() - 1), QString::fromUtf8(c.newName));
}

INSTANTIATE_TEST_SUITE_P(ScalaExchange, ScalaAppend, testing::ValuesIn(kAppends),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the import writes in the program: the user's own copy, started from
// the shipped file, and a mapping found beside the scale in any case.
TEST(ScalaExchange, UserCopyStartsFromTheShippedFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString user = dir.filePath(QStringLiteral("data/tuning.txt"));
    const ScalaImportResult r =
        ImportScalaFiles(kScala + QStringLiteral("meantone_quarter.scl"), QString(), user,
                         QStringLiteral(KANVOXER_SOURCE_DIR "/data/tuning.txt"), {});
    ASSERT_TRUE(r.m_bImported) << r.m_strError.toStdString();
    CTemperamentTable shipped, copy;
    shipped.LoadTemperaments(QStringLiteral(KANVOXER_SOURCE_DIR "/data/tuning.txt"));
    copy.LoadTemperaments(user);
    EXPECT_EQ(copy.m_nTemperamentCount, shipped.m_nTemperamentCount + 1);

    const QString upper = dir.filePath(QStringLiteral("Scale.KBM"));
    QFile(upper).open(QIODevice::WriteOnly);
    EXPECT_EQ(KeyboardMappingFor(dir.filePath(QStringLiteral("Scale.scl"))), upper);
    EXPECT_EQ(KeyboardMappingFor(dir.filePath(QStringLiteral("Other.scl"))), QString());
    EXPECT_EQ(
        KeyboardMappingFor(dir.filePath(QStringLiteral("Scale.scl")), {QStringLiteral("/x/a.kbm")}),
        QStringLiteral("/x/a.kbm"));
}

}  // namespace

}  // namespace test_dialog_scala
