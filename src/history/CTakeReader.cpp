/*
 * Opens a mono take with libsndfile and hands it out as float samples at the output rate, running
 * them through a libsamplerate converter only when the two rates differ. Open settles the take's
 * length, counting samples and reopening the file when it reports none. Read pulls source samples
 * through ReadSource into the m_input window and feeds them to the resampler. Seek moves the file,
 * then resets the resampler and that window. ReadSource stops at m_nSourceFrames, so a cut-off
 * take ends at its counted length.
 */
#include "history/CTakeReader.h"

#include <samplerate.h>

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace {

// Source samples per read: the size of m_input and of the scratch buffers used for counting and
// skipping.
constexpr size_t kInputChunk = 4096;

}  // namespace

CTakeReader::~CTakeReader() { Close(); }

void CTakeReader::Close() {
    if (m_pFile) sf_close(m_pFile);
    m_pFile = nullptr;
    if (m_pResampler) src_delete(m_pResampler);
    m_pResampler = nullptr;
}

bool CTakeReader::Open(const QString& path, double outputRate, QString* error) {
    // Closing first keeps a second Open from leaking the previous file or resampler.
    Close();
    m_strPath = path;
    SF_INFO info{};
    m_pFile = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!m_pFile) {
        if (error) *error = QString::fromUtf8(sf_strerror(nullptr));
        return false;
    }
    if (info.channels != 1) {
        Close();
        if (error)
            *error = QCoreApplication::translate("History",
                                                 "録音はモノラルのはずが %1 チャンネルあります。")
                         .arg(info.channels);
        return false;
    }
    m_dSourceRate = info.samplerate;
    m_dOutputRate = outputRate > 0.0 ? outputRate : m_dSourceRate;
    // A file whose recording was cut off says nothing of its length
    // (libsndfile reports the largest count): count its samples once.
    m_bKnownLength = info.frames >= 0 && info.frames != SF_COUNT_MAX;
    m_nSourceFrames = m_bKnownLength ? info.frames : INT64_MAX;
    if (!m_bKnownLength) {
        std::vector<float> scratch(kInputChunk);
        int64_t total = 0;
        for (sf_count_t n;
             (n = sf_read_float(m_pFile, scratch.data(), sf_count_t(kInputChunk))) > 0;)
            total += n;
        m_nSourceFrames = total;
        // Counting read the file to its end; reopening rewinds it and sets m_nSourceRead back to
        // 0.
        if (!Reopen()) {
            if (error) *error = QString::fromUtf8(sf_strerror(nullptr));
            return false;
        }
    }
    // The converter is made only when the rates differ, e.g. 44100 into 48000 (ratio about 1.088);
    // with equal rates Read copies source samples straight through.
    if (std::abs(m_dOutputRate - m_dSourceRate) > 1e-6) {
        int failed = 0;
        m_pResampler = src_new(SRC_SINC_MEDIUM_QUALITY, 1, &failed);
        if (!m_pResampler) {
            Close();
            if (error) *error = QString::fromUtf8(src_strerror(failed));
            return false;
        }
    }
    m_input.assign(kInputChunk, 0.0f);
    m_nInputStart = m_nInputEnd = 0;
    m_nSourceRead = 0;
    m_bSourceDone = false;
    return true;
}

bool CTakeReader::Reopen() {
    if (m_pFile) sf_close(m_pFile);
    SF_INFO info{};
    m_pFile = sf_open(QFile::encodeName(m_strPath).constData(), SFM_READ, &info);
    m_nSourceRead = 0;
    return m_pFile != nullptr;
}

size_t CTakeReader::ReadSource(float* out, size_t count) {
    if (!m_pFile) return 0;
    // Reads are capped at the known length: with 10000 frames, 8192 already read and 4096 asked,
    // only 1808 are read.
    const int64_t left = m_nSourceFrames - m_nSourceRead;
    const sf_count_t want = sf_count_t(std::min<int64_t>(int64_t(count), left));
    if (want <= 0) return 0;
    const sf_count_t n = sf_read_float(m_pFile, out, want);
    if (n <= 0) return 0;
    m_nSourceRead += n;
    return size_t(n);
}

size_t CTakeReader::Read(float* out, size_t frames) {
    size_t done = 0;
    if (!m_pResampler) {
        while (done < frames) {
            const size_t n = ReadSource(out + done, frames - done);
            if (n == 0) break;
            done += n;
        }
        return done;
    }
    while (done < frames) {
        // Refill only once the window is used up; an empty refill marks the source done, so
        // end_of_input lets the resampler flush its tail.
        if (m_nInputStart == m_nInputEnd && !m_bSourceDone) {
            m_nInputStart = 0;
            m_nInputEnd = ReadSource(m_input.data(), m_input.size());
            m_bSourceDone = m_nInputEnd == 0;
        }
        SRC_DATA data{};
        data.data_in = m_input.data() + m_nInputStart;
        data.input_frames = long(m_nInputEnd - m_nInputStart);
        data.data_out = out + done;
        data.output_frames = long(frames - done);
        data.end_of_input = m_bSourceDone ? 1 : 0;
        data.src_ratio = m_dOutputRate / m_dSourceRate;
        if (src_process(m_pResampler, &data) != 0) break;
        // The resampler may take only part of the window; the rest stays for the next pass.
        m_nInputStart += size_t(data.input_frames_used);
        done += size_t(data.output_frames_gen);
        // Once the source is done and a pass neither consumes nor produces anything, the tail is
        // flushed; without this check the loop would spin.
        if (data.output_frames_gen == 0 && data.input_frames_used == 0 && m_bSourceDone) break;
    }
    return done;
}

bool CTakeReader::Seek(double seconds) {
    if (!m_pFile && !Reopen()) return false;
    const int64_t target =
        std::clamp<int64_t>(std::llround(seconds * m_dSourceRate), 0, m_nSourceFrames);
    if (m_bKnownLength) {
        if (sf_seek(m_pFile, target, SEEK_SET) < 0) return false;
        m_nSourceRead = target;
    } else {
        // No seek table to go by: read up to the place from the start.
        if (!Reopen()) return false;
        std::vector<float> scratch(kInputChunk);
        while (m_nSourceRead < target)
            if (ReadSource(scratch.data(),
                           size_t(std::min<int64_t>(kInputChunk, target - m_nSourceRead))) == 0)
                break;
    }
    // Resetting drops samples the resampler held from before the seek; clearing the window and the
    // done flag makes the next Read refill from the new place.
    if (m_pResampler) src_reset(m_pResampler);
    m_nInputStart = m_nInputEnd = 0;
    m_bSourceDone = false;
    return true;
}
