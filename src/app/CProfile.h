#pragma once
// The user's profile: QSettings("Hollinwerk", "カンヴォクサ"), on Linux the
// file ~/.config/Hollinwerk/カンヴォクサ.conf. It holds:
//
//   [BaseFrequency]
//   Default=442.500000          the pitch of A4 in Hz, written "%f"
//   [Recent%20File%20List]
//   File1=/home/me/scales.kvx   the last four documents, newest first
//   File2=...
//   [MidiOutTuning]
//   SC-8850%20PART%20A=1        the tuning method chosen for a MIDI Out
//                               device, by its name (percent-encoded): 0 GS
//                               scale tuning, 1 MTS octave tuning, 2 MTS
//                               single-note tuning
//   [Settings]
//   Language=en                 the language of the texts: ja, en, or empty
//                               to follow the desktop (app/Language.h)
//   [PitchMeter]                the pitch meter's input and display
//   InputApi=jack               (pitch/PitchMeterSettings.h)
//   ...
//   [FileDialogs]               where each kind of file dialog starts
//   Document=/home/me/scales    (base/ui/FileDialogs.h)
//   Smf=/home/me/midi
//   [Recovery]                  the document a recovery copy was made of
//   Document=/home/me/a.kvx     (app/CRecoveryCopy.h)
//
// The base frequency is the section's one unnamed value; QSettings has no
// unnamed keys, so it is stored under the key "Default". Everything else (the
// devices, the temperament, the instrument) starts afresh at every run.
#include <QSettings>
#include <QString>
#include <QStringList>

#include "pitch/PitchMeterSettings.h"

class CProfile {
public:
    CProfile();

    static constexpr int kRecentFiles = 4;
    static inline const QString kOrganization = QStringLiteral("Hollinwerk");
    static inline const QString kApplication = QStringLiteral("カンヴォクサ");
    static inline const QString kBaseFrequencyKey = QStringLiteral("BaseFrequency/Default");
    static inline const QString kRecentSection = QStringLiteral("Recent File List");

    // 440.0 when the value is missing, empty, 0 or not a number; any other
    // value as it stands, also outside 300..600 (1000 gives 1000).
    double ReadBaseFrequency();
    // Locale-independent "%f": 442.5 is written "442.500000".
    void WriteBaseFrequency(double frequency);

    // Newest first, at most four, no empty entries.
    QStringList RecentFiles();
    void WriteRecentFiles(const QStringList& files);

    // The tuning method of the MIDI Out device named `device`, 0..2; 0 (GS
    // scale tuning) for a device never set and for a value that is none.
    static inline const QString kTuningSection = QStringLiteral("MidiOutTuning");
    int ReadTuningMethod(const QString& device);
    void WriteTuningMethod(const QString& device, int method);

    // The list after opening or saving `path`: `path` moves to the front
    // (once), the oldest entry drops off beyond four.
    static QStringList WithRecentFile(QStringList files, const QString& path);

    // As stored, trimmed; empty when missing. Only read: the user sets it.
    static inline const QString kLanguageKey = QStringLiteral("Settings/Language");
    QString ReadLanguage();

    // The folder a file dialog of the kind named `kind` ("Document", "Smf",
    // ...) last took a file from; empty when none was kept.
    static inline const QString kFileDialogSection = QStringLiteral("FileDialogs");
    QString ReadLastFolder(const QString& kind);
    void WriteLastFolder(const QString& kind, const QString& folder);

    // Missing or unreadable values give their defaults; all within bounds.
    PitchMeterSettings ReadPitchMeterSettings();
    void WritePitchMeterSettings(const PitchMeterSettings& settings);

private:
    QSettings m_settings;
};
