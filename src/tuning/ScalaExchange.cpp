#include "tuning/ScalaExchange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/WholeFile.h"
#include "tuning/CTemperamentTable.h"
#include "tuning/ShiftJis.h"

namespace {

// Replaces `path` with `bytes` only once they are all on disk.
bool WriteWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QString reason;
    if (SaveWholeFile(path, bytes, &reason)) return true;
    if (error)
        *error = QCoreApplication::translate("Scala", "%1 に書き込めません: %2")
                     .arg(QDir::toNativeSeparators(path), reason);
    return false;
}

// The bytes of an existing definition file, at most as much as the
// temperament table reads.
bool ReadDefinitions(const QString& path, QByteArray* bytes, QString* error) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QCoreApplication::translate("Scala", "%1 を読めません: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    *bytes = file.read(CTemperamentTable::kMaxFileBytes + 1);
    if (bytes->size() > CTemperamentTable::kMaxFileBytes) {
        if (error)
            *error = QCoreApplication::translate("Scala", "%1 が大きすぎます。")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

}  // namespace

QString KeyboardMappingFor(const QString& sclPath, const QStringList& chosen) {
    for (const QString& path : chosen)
        if (QFileInfo(path).suffix().compare(QLatin1String("kbm"), Qt::CaseInsensitive) == 0)
            return path;
    const QFileInfo scl(sclPath);
    const QStringList files = scl.dir().entryList(QDir::Files);
    for (const QString& name : files) {
        const QFileInfo f(scl.dir().filePath(name));
        if (f.completeBaseName() == scl.completeBaseName() &&
            f.suffix().compare(QLatin1String("kbm"), Qt::CaseInsensitive) == 0)
            return f.filePath();
    }
    return QString();
}

ScalaImportResult ImportScalaFiles(const QString& sclPath, const QString& kbmPath,
                                   const QString& definitionFile, const QString& shippedFile,
                                   const QStringList& entries) {
    ScalaImportResult result;
    ScalaError error;
    QByteArray scl, kbm;
    if (!ReadScalaFileBytes(sclPath, &scl, &error) ||
        (!kbmPath.isEmpty() && !ReadScalaFileBytes(kbmPath, &kbm, &error))) {
        result.m_strError = error.Message();
        return result;
    }
    const QString sclName = QFileInfo(sclPath).fileName();
    const QString kbmName = QFileInfo(kbmPath).fileName();
    std::optional<ScalaTemperament> t =
        ImportScala(scl, sclName, kbmPath.isEmpty() ? nullptr : &kbm, kbmName, &error);
    if (!t) {
        result.m_strError = error.Message();
        return result;
    }
    if (definitionFile.isEmpty()) {
        result.m_strError =
            QCoreApplication::translate("Scala", "音律定義ファイルを置くフォルダがありません。");
        return result;
    }
    // The user's file keeps its bytes and its encoding; the new lines follow
    // in that encoding. A new file starts as the shipped one's text, in
    // UTF-8 as the user's copies are (DataFiles.h).
    QByteArray file;
    TextEncoding encoding = TextEncoding::Utf8;
    if (QFileInfo::exists(definitionFile)) {
        if (!ReadDefinitions(definitionFile, &file, &result.m_strError)) return result;
        int badLine = 0;
        const std::optional<TextEncoding> own = EncodingToAppendIn(file, &badLine);
        if (!own) {
            result.m_strError =
                QCoreApplication::translate(
                    "Scala",
                    "%1 は全体が UTF-8 でも Shift_JIS でもないため、音律を書き足せません(%2 "
                    "行目)。ファイル全体をどちらかの文字コードで保存し直してください。")
                    .arg(QDir::toNativeSeparators(definitionFile))
                    .arg(badLine);
            return result;
        }
        encoding = *own;
    } else if (!shippedFile.isEmpty() && QFileInfo::exists(shippedFile)) {
        if (!ReadDefinitions(shippedFile, &file, &result.m_strError)) return result;
        file = DecodeUtf8OrShiftJis(file).toUtf8();
    }
    // A name goes into a Shift_JIS file only as far as the code page has its
    // characters ("Pythagoréen" becomes "Pythagor_en").
    if (encoding == TextEncoding::ShiftJis) t->m_strName = FitForShiftJis(t->m_strName);
    t->m_strName = UniqueTemperamentName(t->m_strName, entries);
    CTemperamentTable table;
    table.ParseTemperaments(file);
    if (table.m_nTemperamentCount >= CTemperamentTable::kMaxTemperaments) {
        result.m_strError = QCoreApplication::translate(
                                "Scala", "音律定義ファイルには %1 個までしか音律を書けません。")
                                .arg(CTemperamentTable::kMaxTemperaments);
        return result;
    }
    const QString source = kbmName.isEmpty() ? sclName : sclName + QStringLiteral(" + ") + kbmName;
    const QByteArray appended = AppendTemperamentDefinition(
        file, encoding, QStringLiteral("Scala ファイル %1 から読み込み").arg(source),
        TemperamentDefinitionLine(t->m_strName, t->m_dCents));
    if (!QDir().mkpath(QFileInfo(definitionFile).absolutePath())) {
        result.m_strError =
            QCoreApplication::translate("Scala", "%1 を作れません。")
                .arg(QDir::toNativeSeparators(QFileInfo(definitionFile).absolutePath()));
        return result;
    }
    if (!WriteWhole(definitionFile, appended, &result.m_strError)) return result;
    result.m_bImported = true;
    result.m_temperament = *t;
    result.m_strDefinitionFile = definitionFile;
    return result;
}

QString KeyboardMappingPathFor(const QString& sclPath) {
    const QFileInfo scl(sclPath);
    return scl.dir().filePath(scl.completeBaseName() + QStringLiteral(".kbm"));
}

bool ExportScalaFiles(const QString& sclPath, const QString& name,
                      const std::array<double, 12>& cents, double baseFrequency, QString* error) {
    const QString kbmPath = KeyboardMappingPathFor(sclPath);
    const ScalaFiles files = TemperamentToScala(
        name, cents, baseFrequency, QFileInfo(sclPath).fileName(), QFileInfo(kbmPath).fileName());
    return WriteWhole(sclPath, files.m_scl, error) && WriteWhole(kbmPath, files.m_kbm, error);
}
