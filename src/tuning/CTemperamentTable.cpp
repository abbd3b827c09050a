#include "tuning/CTemperamentTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <string_view>

#include "tuning/DataFiles.h"
#include "tuning/NumberText.h"
#include "tuning/ShiftJis.h"

namespace {

const std::array<double, 12> kZeroCents{};

bool IsFieldSeparator(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && IsBlankByte(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlankByte(line.back())) line.remove_suffix(1);
    return line;
}

// Next field of `rest` (which starts at a field or at separators); empty at
// the end of the line.
std::string_view NextField(std::string_view& rest) {
    while (!rest.empty() && IsFieldSeparator(rest.front())) rest.remove_prefix(1);
    size_t end = 0;
    while (end < rest.size() && !IsFieldSeparator(rest[end])) ++end;
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end);
    return field;
}

}  // namespace

const QByteArray& CTemperamentTable::EqualTemperamentName() {
    static const QByteArray name("\x95\xBD\x8B\xCF\x97\xA5");
    return name;
}

int CTemperamentTable::LoadTemperaments() { return LoadTemperaments(TuningFileToRead()); }

int CTemperamentTable::LoadTemperaments(const QString& path) {
    Clear();
    if (path.isEmpty()) return 0;
    // Only a regular file: a device or a pipe named tuning.txt could be
    // endless.
    if (!QFileInfo(path).isFile()) return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    QByteArray text = file.read(kMaxFileBytes);
    if (!file.atEnd()) {
        const qsizetype lastLine = text.lastIndexOf('\n');
        text.truncate(lastLine < 0 ? 0 : lastLine + 1);
    }
    // A read error part-way would give a table that silently lacks its last
    // definitions; treat it as an unreadable file instead.
    if (file.error() != QFileDevice::NoError) return 0;
    ParseTemperaments(text);
    return 1;
}

void CTemperamentTable::Clear() {
    m_bTemperamentsLoaded = 0;
    m_nTemperamentCount = 0;
    m_pTemperamentNames.clear();
    m_pTemperamentCents.clear();
    m_pTuningBytes.clear();
    m_strDisplayNames.clear();
    m_encoding = TextEncoding::ShiftJis;
}

void CTemperamentTable::ParseTemperaments(const QByteArray& text) {
    Clear();
    m_bTemperamentsLoaded = 1;
    m_encoding = DetectTextEncoding(text);
    // The byte-order mark is no part of the first line.
    const qsizetype skip = m_encoding == TextEncoding::Utf8 && HasUtf8ByteOrderMark(text) ? 3 : 0;
    const std::string_view all(text.constData() + skip, size_t(text.size() - skip));
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        // A CR before the LF is white space at the line's end and goes with
        // the trimming.
        const std::string_view line = Trimmed(all.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (m_pTemperamentNames.size() >= size_t(kMaxTemperaments)) break;

        std::string_view rest = line;
        const std::string_view name = NextField(rest);
        std::array<double, 12> cents{};
        TuningBytes bytes = kEqualTuningBytes;
        for (size_t k = 0; k < 12; ++k) {
            const std::string_view field = NextField(rest);
            if (field.empty()) break;
            cents[k] = ReadCentsValue(field);
            bytes[k] = TuningByte(cents[k]);
        }
        m_pTemperamentNames.emplace_back(name.data(),
                                         std::min(qsizetype(name.size()), kMaxNameBytes));
        m_pTemperamentCents.push_back(cents);
        m_pTuningBytes.push_back(bytes);
        m_strDisplayNames.append(DecodeText(m_pTemperamentNames.back(), m_encoding));
    }
    m_nTemperamentCount = int(m_pTemperamentNames.size());
}

QByteArray CTemperamentTable::Name(int index) const {
    return IsFileEntry(index) ? m_pTemperamentNames[size_t(index - 1)] : EqualTemperamentName();
}

QString CTemperamentTable::DisplayName(int index) const {
    return IsFileEntry(index) ? m_strDisplayNames[index - 1]
                              : QCoreApplication::translate("CTemperamentTable", "平均律");
}

const std::array<double, 12>& CTemperamentTable::Cents(int index) const {
    return IsFileEntry(index) ? m_pTemperamentCents[size_t(index - 1)] : kZeroCents;
}

const TuningBytes& CTemperamentTable::Bytes(int index) const {
    return IsFileEntry(index) ? m_pTuningBytes[size_t(index - 1)] : kEqualTuningBytes;
}

int CTemperamentTable::FindEntry(const QString& name) const {
    for (int i = 0; i < EntryCount(); ++i) {
        if (DisplayName(i).startsWith(name, Qt::CaseInsensitive)) return i;
    }
    return 0;
}
