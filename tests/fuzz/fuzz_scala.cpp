// The Scala reader on arbitrary bytes: never a crash, a hang or a leak; an
// imported temperament always fits tuning.txt (a name without blanks, cents
// within +-1200) and its definition line reads back to it; and its export
// imports again to the same tuning.
//
// Input: the .scl bytes, then optionally a NUL byte and the .kbm bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tuning/CTemperamentTable.h"
#include "tuning/ScalaTemperament.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArray scl = split < 0 ? input : input.left(split);
    const QByteArray kbm = split < 0 ? QByteArray() : input.mid(split + 1);
    ScalaError error;
    const auto t = ImportScala(scl, QStringLiteral("f.scl"), split < 0 ? nullptr : &kbm,
                               QStringLiteral("f.kbm"), &error);
    if (!t) {
        if (error.Message().isEmpty()) std::abort();
        return 0;
    }
    if (t->m_strName.isEmpty() || t->m_strName.size() > kMaxTemperamentNameLength ||
        t->m_strName.startsWith(QLatin1Char('#')))
        std::abort();
    for (const QChar c : t->m_strName)
        if (c.isSpace()) std::abort();
    for (double c : t->m_dCents)
        if (!(std::abs(c) <= kMaxDeviationCents)) std::abort();

    CTemperamentTable table;
    table.ParseTemperaments(TemperamentDefinitionLine(t->m_strName, t->m_dCents));
    if (table.m_nTemperamentCount != 1 || table.Name(1) != t->m_strName.toUtf8()) std::abort();
    for (size_t pc = 0; pc < 12; ++pc)
        if (std::abs(table.Cents(1)[pc] - t->m_dCents[pc]) > 1e-6) std::abort();

    // The export puts A at 0, which may move a far pitch class beyond what
    // a temperament holds; such a pair is refused on import, rightly.
    for (size_t pc = 0; pc < 12; ++pc)
        if (std::abs(t->m_dCents[pc] - t->m_dCents[9]) > kMaxDeviationCents - 1e-5) return 0;
    const ScalaFiles files = TemperamentToScala(t->m_strName, t->m_dCents, 440.0,
                                                QStringLiteral("e.scl"), QStringLiteral("e.kbm"));
    const auto back = ImportScala(files.m_scl, QStringLiteral("e.scl"), &files.m_kbm,
                                  QStringLiteral("e.kbm"), nullptr);
    if (!back) std::abort();
    for (size_t pc = 0; pc < 12; ++pc)
        if (std::abs((back->m_dCents[pc] - back->m_dCents[9]) -
                     (t->m_dCents[pc] - t->m_dCents[9])) > 1e-5)
            std::abort();
    return 0;
}
