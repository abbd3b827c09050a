#include "base/WholeFile.h"

#include <QSaveFile>

namespace {

// Why the writes fell short. A write that stops part way (at a file size
// limit, on a full disk) comes back as a short count without the system's
// reason; one more byte written and flushed asks the system again, and it
// gives the reason then. Only for a file that is thrown away or cut back.
QString Reason(QFileDevice& file) {
    if (file.isWritable()) {
        file.write("\n", 1);
        file.flush();
    }
    return file.errorString();
}

}  // namespace

bool SaveWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    return SaveWholeFile(
        path, [&bytes](QIODevice& out) { return out.write(bytes) == bytes.size(); }, error);
}

bool SaveWholeFile(const QString& path, const std::function<bool(QIODevice&)>& write,
                   QString* error) {
    QSaveFile file(path);
    // No writing straight into the old file where no temporary file can be
    // made beside it (a folder the user may change files in but not add
    // to): the save fails instead of risking the old file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    if (write(file) && file.flush() && file.commit()) return true;
    // Without commit() the temporary file goes with `file`.
    if (error) *error = Reason(file);
    return false;
}

bool AppendWhole(QFileDevice& file, const QByteArray& bytes, QString* error) {
    const qint64 end = file.size();
    if (file.write(bytes) == bytes.size() && file.flush()) return true;
    const QString reason = Reason(file);
    if (error) *error = reason;
    // Back to the last whole row. A file that will not even be cut keeps
    // the part; the caller writes no more to it.
    file.resize(end);
    return false;
}
