#pragma once
// The keyboard view's MIDI In and MIDI Out, opened by device number with the
// view as the target of their notices. Incoming data is not handled here:
// the device posts it to the view, which hands each word to its dispatch.
// Short messages are sent by the callers under the port's lock.
#include <QString>
#include <QtGlobal>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "midi/CMidiOutLock.h"
#include "midi/IClock.h"
#include "midi/MidiDevice.h"

// Message texts of the SysEx send.
inline const char* const kSysExPrepareFailed =
    QT_TRANSLATE_NOOP("CMidiPort", "SysExバッファの準備に失敗しました");
inline const char* const kSysExWriteFailed =
    QT_TRANSLATE_NOOP("CMidiPort", "SysExバッファの書き込みに失敗しました");
inline const char* const kSysExUnprepareFailed =
    QT_TRANSLATE_NOOP("CMidiPort", "SysExバッファの後処理に失敗しました");

class CMidiPort {
public:
    CMidiPort();
    virtual ~CMidiPort();  // does not close the devices: the view disconnects first

    void SetDevices(IMidiDevices* devices) { m_pDevices = devices; }
    IMidiDevices* Devices() const { return m_pDevices; }
    void SetInDevice(uint32_t* device) { m_pnInDevice = device; }
    void SetOutDevice(uint32_t* device) { m_pnOutDevice = device; }
    void SetLock(CMidiOutLock* lock);
    // The clock that times the SysEx sends (not owned); a steady clock until
    // set. Set before the first send.
    void SetClock(IClock* clock) { m_pClock = clock; }

    // Opens MIDI In, then MIDI Out; true if MIDI In opened.
    bool OpenPorts(IMidiNotify* window);
    bool ClosePorts();
    void StartInput();
    void StopInput();
    bool IsOutOpen() const { return m_bOutOpen.load(); }

    // Asynchronous system-exclusive send: 0, or an error code after the
    // matching message was shown. On success the lock stays held until
    // FinishSysEx handles the completion on the UI thread.
    int SendSysEx(const uint8_t* bytes, int length);
    // The same for a scale-tuning message, with the exact cents C..B that its
    // bytes stand for (see MidiHeader::exactCents); the bytes sent are the
    // same.
    int SendSysEx(const uint8_t* bytes, int length, const std::array<double, 12>& exactCents);
    // Completion of a SendSysEx (UI thread); true if the header was freed.
    bool FinishSysEx(MidiHeader* header);
    // Finishes every SysEx the device has reported done (UI thread). A send
    // that the device has not completed within kSysExTimeout is given up (a
    // device that vanished never reports done): its hold is released and its
    // header kept until the port is destroyed.
    void FinishCompletedSysEx();
    // 22 bytes take 7 ms on a MIDI cable; two seconds is far beyond any device.
    static constexpr std::chrono::milliseconds kSysExTimeout{2000};

    // One short message on the output. The caller holds the lock; false when
    // no output is open.
    bool SendShortMsg(uint32_t word);
    // The same, taking the lock itself.
    bool SendShortLocked(uint32_t word);

    // Each open of MIDI Out gets a new number. A playback reads it once when it
    // starts (as it would read the output handle) and sends only while the
    // same output is still open: never to a closed port, nor to the next one.
    uint64_t OutGeneration() const { return m_nOutGeneration.load(); }
    bool SendShortIfGeneration(uint64_t generation, uint32_t word);

    size_t SysExInFlight() const;

    std::unique_ptr<IMidiInPort> m_hMidiIn;
    std::unique_ptr<IMidiOutPort> m_hMidiOut;
    uint32_t* m_pnInDevice = nullptr;
    uint32_t* m_pnOutDevice = nullptr;
    std::atomic<int> m_bOutOpen{0};
    CMidiOutLock* m_pLock = nullptr;

private:
    int SendHeader(std::unique_ptr<MidiHeader> header);
    void AbandonInFlight();

    IMidiDevices* m_pDevices = nullptr;
    std::atomic<uint64_t> m_nOutGeneration{0};
    mutable std::mutex m_inFlightLock;
    IClock* m_pClock;
    struct InFlight {
        std::unique_ptr<MidiHeader> header;
        int64_t nSentMicros;
    };
    // SysEx sends whose completion has not been handled; each holds the lock.
    std::list<InFlight> m_inFlight;
    // Headers whose unprepare failed: kept allocated, as the device may still
    // refer to them.
    std::list<std::unique_ptr<MidiHeader>> m_failed;
};
