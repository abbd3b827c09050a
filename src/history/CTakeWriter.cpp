#include "history/CTakeWriter.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "history/ReadingsFile.h"

namespace {

constexpr size_t kChunk = 4096;  // samples taken from the ring at a time
constexpr auto kPeriod = std::chrono::milliseconds(20);

// 0, or the errno of the write that failed.
int WriteAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        bytes += n;
        count -= size_t(n);
    }
    return 0;
}

}  // namespace

CTakeWriter::CTakeWriter() : m_ring(kRingSamples) {}

CTakeWriter::~CTakeWriter() { Stop(); }

bool CTakeWriter::Start(const Take& take, TakeError* error) {
    Stop();
    m_take = take;
    m_error = TakeError();
    m_nDropped = 0;
    m_nWritten = 0;
    m_bInputLost = false;
    m_bEnded = false;
    m_bStop = false;
    m_ring.Clear();
    {
        std::lock_guard<std::mutex> guard(m_pendingLock);
        m_pending.clear();
    }
    if (!QDir().mkpath(QFileInfo(take.audioPath).absolutePath())) {
        if (error) *error = {TakeErrorCode::CannotCreate, QFileInfo(take.audioPath).absolutePath()};
        return false;
    }
    if (!m_flac.Open(take.audioPath, take.sampleRate, error)) return false;
    if (!take.readingsPath.isEmpty()) {
        m_nReadingsFd = ::open(QFile::encodeName(take.readingsPath).constData(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const QByteArray header = ReadingsFile::Header();
        const int failed = m_nReadingsFd < 0
                               ? errno
                               : WriteAll(m_nReadingsFd, header.constData(), size_t(header.size()));
        if (failed != 0) {
            if (m_nReadingsFd >= 0) ::close(m_nReadingsFd);
            m_nReadingsFd = -1;
            QFile::remove(take.readingsPath);
            m_flac.Close();
            QFile::remove(take.audioPath);
            if (error)
                *error = {TakeErrorCode::CannotCreate, QString::fromLocal8Bit(strerror(failed))};
            return false;
        }
    }
    m_chunk.assign(kChunk, 0.0f);
    // The writer thread ("take writer"): owns the FLAC and readings files;
    // reads the ring, takes m_pendingLock to fetch readings and m_wakeLock
    // to sleep. Lives until Stop; ends early on a write error or a lost input.
    m_thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "take writer");
        Run();
    });
    m_bAccepting.store(true, std::memory_order_release);
    return true;
}

CTakeWriter::Result CTakeWriter::Stop() {
    Result result;
    if (!m_thread.joinable()) return result;
    // No new samples; then wait out a callback that was already past the
    // check, so that everything delivered before Stop is in the ring.
    m_bAccepting.store(false, std::memory_order_seq_cst);
    while (m_nInCapture.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_bStop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    result.frames = m_flac.FramesInFile();
    result.dropped = m_nDropped;
    result.error = m_error;
    return result;
}

void CTakeWriter::AddReadings(const std::vector<PitchReading>& readings) {
    if (m_take.readingsPath.isEmpty() || Ended()) return;
    std::lock_guard<std::mutex> guard(m_pendingLock);
    m_pending.insert(m_pending.end(), readings.begin(), readings.end());
}

void CTakeWriter::OnCapture(const float* samples, uint32_t frames) {
    m_nInCapture.fetch_add(1, std::memory_order_seq_cst);
    if (m_bAccepting.load(std::memory_order_seq_cst)) m_ring.Write(samples, frames);
    m_nInCapture.fetch_sub(1, std::memory_order_seq_cst);
}

void CTakeWriter::OnCaptureLost() { m_bInputLost.store(true, std::memory_order_release); }

void CTakeWriter::Run() {
    for (;;) {
        bool stop;
        {
            std::unique_lock<std::mutex> lock(m_wakeLock);
            // No sleep while the ring still holds a round's worth.
            if (m_ring.Available() < kChunk)
                m_wake.wait_for(lock, kPeriod, [this] { return m_bStop; });
            stop = m_bStop;
        }
        // Before draining: samples that came before the loss are in the ring.
        const bool lost = m_bInputLost.load(std::memory_order_acquire);
        if (!Drain()) break;
        if (lost) {
            m_error = {TakeErrorCode::InputLost, QString()};
            break;
        }
        if (stop) break;
    }
    m_bAccepting.store(false, std::memory_order_release);
    m_flac.Close();
    if (m_error.Ok() && !m_flac.Error().Ok()) m_error = m_flac.Error();
    if (m_nReadingsFd >= 0) {
        ::close(m_nReadingsFd);
        m_nReadingsFd = -1;
    }
    m_nWritten.store(m_flac.FramesInFile(), std::memory_order_relaxed);
    m_bEnded.store(true, std::memory_order_release);
}

bool CTakeWriter::Drain() {
    // Samples are dropped only while the ring is full, so a drop comes after
    // everything the ring held then: first what it holds now, then silence
    // for what was dropped, then what came after (the next round).
    for (bool more = true; more && m_flac.Error().Ok();) {
        size_t left = m_ring.Available();
        while (left > 0) {
            const size_t n = m_ring.Read(m_chunk.data(), std::min(left, m_chunk.size()));
            if (n == 0 || !m_flac.Write(m_chunk.data(), n)) break;
            left -= n;
        }
        const uint64_t dropped = m_ring.TakeGap();
        if (dropped > 0) {
            m_nDropped += dropped;
            m_flac.WriteSilence(size_t(dropped));
        }
        m_nWritten.store(m_flac.FramesGiven(), std::memory_order_relaxed);
        more = dropped > 0;
    }
    if (!m_flac.Error().Ok()) {
        m_error = m_flac.Error();
        return false;
    }
    if (m_nReadingsFd >= 0) {
        {
            std::lock_guard<std::mutex> guard(m_pendingLock);
            m_batch.swap(m_pending);
        }
        if (!m_batch.empty()) {
            m_bytes.clear();
            ReadingsFile::Append(m_batch, m_take.readingsOriginMs, m_bytes);
            m_batch.clear();
            const int failed = WriteAll(m_nReadingsFd, m_bytes.constData(), size_t(m_bytes.size()));
            if (failed != 0) {
                m_error = {TakeError::FromErrno(failed), QString::fromLocal8Bit(strerror(failed))};
                return false;
            }
        }
    }
    return true;
}
