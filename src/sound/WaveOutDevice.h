#pragma once
// The wave-output device layer: what WaveOutStream needs of a platform's audio
// output. Implementations: CRtAudioWaveOutDevice (sound/device/, the real
// one), CNullWaveOutDevice (plays into nothing at real-time pace, for a machine
// where no device opens) and CSteppedWaveOutDevice (tests advance its clock).
//
// The contract that the ring of wave buffers relies on: a queued buffer's
// bytes are read at the moment they are played, not when the buffer is
// queued, so a writer may keep filling a buffer that is already queued as long
// as it stays ahead of the play position.
#include <QString>
#include <atomic>
#include <cstdint>

#include "sound/WaveFormat.h"

// One fixed buffer of PCM bytes handed to the device.
struct WaveHeader {
    uint8_t* data = nullptr;
    uint32_t length = 0;  // bytes
    // WHDR_* bits. Set by the device from its playing thread, read by the UI
    // thread, hence atomic.
    std::atomic<uint32_t> flags{0};
};
constexpr uint32_t WHDR_DONE = 0x1;      // the device has played the buffer
constexpr uint32_t WHDR_PREPARED = 0x2;  // prepared for output
constexpr uint32_t WHDR_INQUEUE = 0x10;  // queued and not yet played

// Receiver of buffer-done notices. May be called on any thread (a device
// thread); the program's implementation queues the notice to the UI thread,
// in arrival order, and never touches the stream from the calling thread.
class IWaveNotify {
public:
    virtual ~IWaveNotify() = default;
    virtual void PostWaveOutDone(WaveHeader* header) = 0;
    // The device has stopped playing for good: its audio server went away
    // (a JACK server shut down, PulseAudio restarted, a device unplugged).
    // At most once per open, from a device thread. On the UI thread the
    // receiver calls CAudioEngine::OnDeviceLost.
    virtual void PostWaveOutLost() {}
    // The engine's render lead has grown after an underrun. From the render
    // thread; the UI shows the new lead.
    virtual void PostLeadChanged() {}
};

// What the engine learns of every period the device plays. Called on the
// device's playing thread (the audio callback): an implementation must not
// allocate, free, wait on a lock or print.
class IWavePeriodClient {
public:
    virtual ~IWavePeriodClient() = default;
    // Before the device takes the period's `frames` frames from its queue;
    // `played` frames (wrapping at 2^32) were played before them. What is
    // written into the ring for those frames now is what they play.
    virtual void OnPeriod(uint32_t played, uint32_t frames) = 0;
    // The device reports that it missed a deadline (an xrun): a gap was heard.
    virtual void OnDeviceUnderrun() = 0;
};

// All operations but PlayedFrames and DataWritten are called on one thread,
// the UI thread; those two are called by the render thread.
class IWaveOutDevice {
public:
    virtual ~IWaveOutDevice() = default;  // closes the device

    // True only for the one format the program plays: 44100 Hz, mono, 16 bit.
    virtual bool QueryFormat(const WaveFormat& format) = 0;
    // Opens the output; playing starts at once (silence while nothing is
    // queued). Buffer-done notices go to `notify`. False when no device opens.
    virtual bool Open(const WaveFormat& format, IWaveNotify* notify) = 0;
    // While paused nothing is taken from the queue and no frame is counted.
    virtual void Pause() = 0;
    virtual void Restart() = 0;
    // Sets WHDR_PREPARED; false for a header without data.
    virtual bool Prepare(WaveHeader* header) = 0;
    // Queues a prepared buffer behind the others; WHDR_DONE is cleared now and
    // set again, followed by a notice, once its last byte has been played.
    virtual bool Write(WaveHeader* header) = 0;
    // Clears WHDR_PREPARED; false while the buffer is queued.
    virtual bool Unprepare(WaveHeader* header) = 0;
    // Stops playing and returns every queued buffer marked done, each with a
    // notice; the frame count starts again from 0.
    virtual void Reset() = 0;
    // False when the device reports an error; the device is closed all the same.
    virtual bool Close() = 0;
    // Frames played since the device was opened (or reset), wrapping at 2^32.
    // Acquires what the playing thread had done when it counted them.
    virtual uint32_t PlayedFrames() = 0;
    // Called by the thread that writes ahead into queued buffers after each
    // write: releases the bytes to the playing thread, which acquires them
    // before it copies from a buffer. A device that does not read the bytes
    // needs nothing here.
    virtual void DataWritten() {}
    // Set before Open (UI thread): told of every period from then on.
    virtual void SetPeriodClient(IWavePeriodClient* client) { (void)client; }
    // The audio system's own words for the last failed Open or for a lost
    // stream; empty when it gave none. UI thread.
    virtual QString LastError() const { return {}; }
    // True once the audio system has taken the open stream away. Any thread.
    virtual bool IsLost() const { return false; }
};

// True for the stream's format: PCM, 44100 Hz, 1 channel, 16 bit, 2 bytes per
// frame, 88200 bytes per second.
inline bool IsStreamFormat(const WaveFormat& f) {
    return f.m_nFormatTag == WaveFormat::kPcm && f.m_nChannels == 1 &&
           f.m_nSamplesPerSec == 44100 && f.m_nBitsPerSample == 16 && f.m_nBlockAlign == 2 &&
           f.m_nAvgBytesPerSec == 88200;
}
