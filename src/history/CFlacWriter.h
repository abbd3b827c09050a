#pragma once
// A take's audio as a FLAC file (mono, 16 bits), encoded by libsndfile, with
// every byte passing through here on its way to the disk. That is what keeps
// the file whole when the disk fills up: libFLAC hands over each frame in one
// write, so a write that fails is cut off again, the file ends after its last
// whole frame, and its stream header is finished by hand with the number of
// samples those frames hold (libFLAC would leave it saying "length unknown").
//
// A frame holds 4096 samples (93 ms at 44.1 kHz); what the encoder still
// holds when the disk fills up is lost, the frames before it are not.
//
// One thread uses a writer at a time.
#include <sndfile.h>

#include <QString>
#include <cstdint>

#include "history/HistoryError.h"

class CFlacWriter {
public:
    CFlacWriter() = default;
    ~CFlacWriter();
    CFlacWriter(const CFlacWriter&) = delete;
    CFlacWriter& operator=(const CFlacWriter&) = delete;

    // Creates the file (replacing one of that name). False with the cause in
    // `error`; no file is left behind then.
    bool Open(const QString& path, int sampleRate, TakeError* error);
    bool IsOpen() const { return m_pFile != nullptr; }

    // Samples in -1..1 (beyond that they clip). False once a write has
    // failed: Error() says why, and nothing more is written.
    bool Write(const float* samples, size_t count);
    bool WriteShorts(const int16_t* samples, size_t count);
    bool WriteSilence(size_t count);

    // Finishes the file so that any FLAC reader knows its length. After a
    // failed write, the file holds the whole frames written before it. A
    // file that never got its header complete is removed.
    void Close();

    // Samples in the whole frames on the disk (after Close: in the file).
    uint64_t FramesInFile() const { return m_nFramesInFile; }
    // Samples handed to Write, WriteShorts and WriteSilence.
    uint64_t FramesGiven() const { return m_nFramesGiven; }
    const TakeError& Error() const { return m_error; }
    const QString& Path() const { return m_strPath; }

    // The samples a FLAC frame says it holds, from its header; 0 when
    // `bytes` do not begin with a frame (a metadata block, "fLaC").
    static uint32_t FrameSamples(const unsigned char* bytes, size_t size);

private:
    // libsndfile's virtual file, over m_nFd.
    static sf_count_t VioLength(void* self);
    static sf_count_t VioSeek(sf_count_t offset, int whence, void* self);
    static sf_count_t VioRead(void* ptr, sf_count_t count, void* self);
    static sf_count_t VioWrite(const void* ptr, sf_count_t count, void* self);
    static sf_count_t VioTell(void* self);
    sf_count_t Append(const unsigned char* bytes, sf_count_t count);
    void Fail(int error, const char* words = nullptr);

    QString m_strPath;
    int m_nFd = -1;
    SNDFILE* m_pFile = nullptr;
    int64_t m_nPos = 0;
    int64_t m_nSize = 0;
    int64_t m_nFirstFrame = -1;  // where the first frame begins: the header's end
    bool m_bFailed = false;
    uint64_t m_nFramesInFile = 0;
    uint64_t m_nFramesGiven = 0;
    TakeError m_error;
};
