#include "midi/CMidiPort.h"

#include <QCoreApplication>

#include "app/MessageBox.h"
#include "midi/CSteadyClock.h"

namespace {
IClock* SteadyClock() {
    static CSteadyClock s_clock;
    return &s_clock;
}
}  // namespace

CMidiPort::CMidiPort() : m_pClock(SteadyClock()) {}
CMidiPort::~CMidiPort() = default;

void CMidiPort::SetLock(CMidiOutLock* lock) {
    m_pLock = lock;
    m_pLock->SetCompletionHook([this] { FinishCompletedSysEx(); });
}

bool CMidiPort::OpenPorts(IMidiNotify* window) {
    if (!m_pDevices || !m_pLock) return false;
    CMidiOutLockGuard guard(m_pLock);
    if (!m_hMidiIn && m_pnInDevice) m_hMidiIn = m_pDevices->OpenIn(*m_pnInDevice, window);
    if (!m_hMidiOut && m_pnOutDevice) {
        m_hMidiOut = m_pDevices->OpenOut(*m_pnOutDevice, window);
        if (m_hMidiOut) ++m_nOutGeneration;
    }
    m_bOutOpen = m_hMidiOut ? 1 : 0;
    return m_hMidiIn != nullptr;
}

bool CMidiPort::ClosePorts() {
    if (m_hMidiIn) {
        CMidiOutLockGuard guard(m_pLock);
        m_hMidiIn.reset();
    }
    if (m_hMidiOut) {
        m_bOutOpen = 0;
        CMidiOutLockGuard guard(m_pLock);
        m_hMidiOut->Reset();
        m_hMidiOut.reset();
        ++m_nOutGeneration;
        // The device is gone: its pending long messages will never report
        // done, so their holds are given back here.
        AbandonInFlight();
    }
    return true;
}

void CMidiPort::StartInput() {
    if (!m_hMidiIn) return;
    CMidiOutLockGuard guard(m_pLock);
    m_hMidiIn->Start();
}

void CMidiPort::StopInput() {
    if (!m_hMidiIn) return;
    CMidiOutLockGuard guard(m_pLock);
    m_hMidiIn->Reset();
    m_hMidiIn->Stop();
}

int CMidiPort::SendSysEx(const uint8_t* bytes, int length) {
    auto header = std::make_unique<MidiHeader>();
    header->data.assign(bytes, bytes + (length > 0 ? length : 0));
    return SendHeader(std::move(header));
}

int CMidiPort::SendSysEx(const uint8_t* bytes, int length,
                         const std::array<double, 12>& exactCents) {
    auto header = std::make_unique<MidiHeader>();
    header->data.assign(bytes, bytes + (length > 0 ? length : 0));
    header->exactCents = exactCents;
    return SendHeader(std::move(header));
}

int CMidiPort::SendHeader(std::unique_ptr<MidiHeader> header) {
    MidiHeader* raw = header.get();

    m_pLock->LockForHold();
    int result = m_hMidiOut ? m_hMidiOut->PrepareHeader(raw) : 1;
    if (result != 0) {
        m_pLock->ReleaseHold();
        ShowMessage(QCoreApplication::translate("CMidiPort", kSysExPrepareFailed));
        return result;
    }
    {
        // Registered before the send: the device may report done at once,
        // even before SendLong returns.
        std::lock_guard<std::mutex> guard(m_inFlightLock);
        m_inFlight.push_back({std::move(header), m_pClock->NowMicros()});
    }
    result = m_hMidiOut->SendLong(raw);
    if (result != 0) {
        m_hMidiOut->UnprepareHeader(raw);
        {
            std::lock_guard<std::mutex> guard(m_inFlightLock);
            m_inFlight.remove_if([raw](const InFlight& f) { return f.header.get() == raw; });
        }
        m_pLock->ReleaseHold();
        ShowMessage(QCoreApplication::translate("CMidiPort", kSysExWriteFailed));
        return result;
    }
    return 0;  // the hold stays until FinishSysEx
}

bool CMidiPort::FinishSysEx(MidiHeader* header) {
    if (!header) return false;
    std::unique_ptr<MidiHeader> owned;
    {
        std::lock_guard<std::mutex> guard(m_inFlightLock);
        for (auto it = m_inFlight.begin(); it != m_inFlight.end(); ++it) {
            if (it->header.get() != header) continue;
            // A notice for a header we no longer track (already finished, or
            // abandoned) is stale and ignored.
            if (!(header->flags.load() & MHDR_DONE)) return false;
            owned = std::move(it->header);
            m_inFlight.erase(it);
            break;
        }
    }
    if (!owned) return false;
    // The device call is made without taking the lock: the hold of this very
    // send is what keeps other threads away.
    const int result = m_hMidiOut ? m_hMidiOut->UnprepareHeader(header) : 0;
    if (result != 0) {
        m_failed.push_back(std::move(owned));
        m_pLock->ReleaseHold();
        ShowMessage(QCoreApplication::translate("CMidiPort", kSysExUnprepareFailed));
        return false;
    }
    owned.reset();
    m_pLock->ReleaseHold();
    return true;
}

void CMidiPort::FinishCompletedSysEx() {
    for (;;) {
        MidiHeader* done = nullptr;
        size_t expired = 0;
        {
            std::lock_guard<std::mutex> guard(m_inFlightLock);
            const int64_t now = m_pClock->NowMicros();
            const int64_t timeout =
                std::chrono::duration_cast<std::chrono::microseconds>(kSysExTimeout).count();
            for (auto it = m_inFlight.begin(); it != m_inFlight.end();) {
                if (it->header->flags.load() & MHDR_DONE) {
                    done = it->header.get();
                    break;
                }
                if (now - it->nSentMicros > timeout) {
                    m_failed.push_back(std::move(it->header));
                    it = m_inFlight.erase(it);
                    ++expired;
                } else {
                    ++it;
                }
            }
        }
        for (size_t i = 0; i < expired; ++i) m_pLock->ReleaseHold();
        if (!done) return;
        FinishSysEx(done);
    }
}

void CMidiPort::AbandonInFlight() {
    std::list<InFlight> abandoned;
    {
        std::lock_guard<std::mutex> guard(m_inFlightLock);
        abandoned.swap(m_inFlight);
    }
    // The device is closed by now: nothing refers to these headers any more.
    for (size_t i = 0; i < abandoned.size(); ++i) m_pLock->ReleaseHold();
}

bool CMidiPort::SendShortMsg(uint32_t word) {
    if (!m_hMidiOut) return false;
    return m_hMidiOut->SendShort(word) == 0;
}

bool CMidiPort::SendShortLocked(uint32_t word) {
    CMidiOutLockGuard guard(m_pLock);
    return SendShortMsg(word);
}

bool CMidiPort::SendShortIfGeneration(uint64_t generation, uint32_t word) {
    CMidiOutLockGuard guard(m_pLock);
    if (generation != m_nOutGeneration.load() || !m_bOutOpen) return false;
    return SendShortMsg(word);
}

size_t CMidiPort::SysExInFlight() const {
    std::lock_guard<std::mutex> guard(m_inFlightLock);
    return m_inFlight.size();
}
