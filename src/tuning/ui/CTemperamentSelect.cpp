#include "tuning/ui/CTemperamentSelect.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cmath>

#include "base/MessageBox.h"
#include "base/ui/DialogLayout.h"
#include "base/ui/FileDialogs.h"
#include "memory/CPhrase.h"
#include "midi/NoteEvent.h"
#include "tuning/DataFiles.h"
#include "tuning/NumberText.h"
#include "tuning/ScalaExchange.h"
#include "performance/Performance.h"
#include "keyboard/ui/KeyboardView.h"

namespace {

// The cells form a one-octave keyboard, C..B: the naturals on the lower row
// (y 105, 15 units high), the sharps on the upper row (y 85, 16 units high),
// each 14 units wide; x in dialog units.
struct CellPlace {
    int x;
    bool sharp;
};
constexpr std::array<CellPlace, 12> kCellPlaces{{{75, false},
                                                 {85, true},
                                                 {90, false},
                                                 {100, true},
                                                 {105, false},
                                                 {120, false},
                                                 {130, true},
                                                 {135, false},
                                                 {145, true},
                                                 {150, false},
                                                 {160, true},
                                                 {165, false}}};

// The sample starts from C4, as the sample phrase is written from C.
constexpr int8_t kSampleStartNote = 60;

}  // namespace

CTemperamentSelect::CTemperamentSelect(Performance& view, QWidget* parent,
                                       const QString& definitionFile)
    : QDialog(parent), m_pView(&view) {
    setWindowTitle(tr("音律の選択"));
    setFont(DialogFont());
    // 36 units taller than the Part's 143 for the two Scala buttons.
    setFixedSize(DialogSize(187, 179));

    m_nSampleProgram = uint8_t(view.Program() & 0x7F);
    m_bSample = view.TemperamentSampleOptions().play ? 1 : 0;
    m_bFromMemory = view.TemperamentSampleOptions().fromMemory ? 1 : 0;

    // Created in the order of the tab chain: list, the two boxes, the cells,
    // the unit label, OK.
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("1026"));
    m_list->setGeometry(DialogRect(7, 10, 173, 71));
    m_list->setSortingEnabled(false);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // No label stands beside the list: its name for screen readers.
    m_list->setAccessibleName(tr("音律の一覧"));

    m_checkSample = new QCheckBox(tr("サンプル音の再生"), this);
    m_checkSample->setObjectName(QStringLiteral("1043"));
    m_checkSample->setGeometry(DialogRect(5, 85, 65, 15));

    m_checkFromMemory = new QCheckBox(tr("選択したメモリ"), this);
    m_checkFromMemory->setObjectName(QStringLiteral("1051"));
    m_checkFromMemory->setGeometry(DialogRect(14, 100, 55, 11));
    m_checkFromMemory->setChecked(m_bFromMemory != 0);

    for (int pc = 0; pc < 12; ++pc) {
        const CellPlace& place = kCellPlaces[size_t(pc)];
        auto* cell = new QLabel(this);
        cell->setObjectName(QString::number(1030 + pc));
        cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // One pixel between the text and the border: "-64" needs the room.
        cell->setIndent(1);
        cell->setGeometry(place.sharp ? DialogRect(place.x, 85, 14, 16)
                                      : DialogRect(place.x, 105, 14, 15));
        // Black and white keys, so that the row of cells reads as an octave.
        cell->setStyleSheet(place.sharp
                                ? QStringLiteral("QLabel { background: #303030; color: white; "
                                                 "border: 1px solid black; }")
                                : QStringLiteral("QLabel { background: white; color: black; "
                                                 "border: 1px solid black; }"));
        // A tuning byte shows as -64..63: the widest text is "-64".
        FitCellFont(cell, QStringLiteral("-64"));
        m_cells[size_t(pc)] = cell;
    }
    // The sharps overlap the naturals' upper edge; they stay on top.
    for (int pc : {1, 3, 6, 8, 10}) m_cells[size_t(pc)]->raise();

    auto* unit = new QLabel(tr("単位:cent"), this);
    unit->setGeometry(DialogRect(76, 124, 28, 12));

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("1"));
    m_okButton->setGeometry(DialogRect(130, 122, 50, 14));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &CTemperamentSelect::accept);

    m_importButton = new QPushButton(tr("Scalaファイルを読み込む..."), this);
    m_importButton->setObjectName(QStringLiteral("importScala"));
    m_importButton->setGeometry(DialogRect(7, 143, 173, 14));
    m_importButton->setAutoDefault(false);
    connect(m_importButton, &QPushButton::clicked, this, &CTemperamentSelect::OnImportScala);
    m_exportButton = new QPushButton(tr("Scalaファイルに書き出す..."), this);
    m_exportButton->setObjectName(QStringLiteral("exportScala"));
    m_exportButton->setGeometry(DialogRect(7, 159, 173, 14));
    m_exportButton->setAutoDefault(false);
    connect(m_exportButton, &QPushButton::clicked, this, &CTemperamentSelect::OnExportScala);
    FitDialogTexts(this);

    // --- initialisation ---
    m_strDefinitionFile = definitionFile;
    if (definitionFile.isEmpty())
        m_table.LoadTemperaments();
    else
        m_table.LoadTemperaments(definitionFile);
    FillList();

    const int current = m_table.FindEntry(view.TemperamentName());
    view.PreviewTemperament(current, view.Cents());
    {
        const QSignalBlocker block(m_list);
        m_list->setCurrentRow(current);
    }

    m_checkSample->setChecked(m_bSample == 1);
    m_bSample = m_checkSample->isChecked() ? 1 : 0;
    m_checkFromMemory->setEnabled(m_bSample == 1);

    connect(m_list, &QListWidget::currentRowChanged, this, &CTemperamentSelect::OnSelectionChange);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CTemperamentSelect::accept);
    connect(m_checkSample, &QCheckBox::clicked, this, &CTemperamentSelect::OnSampleClicked);
    connect(m_checkFromMemory, &QCheckBox::clicked, this,
            &CTemperamentSelect::OnFromMemoryClicked);

    // Shows the opening entry's cells and, with 1043 checked, plays its
    // sample as the dialog opens.
    OnSelectionChange();
    m_list->setFocus();
}

