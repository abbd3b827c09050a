#pragma once
// The temperament dialog (command 32808, Ctrl+T): the built-in "平均律" and
// the definitions of tuning.txt in one list, the highlighted entry's
// deviations on a one-octave keyboard of cells, a sample at every highlight,
// and on OK the temperament installed in the view and sent to MIDI Out.
//
// At once, before any confirmation: the view's m_nTemperament and m_dCents
// (the built-in synthesizer plays the highlighted entry) and the samples.
// On OK only: m_strTemperament and m_tuningSysEx. Closing without OK puts
// the index and cents of the opening back, so that what sounds matches the
// name on the status line.
//
// Under the Part's controls, two buttons exchange temperaments as Scala
// files: "Scalaファイルを読み込む..." appends a 12-note scale (with its .kbm
// when one lies beside it or is picked with it) to the user's own tuning.txt
// and highlights the new entry; "Scalaファイルに書き出す..." writes the
// highlighted temperament as a .scl and a .kbm that puts A4 at the current
// base frequency.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "tuning/CTemperamentTable.h"
#include "tuning/ScaleTuning.h"

class Performance;
class KeyboardView;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class CTemperamentSelect : public QDialog {
    Q_OBJECT
public:
    // Reads `definitionFile` (tuning.txt where FindDataFile finds it when
    // empty) and fills the list; the sample of the opening highlight plays
    // here when box 1043 is checked.
    CTemperamentSelect(Performance& view, QWidget* parent = nullptr,
                       const QString& definitionFile = QString());

    // Command 32808 on the view: runs the dialog; after OK sends slot 0 of
    // m_tuningSysEx (22 bytes) to MIDI Out, whatever the sound source; then,
    // confirmed or not, the tuning shift goes back to 0, the status area is
    // redrawn and the two check boxes' states stay in the view.
    static void RunCommand(KeyboardView& view, const QString& definitionFile = QString());

    // OK, Enter, or a double-click on an entry.
    void accept() override;

    // --- for the command and for tests ---
    QListWidget* List() const { return m_list; }
    QCheckBox* SampleBox() const { return m_checkSample; }
    QCheckBox* FromMemoryBox() const { return m_checkFromMemory; }
    QLabel* Cell(int pitchClass) const { return m_cells[size_t(pitchClass)]; }
    QPushButton* OkButton() const { return m_okButton; }
    QPushButton* ImportScalaButton() const { return m_importButton; }
    QPushButton* ExportScalaButton() const { return m_exportButton; }

    // Asks for the files to read (save = false: any number, .scl and .kbm)
    // or the .scl to write (save = true, `proposed` as the name); empty when
    // cancelled. Tests replace it; null restores the file dialog.
    using FileChooser =
        std::function<QStringList(QWidget* parent, bool save, const QString& proposed)>;
    static void SetFileChooser(FileChooser chooser);

    int m_bSample = 1;      // box 1043 "サンプル音の再生"
    int m_bFromMemory = 1;  // box 1051 "選択したメモリ"
    uint8_t m_nSampleProgram = 0;
    // The highlighted entry's unrotated message, 22 bytes.
    TuningMessage m_sampleSysEx{};

private:
    void OnSelectionChange();
    void OnSampleClicked();
    void OnFromMemoryClicked();
    void PlaySample(int index);
    void OnImportScala();
    void OnExportScala();
    void FillList();

    Performance* m_pView;
    CTemperamentTable m_table;  // read afresh at every opening

    QListWidget* m_list = nullptr;           // 1026
    QCheckBox* m_checkSample = nullptr;      // 1043
    QCheckBox* m_checkFromMemory = nullptr;  // 1051
    std::array<QLabel*, 12> m_cells{};       // 1030..1041, C..B
    QPushButton* m_okButton = nullptr;       // 1 (OK)
    QPushButton* m_importButton = nullptr;   // "Scalaファイルを読み込む..."
    QPushButton* m_exportButton = nullptr;   // "Scalaファイルに書き出す..."
    // The file the caller had the list read from (tests); empty: the
    // program's own (TuningFileToRead), and an import goes to the user's copy.
    QString m_strDefinitionFile;
};
