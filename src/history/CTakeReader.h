#pragma once
// Reads a take back for replay: float samples at the rate the output plays,
// resampled by libsamplerate when the take was recorded at another rate
// (44.1 kHz into a 48 kHz stream). Also reads a take whose recording was cut
// off (its length unknown, its last frame cut short): up to the last whole
// frame.
//
// One thread uses a reader at a time; nothing here is fit for an audio
// callback (it decodes and may allocate): a replay thread reads ahead.
#include <sndfile.h>

#include <QString>
#include <cstdint>
#include <vector>

typedef struct SRC_STATE_tag SRC_STATE;

class CTakeReader {
public:
    CTakeReader() = default;
    ~CTakeReader();
    CTakeReader(const CTakeReader&) = delete;
    CTakeReader& operator=(const CTakeReader&) = delete;

    // Opens `path` to be read at `outputRate` Hz. False with libsndfile's
    // words in `error`.
    bool Open(const QString& path, double outputRate, QString* error);
    void Close();

    double SourceRate() const { return m_dSourceRate; }
    double OutputRate() const { return m_dOutputRate; }
    // The take's length in its own samples (counted on opening when the file
    // does not say).
    int64_t SourceFrames() const { return m_nSourceFrames; }
    double Seconds() const { return m_dSourceRate > 0 ? m_nSourceFrames / m_dSourceRate : 0.0; }

    // Up to `frames` samples at the output rate into `out`; fewer only at the
    // end of the take.
    size_t Read(float* out, size_t frames);
    // Continues from `seconds` into the take.
    bool Seek(double seconds);

private:
    // Up to `count` of the file's own samples; 0 at its end (or at the first
    // frame that does not decode).
    size_t ReadSource(float* out, size_t count);
    bool Reopen();

    QString m_strPath;
    SNDFILE* m_pFile = nullptr;
    SRC_STATE* m_pResampler = nullptr;
    bool m_bKnownLength = true;
    double m_dSourceRate = 0.0, m_dOutputRate = 0.0;
    int64_t m_nSourceFrames = 0;
    int64_t m_nSourceRead = 0;
    std::vector<float> m_input;  // source samples waiting for the resampler
    size_t m_nInputStart = 0, m_nInputEnd = 0;
    bool m_bSourceDone = false;
};