void CTemperamentSelect::FillList() {
    const QSignalBlocker block(m_list);
    m_list->clear();
    // Without the file the table holds only the built-in entry.
    for (int i = 0; i < m_table.EntryCount(); ++i) m_list->addItem(m_table.DisplayName(i));
}

void CTemperamentSelect::OnSelectionChange() {
    const int i = m_list->currentRow();
    if (i < 0 || i >= m_table.EntryCount()) return;
    // The built-in synthesizer uses them from its next block on.
    m_pView->PreviewTemperament(i, m_table.Cents(i));
    m_bSample = m_checkSample->isChecked() ? 1 : 0;

    const TuningBytes& bytes = m_table.Bytes(i);
    m_sampleSysEx = BuildTuningMessage(bytes.data());
    // The byte the device receives, so a deviation beyond -64..+63 cents
    // shows as the end it was held to (70 cents shows 63) and 12.5 as 13.
    for (int pc = 0; pc < 12; ++pc)
        m_cells[size_t(pc)]->setText(QString::number(int(bytes[size_t(pc)]) - 64));

    if (m_bSample == 1) PlaySample(i);
}

void CTemperamentSelect::PlaySample(int index) {
    const CPhrase* source = m_bFromMemory == 1 ? &m_pView->SelectedPhrase()
                                               : &m_pView->TemperamentSamplePhrase();
    // The playback runs on its own copy, which carries the tuning messages
    // for as long as it plays, whatever this dialog does meanwhile.
    CPhrase sample = *source;
    sample.m_nStartNote = kSampleStartNote;
    sample.m_dwProgramChange = NoteEvent::ProgramChange(m_nSampleProgram);
    sample.m_nTemperament = 1;  // above 0: the tuning message goes first
    // All twelve rotations: the playback sends slot (60 - first pitch class)
    // mod 12, which is the unrotated message for the built-in scale (first
    // pitch class 0) and the turned one for a memory recorded from, say, D
    // (slot 10), so its first note keeps the deviation of C.
    const TuningMessageSet set = BuildTuningMessages(m_table.Bytes(index).data());
    sample.m_tuningSysEx.assign(set.begin(), set.end());
    sample.m_nSysExLength = kTuningMessageLength;
    sample.m_dTuningCents = m_table.Cents(index);
    m_pView->StartPhraseRun(sample);
}

void CTemperamentSelect::OnSampleClicked() {
    m_bSample = m_checkSample->isChecked() ? 1 : 0;
    m_checkFromMemory->setEnabled(m_bSample == 1);
}

void CTemperamentSelect::OnFromMemoryClicked() {
    m_bFromMemory = m_checkFromMemory->isChecked() ? 1 : 0;
}

