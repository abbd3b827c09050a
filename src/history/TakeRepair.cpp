/*
 * Repair decodes a FLAC file with libsndfile up to twice. The first pass only counts the samples
 * that decode and compares them with the length the header states. Only when they differ, or the
 * header gives none, a second pass copies exactly that many samples through CFlacWriter into a
 * file beside the original, which a rename then puts in its place. Every failure before the rename
 * removes the new file and leaves the original untouched.
 */
#include "history/TakeRepair.h"

#include <sndfile.h>

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "history/CFlacWriter.h"

namespace {

constexpr sf_count_t kChunk = 8192;

// Reads the file through, counting its samples; each chunk also goes to
// `sink`, which may stop the reading.
template <class Sink>
uint64_t DecodeAll(SNDFILE* file, uint64_t limit, Sink sink) {
    uint64_t frames = 0;
    std::vector<int16_t> chunk(kChunk);
    while (frames < limit) {
        const sf_count_t want = sf_count_t(std::min<uint64_t>(kChunk, limit - frames));
        const sf_count_t n = sf_read_short(file, chunk.data(), want);
        // A read returning 0 or less ends the count, as does a sink that returns false.
        if (n <= 0 || !sink(chunk.data(), size_t(n))) break;
        frames += uint64_t(n);
    }
    return frames;
}

}  // namespace

TakeRepair TakeRepair::Repair(const QString& path) {
    TakeRepair r;
    const QByteArray name = QFile::encodeName(path);
    if (!QFile::exists(path)) {
        // m_outcome stays Failed, its default, with the system's text for a missing file.
        r.m_strDetail = QString::fromLocal8Bit(strerror(ENOENT));
        return r;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(name.constData(), SFM_READ, &info);
    if (!file) {
        r.m_outcome = Outcome::Unreadable;
        r.m_strDetail = QString::fromUtf8(sf_strerror(nullptr));
        return r;
    }
    r.m_nSampleRate = info.samplerate;
    const bool knownLength = info.frames >= 0 && info.frames != SF_COUNT_MAX;
    // This sink accepts every chunk, so this pass only counts.
    const uint64_t frames =
        DecodeAll(file, UINT64_MAX, [](const int16_t*, size_t) { return true; });
    sf_close(file);
    r.m_nFrames = frames;
    if (frames == 0) {
        r.m_outcome = Outcome::Unreadable;
        return r;
    }
    // Finished needs a header length that is known and equal to the decoded count. A header that
    // gives no length always leads to a rewrite.
    if (knownLength && uint64_t(info.frames) == frames) {
        r.m_outcome = Outcome::Finished;
        return r;
    }

    // The samples that decode into a new file beside it.
    const QString repaired = path + QStringLiteral(".repair");
    CFlacWriter out;
    TakeError error;
    if (!out.Open(repaired, info.samplerate, &error)) {
        r.m_strDetail = error.m_strDetail;
        return r;
    }
    // The first handle was closed after counting, so the file is opened again to read from its
    // start.
    file = sf_open(name.constData(), SFM_READ, &info);
    if (!file) {
        out.Close();
        QFile::remove(repaired);
        r.m_strDetail = QString::fromUtf8(sf_strerror(nullptr));
        return r;
    }
    DecodeAll(file, frames,
              [&out](const int16_t* samples, size_t n) { return out.WriteShorts(samples, n); });
    sf_close(file);
    out.Close();
    // A copy holding fewer samples than were counted is dropped rather than put in place of a file
    // that decodes more.
    if (!out.Error().Ok() || out.FramesInFile() != frames) {
        QFile::remove(repaired);
        r.m_strDetail = out.Error().m_strDetail;
        return r;
    }
    // If the rename fails, the copy is removed and the original stays, with the system's reason in
    // m_strDetail.
    if (std::rename(QFile::encodeName(repaired).constData(), name.constData()) != 0) {
        r.m_strDetail = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(repaired);
        return r;
    }
    r.m_outcome = Outcome::Rewritten;
    return r;
}
