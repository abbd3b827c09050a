#pragma once
// The file work behind the temperament dialog's Scala buttons, without
// widgets: a Scala scale (with its keyboard mapping) appended as a new
// definition to the user's own tuning.txt, and a temperament written as a
// .scl with a .kbm beside it.
#include <QString>
#include <QStringList>
#include <array>

#include "tuning/ScalaTemperament.h"

// The keyboard mapping to read with `sclPath`: the .kbm among `chosen` (the
// files picked with it), else one of the same name beside it
// ("meantone.scl" -> "meantone.kbm", any case of the extension), else none.
QString KeyboardMappingFor(const QString& sclPath, const QStringList& chosen = {});

struct ScalaImportResult {
    bool m_bImported = false;
    QString m_strError;              // why not: the whole message, naming file and line
    ScalaTemperament m_temperament;  // its name made unique among the entries
    QString m_strDefinitionFile;     // the file the definition went into
};

// Reads `sclPath` (and `kbmPath` unless empty), converts the scale, and
// appends it to `definitionFile` (the user's own tuning.txt, UserTuningFile):
// its bytes as they are and the new lines in its own encoding (UTF-8 or
// Shift_JIS; a file that is neither throughout is refused, naming a line),
// or, when it does not exist yet, the text of `shippedFile` (may be empty)
// in UTF-8 starts it. The file is replaced only once the new one has been
// written whole. `entries` are the names the dialog lists, which the new
// name must not be shadowed by.
ScalaImportResult ImportScalaFiles(const QString& sclPath, const QString& kbmPath,
                                   const QString& definitionFile, const QString& shippedFile,
                                   const QStringList& entries);

// Writes the temperament to `sclPath` and a .kbm of the same name beside it
// (TemperamentToScala), each replaced only when written whole. False with
// the reason in `error`.
bool ExportScalaFiles(const QString& sclPath, const QString& name,
                      const std::array<double, 12>& cents, double baseFrequency, QString* error);
// The .kbm that goes with `sclPath`.
QString KeyboardMappingPathFor(const QString& sclPath);
