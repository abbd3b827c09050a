#include "app/CProfile.h"

#include <QUrl>

#include "tuning/BaseFrequency.h"

CProfile::CProfile() : m_settings(kOrganization, kApplication) {}

double CProfile::ReadBaseFrequency() {
    const QString stored =
        m_settings.value(kBaseFrequencyKey, QStringLiteral("440.0")).toString();
    return ParseProfileFrequency(stored);
}

void CProfile::WriteBaseFrequency(double frequency) {
    m_settings.setValue(kBaseFrequencyKey, FormatProfileFrequency(frequency));
    m_settings.sync();
}

QStringList CProfile::RecentFiles() {
    QStringList files;
    m_settings.beginGroup(kRecentSection);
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
        if (i <= files.size())
            m_settings.setValue(key, files[i - 1]);
        else
            m_settings.remove(key);
    }
    m_settings.endGroup();
    // Written at once, so that a second start sees the list as it is.
    m_settings.sync();
}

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
}  // namespace

int CProfile::ReadTuningMethod(const QString& device) {
    bool ok = false;
    const int method = m_settings.value(TuningKey(device)).toInt(&ok);
    return ok && method >= 0 && method <= 2 ? method : 0;
}

void CProfile::WriteTuningMethod(const QString& device, int method) {
    m_settings.setValue(TuningKey(device), method);
    m_settings.sync();
}