namespace {
CTemperamentSelect::FileChooser& Chooser() {
    static CTemperamentSelect::FileChooser chooser;
    return chooser;
}

QStringList ChooseScalaFiles(QWidget* parent, bool save, const QString& proposed) {
    if (Chooser()) return Chooser()(parent, save, proposed);
    const QString scl = QCoreApplication::translate("CTemperamentSelect", "Scala スケール (*.scl)");
    FileRequest request;
    request.kind = FileKind::Scala;
    if (save) {
        request.mode = FileRequest::Mode::Save;
        request.title =
            QCoreApplication::translate("CTemperamentSelect", "Scalaファイルに書き出す");
        request.filters = QStringList{scl};
        const QString path = ChooseFile(parent, request, proposed);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    // The mapping is optional: one lying beside the scale is found by itself,
    // another can be picked together with the scale.
    request.mode = FileRequest::Mode::OpenMany;
    request.title = QCoreApplication::translate("CTemperamentSelect", "Scalaファイルを読み込む");
    request.filters = QStringList{
        scl, QCoreApplication::translate("CTemperamentSelect",
                                         "Scala スケールとキーボード・マッピング (*.scl *.kbm)")};
    return ChooseFiles(parent, request);
}

bool HasSuffix(const QString& path, const char* suffix) {
    return QFileInfo(path).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

// A temperament's name as a file name: "1/4コンマ中全音律" -> "1_4コンマ中全音律".
QString FileNameOf(const QString& name) {
    QString file = name;
    for (QChar& c : file)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return file;
}
}  // namespace

void CTemperamentSelect::SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }

void CTemperamentSelect::OnImportScala() {
    const QStringList files = ChooseScalaFiles(this, false, QString());
    if (files.isEmpty()) return;
    QString scl;
    for (const QString& f : files)
        if (HasSuffix(f, "scl")) scl = f;
    if (scl.isEmpty()) {
        ShowMessage(tr("Scala のスケール・ファイル(.scl)を選んでください。"),
                    MessageIcon::Exclamation);
        return;
    }
    QStringList names;
    for (int i = 0; i < m_table.EntryCount(); ++i) names << m_table.DisplayName(i);
    // The user's own tuning.txt, made from the shipped one when missing.
    QString error;
    const QString target =
        m_strDefinitionFile.isEmpty() ? UserTuningFile(&error) : m_strDefinitionFile;
    if (target.isEmpty()) {
        const QString copy = UserTuningFilePath();
        ShowMessage(
            tr("Scala ファイルを読み込めませんでした。"), MessageIcon::Exclamation,
            copy.isEmpty() ? error : QDir::toNativeSeparators(copy) + QLatin1Char('\n') + error);
        return;
    }
    const ScalaImportResult result =
        ImportScalaFiles(scl, KeyboardMappingFor(scl, files), target, QString(), names);
    if (!result.m_bImported) {
        ShowMessage(tr("Scala ファイルを読み込めませんでした。"), MessageIcon::Exclamation,
                    result.m_strError);
        return;
    }
    // The list as the file now stands, the new entry highlighted: its cells
    // show, the built-in synthesizer plays it, and the sample sounds.
    m_table.LoadTemperaments(result.m_strDefinitionFile);
    FillList();
    const ScalaTemperament& t = result.m_temperament;
    m_list->setCurrentRow(m_table.FindEntry(t.m_strName));
    QStringList notes = t.m_warnings;
    if (t.m_bMapped && std::abs(t.m_dBaseFrequency - m_pView->BaseFrequency()) > 0.005)
        notes << tr("このファイルは基準音(A4)を %1 Hz としています。基準音の設定で変えられます。")
                     .arg(FormatGeneral(t.m_dBaseFrequency, 7));
    if (!notes.isEmpty())
        ShowMessage(tr("「%1」を音律に加えました。").arg(t.m_strName), MessageIcon::Information,
                    notes.join(QLatin1Char('\n')));
}

void CTemperamentSelect::OnExportScala() {
    const int i = m_list->currentRow();
    if (i < 0 || i >= m_table.EntryCount()) return;
    const QString name = m_table.DisplayName(i);
    QString path = ChooseScalaFiles(this, true, FileNameOf(name) + QStringLiteral(".scl")).value(0);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".scl");
    QString error;
    if (!ExportScalaFiles(path, name, m_table.Cents(i), m_pView->BaseFrequency(), &error))
        ShowMessage(tr("Scala ファイルを書き出せませんでした。"), MessageIcon::Exclamation, error);
}

void CTemperamentSelect::accept() {
    m_bSample = m_checkSample->isChecked() ? 1 : 0;
    const int i = m_list->currentRow();
    if (i >= 0 && i < m_table.EntryCount()) {
        m_pView->SetTemperament(i, m_table.DisplayName(i),
                                BuildTuningMessages(m_table.Bytes(i).data()));
    }
    m_bFromMemory = m_checkFromMemory->isChecked() ? 1 : 0;
    QDialog::accept();
}

void CTemperamentSelect::RunCommand(KeyboardView& view, const QString& definitionFile) {
    Performance& performance = view.Perf();
    const int previousIndex = performance.TemperamentIndex();
    const std::array<double, 12> previousCents = performance.Cents();

    int result = QDialog::Rejected;
    int bSample = performance.TemperamentSampleOptions().play ? 1 : 0;
    int bFromMemory = performance.TemperamentSampleOptions().fromMemory ? 1 : 0;
    {
        CTemperamentSelect dlg(performance, &view, definitionFile);
        result = dlg.exec();
        bSample = dlg.m_bSample;
        bFromMemory = dlg.m_bFromMemory;
    }

    if (result == QDialog::Accepted) {
        // Also on the built-in source, so that a MIDI Out device chosen later
        // already has the temperament. A failure is reported by the port.
        performance.ConfirmTemperament();
    } else {
        performance.PreviewTemperament(previousIndex, previousCents);
    }
    performance.SetTuningShift(0);
    performance.SetTemperamentSampleOptions({bSample != 0, bFromMemory != 0});
    view.DrawView();
}
