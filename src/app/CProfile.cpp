/*
 * CProfile keeps the program's persistent settings in a QSettings store opened with organization
 * and application names: base frequency, language, the recent-file list, a tuning method per
 * device, last dialog folders and pitch-meter settings. Some readers fall back to a default or a
 * bounded value when a key is missing or does not parse. Grouped values sit between beginGroup and
 * endGroup, so each reader and writer closes its group before returning; otherwise later keys
 * would land inside it.
 */
#include "app/CProfile.h"

#include <QUrl>

#include "tuning/BaseFrequency.h"

CProfile::CProfile() : m_settings(kOrganization, kApplication) {}

double CProfile::ReadBaseFrequency() {
    // Kept as text with a default of "440.0" when the key is absent, then parsed by
    // ParseProfileFrequency.
    const QString stored =
        m_settings.value(kBaseFrequencyKey, QStringLiteral("440.0")).toString();
    return ParseProfileFrequency(stored);
}

void CProfile::WriteBaseFrequency(double frequency) {
    m_settings.setValue(kBaseFrequencyKey, FormatProfileFrequency(frequency));
    m_settings.sync();
}

QString CProfile::ReadLanguage() { return m_settings.value(kLanguageKey).toString().trimmed(); }

QStringList CProfile::RecentFiles() {
    QStringList files;
    m_settings.beginGroup(kRecentSection);
    // Keys run File1 to File<kRecentFiles>; empty entries are skipped, so a gap never yields an
    // empty path.
    for (int i = 1; i <= kRecentFiles; ++i) {
        const QString file = m_settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!file.isEmpty()) files.append(file);
    }
    m_settings.endGroup();
    return files;
}

void CProfile::WriteRecentFiles(const QStringList& files) {
    m_settings.beginGroup(kRecentSection);
    for (int i = 1; i <= kRecentFiles; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        // Keys past the list's length are removed, so a shorter list leaves no stale entries from
        // an earlier, longer one.
        if (i <= files.size())
            m_settings.setValue(key, files[i - 1]);
        else
            m_settings.remove(key);
    }
    m_settings.endGroup();
    // Written at once, so that a second start sees the list as it is.
    m_settings.sync();
}

// With a limit of 4, [a,b,c,d] plus c gives [c,a,b,d], and [a,b,c,d] plus e gives [e,a,b,c].
QStringList CProfile::WithRecentFile(QStringList files, const QString& path) {
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentFiles) files.removeLast();
    return files;
}

namespace {
// A device name as one key: '/' would open a group, and some characters do
// not survive the file's syntax.
QString TuningKey(const QString& device) {
    return CProfile::kTuningSection + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(device));
}

const QString kPitchMeterSection = QStringLiteral("PitchMeter");
}  // namespace

int CProfile::ReadTuningMethod(const QString& device) {
    bool ok = false;
    const int method = m_settings.value(TuningKey(device)).toInt(&ok);
    // Any value that is not an integer from 0 to 2 reads as 0, so a stored "3" or "x" gives 0.
    return ok && method >= 0 && method <= 2 ? method : 0;
}

void CProfile::WriteTuningMethod(const QString& device, int method) {
    m_settings.setValue(TuningKey(device), method);
}

QString CProfile::ReadLastFolder(const QString& kind) {
    return m_settings.value(kFileDialogSection + QLatin1Char('/') + kind).toString();
}

void CProfile::WriteLastFolder(const QString& kind, const QString& folder) {
    m_settings.setValue(kFileDialogSection + QLatin1Char('/') + kind, folder);
    m_settings.sync();
}

PitchMeterSettings CProfile::ReadPitchMeterSettings() {
    PitchMeterSettings s;
    m_settings.beginGroup(kPitchMeterSection);
    s.inputApi = m_settings.value(QStringLiteral("InputApi")).toString();
    s.inputDevice = m_settings.value(QStringLiteral("InputDevice")).toString();
    // A number replaces the default in s only when it parses, and Bounded() then applies to the
    // result, as it does in the writer before saving.
    bool ok = false;
    const double green = m_settings.value(QStringLiteral("GreenCents")).toDouble(&ok);
    if (ok) s.greenCents = green;
    const double amber = m_settings.value(QStringLiteral("AmberCents")).toDouble(&ok);
    if (ok) s.amberCents = amber;
    const int hold = m_settings.value(QStringLiteral("HoldMs")).toInt(&ok);
    if (ok) s.holdMs = hold;
    m_settings.endGroup();
    return s.Bounded();
}

void CProfile::WritePitchMeterSettings(const PitchMeterSettings& settings) {
    const PitchMeterSettings s = settings.Bounded();
    m_settings.beginGroup(kPitchMeterSection);
    m_settings.setValue(QStringLiteral("InputApi"), s.inputApi);
    m_settings.setValue(QStringLiteral("InputDevice"), s.inputDevice);
    // Written as text with a point, whatever the locale.
    m_settings.setValue(QStringLiteral("GreenCents"), QString::number(s.greenCents));
    m_settings.setValue(QStringLiteral("AmberCents"), QString::number(s.amberCents));
    m_settings.setValue(QStringLiteral("HoldMs"), s.holdMs);
    m_settings.endGroup();
    m_settings.sync();
}
