#include "history/CFlacWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The stream header: "fLaC", the first block's 4-byte header (type 0,
// STREAMINFO, 34 bytes long), then STREAMINFO itself. Its total sample count
// is the last 36 bits of the 8 bytes from offset 18: the low 4 bits of
// byte 21 and bytes 22..25.
constexpr int kStreamInfoEnd = 42;

bool PatchTotalSamples(int fd, uint64_t total) {
    unsigned char head[kStreamInfoEnd];
    if (pread(fd, head, sizeof head, 0) != ssize_t(sizeof head)) return false;
    if (std::memcmp(head, "fLaC", 4) != 0 || (head[4] & 0x7F) != 0 || head[7] != 34) return false;
    unsigned char patch[5];
    patch[0] = (unsigned char)((head[21] & 0xF0) | ((total >> 32) & 0x0F));
    patch[1] = (unsigned char)(total >> 24);
    patch[2] = (unsigned char)(total >> 16);
    patch[3] = (unsigned char)(total >> 8);
    patch[4] = (unsigned char)total;
    return pwrite(fd, patch, sizeof patch, 21) == ssize_t(sizeof patch);
}

}  // namespace

CFlacWriter::~CFlacWriter() { Close(); }

bool CFlacWriter::Open(const QString& path, int sampleRate, TakeError* error) {
    Close();
    m_strPath = path;
    m_nPos = m_nSize = 0;
    m_nFirstFrame = -1;
    m_bFailed = false;
    m_nFramesInFile = m_nFramesGiven = 0;
    m_error = TakeError();
    m_nFd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_nFd < 0) {
        if (error) *error = {TakeErrorCode::CannotCreate, QString::fromLocal8Bit(strerror(errno))};
        return false;
    }
    SF_VIRTUAL_IO io{&VioLength, &VioSeek, &VioRead, &VioWrite, &VioTell};
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    m_pFile = sf_open_virtual(&io, SFM_WRITE, &info, this);
    if (m_pFile && m_bFailed) {
        sf_close(m_pFile);  // libFLAC wrote its header at the start, or tried to
        m_pFile = nullptr;
    }
    if (!m_pFile) {
        TakeError cause = m_error;
        if (cause.Ok())
            cause = {TakeErrorCode::CannotCreate, QString::fromUtf8(sf_strerror(nullptr))};
        if (cause.m_code == TakeErrorCode::WriteFailed) cause.m_code = TakeErrorCode::CannotCreate;
        ::close(m_nFd);
        m_nFd = -1;
        QFile::remove(path);
        if (error) *error = cause;
        return false;
    }
    // Beyond full scale the samples clip instead of wrapping round to the
    // other end (a shout would otherwise turn into loud clicks).
    sf_command(m_pFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool CFlacWriter::Write(const float* samples, size_t count) {
    if (!m_pFile || m_bFailed) return false;
    m_nFramesGiven += count;
    const sf_count_t n = sf_write_float(m_pFile, samples, sf_count_t(count));
    if (n != sf_count_t(count) && !m_bFailed) Fail(EIO, sf_strerror(m_pFile));
    return !m_bFailed;
}

bool CFlacWriter::WriteShorts(const int16_t* samples, size_t count) {
    if (!m_pFile || m_bFailed) return false;
    m_nFramesGiven += count;
    const sf_count_t n = sf_write_short(m_pFile, samples, sf_count_t(count));
    if (n != sf_count_t(count) && !m_bFailed) Fail(EIO, sf_strerror(m_pFile));
    return !m_bFailed;
}

bool CFlacWriter::WriteSilence(size_t count) {
    static const float zeros[4096] = {};
    while (count > 0) {
        const size_t n = std::min(count, std::size(zeros));
        if (!Write(zeros, n)) return false;
        count -= n;
    }
    return true;
}

void CFlacWriter::Close() {
    if (m_pFile) {
        // libFLAC encodes what it still holds and rewrites the stream header
        // with the length, unless a write has failed: then it leaves both.
        sf_close(m_pFile);
        m_pFile = nullptr;
    }
    if (m_nFd < 0) return;
    if (m_bFailed) {
        if (m_nFirstFrame < 0) {
            ::close(m_nFd);
            m_nFd = -1;
            QFile::remove(m_strPath);
            m_nFramesInFile = 0;
            return;
        }
        // Shrinking the file and rewriting 5 bytes of its header need no
        // room on the disk.
        if (ftruncate(m_nFd, m_nSize) != 0 || !PatchTotalSamples(m_nFd, m_nFramesInFile))
            m_error.m_strDetail += QStringLiteral(" (") + QString::fromLocal8Bit(strerror(errno)) +
                                   QStringLiteral(")");
    }
    ::close(m_nFd);
    m_nFd = -1;
}

void CFlacWriter::Fail(int error, const char* words) {
    if (m_bFailed) return;
    m_bFailed = true;
    m_error.m_code = TakeError::FromErrno(error);
    m_error.m_strDetail = QString::fromLocal8Bit(words ? words : strerror(error));
}

uint32_t CFlacWriter::FrameSamples(const unsigned char* b, size_t size) {
    // A frame begins with the sync code 0xFFF8 (fixed block size) or 0xFFF9.
    if (size < 5 || b[0] != 0xFF || (b[1] & 0xFE) != 0xF8) return 0;
    const unsigned code = b[2] >> 4;
    if (code == 1) return 192;
    if (code >= 2 && code <= 5) return 576u << (code - 2);
    if (code >= 8) return 256u << (code - 8);
    if (code != 6 && code != 7) return 0;
    // Block sizes 6 and 7 are written after the frame number, which is coded
    // like UTF-8 in 1 to 7 bytes: 0xxxxxxx, 110xxxxx 10xxxxxx, ...
    size_t numberBytes = 1;
    for (unsigned char lead = b[4]; lead & 0x80; lead <<= 1) ++numberBytes;
    if (numberBytes > 1) --numberBytes;  // 110xxxxx: two ones, two bytes
    if (numberBytes > 7) return 0;
    const size_t at = 4 + numberBytes;
    if (code == 6) return at < size ? b[at] + 1u : 0;
    return at + 1 < size ? ((unsigned(b[at]) << 8) | b[at + 1]) + 1u : 0;
}

sf_count_t CFlacWriter::VioLength(void* self) { return static_cast<CFlacWriter*>(self)->m_nSize; }

sf_count_t CFlacWriter::VioSeek(sf_count_t offset, int whence, void* self) {
    auto* w = static_cast<CFlacWriter*>(self);
    const int64_t base = whence == SEEK_CUR ? w->m_nPos : whence == SEEK_END ? w->m_nSize : 0;
    if (base + offset < 0) return -1;
    w->m_nPos = base + offset;
    return w->m_nPos;
}

sf_count_t CFlacWriter::VioRead(void* ptr, sf_count_t count, void* self) {
    auto* w = static_cast<CFlacWriter*>(self);
    const ssize_t n = pread(w->m_nFd, ptr, size_t(count), w->m_nPos);
    if (n <= 0) return 0;
    w->m_nPos += n;
    return n;
}

sf_count_t CFlacWriter::VioTell(void* self) { return static_cast<CFlacWriter*>(self)->m_nPos; }

sf_count_t CFlacWriter::VioWrite(const void* ptr, sf_count_t count, void* self) {
    auto* w = static_cast<CFlacWriter*>(self);
    if (w->m_bFailed || count <= 0) return 0;
    const auto* bytes = static_cast<const unsigned char*>(ptr);
    if (w->m_nPos == w->m_nSize) return w->Append(bytes, count);
    // libFLAC going back to finish the header: in place, the file does not
    // grow (a write reaching past the end is split).
    const sf_count_t inside = std::min<sf_count_t>(count, w->m_nSize - w->m_nPos);
    if (inside > 0) {
        const ssize_t n = pwrite(w->m_nFd, bytes, size_t(inside), w->m_nPos);
        if (n != ssize_t(inside)) {
            w->Fail(n < 0 ? errno : EIO);
            return 0;
        }
        w->m_nPos += inside;
    }
    if (inside == count) return count;
    const sf_count_t rest = w->Append(bytes + inside, count - inside);
    return rest == 0 ? 0 : count;
}

sf_count_t CFlacWriter::Append(const unsigned char* bytes, sf_count_t count) {
    if (m_nPos > m_nSize) m_nSize = m_nPos;  // a seek past the end leaves a hole, as write(2) would
    sf_count_t done = 0;
    while (done < count) {
        const ssize_t n = pwrite(m_nFd, bytes + done, size_t(count - done), m_nSize + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Cut off what got through of this write: the file ends after
            // its last whole frame (or header block) again.
            Fail(n < 0 ? errno : ENOSPC);
            if (ftruncate(m_nFd, m_nSize) != 0)
                m_error.m_strDetail += QStringLiteral(" (") +
                                       QString::fromLocal8Bit(strerror(errno)) +
                                       QStringLiteral(")");
            return 0;
        }
        done += n;
    }
    const uint32_t samples = FrameSamples(bytes, size_t(count));
    if (samples > 0 && m_nFirstFrame < 0) m_nFirstFrame = m_nSize;
    m_nFramesInFile += samples;
    m_nSize += count;
    m_nPos = m_nSize;
    return count;
}
