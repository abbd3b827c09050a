#include "memory/SmfMemory.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "memory/Recording.h"
#include "midi/NoteEvent.h"

namespace {

constexpr int kPercussionChannel = 9;  // MIDI channel 10
// A memory's times are waited for as signed 32-bit differences; later ones
// would be sent at once.
constexpr double kMaxRelativeMs = double(std::numeric_limits<int32_t>::max());

bool IsNoteMessage(const SmfEvent& e) {
    if (!e.IsChannelMessage() || e.m_bytes.size() < 3) return false;
    const uint8_t kind = e.m_bytes[0] & 0xF0;
    return kind == 0x80 || kind == 0x90;
}

bool IsNoteOnMessage(const SmfEvent& e) {
    return IsNoteMessage(e) && (e.m_bytes[0] & 0xF0) == 0x90 && e.m_bytes[2] != 0;
}

}  // namespace

std::vector<uint8_t> ShortMessageBytes(uint32_t word) {
    const uint8_t status = NoteEvent::Status(word);
    if (status < 0x80 || status >= 0xF0) return {};
    const uint8_t kind = status & 0xF0;
    if (kind == 0xC0 || kind == 0xD0) return {status, uint8_t(NoteEvent::Data1(word) & 0x7F)};
    return {status, uint8_t(NoteEvent::Data1(word) & 0x7F), uint8_t(NoteEvent::Data2(word) & 0x7F)};
}

int SmfStartNote(const CPhrase& memory) { return 60 + memory.m_nFirstPitchClass % 12; }

std::vector<SmfEvent> MemoryToSmfEvents(const CPhrase& memory,
                                        const std::vector<std::vector<uint8_t>>& setup) {
    std::vector<SmfEvent> events;
    for (const std::vector<uint8_t>& m : setup)
        if (!m.empty()) events.push_back({0.0, m, 0});
    const int start = SmfStartNote(memory);
    const int n = std::clamp(memory.m_nCount, 0, memory.m_nCapacity);
    double due = 0.0;
    for (size_t i = 0; i < size_t(n); ++i) {
        uint32_t word = memory.m_events[i];
        if (NoteEvent::IsNote(word)) {
            const int note = int(int8_t(NoteEvent::Data1(word))) + start;
            if (note < 0 || note > 127) continue;
            word = NoteEvent::WithData1(word, uint8_t(note));
        }
        std::vector<uint8_t> bytes = ShortMessageBytes(word);
        if (bytes.empty()) continue;
        // When playback sends it: at its time, read as a signed 32-bit
        // number, or at once after the event before when that time has
        // passed (a memory read from a .kvx may hold times out of order).
        due = std::max(due, double(std::max<int32_t>(int32_t(memory.m_times[i]), 0)));
        events.push_back({due, std::move(bytes), 0});
    }
    return events;
}

QByteArray MemoryToStandardMidiFile(const CPhrase& memory,
                                    const std::vector<std::vector<uint8_t>>& setup) {
    return WriteStandardMidiFile(MemoryToSmfEvents(memory, setup));
}

std::vector<int> SmfChannelsWithNotes(const SmfContent& content) {
    bool has[16] = {};
    for (const SmfEvent& e : content.m_events)
        if (IsNoteOnMessage(e)) has[e.m_bytes[0] & 0x0F] = true;
    std::vector<int> channels;
    for (int c = 0; c < 16; ++c)
        if (has[c]) channels.push_back(c);
    return channels;
}

int SmfDefaultChannel(const SmfContent& content) {
    const std::vector<int> channels = SmfChannelsWithNotes(content);
    for (int c : channels)
        if (c != kPercussionChannel) return c;
    return channels.empty() ? -1 : channels.front();
}

std::optional<SmfImport> ImportSmfIntoMemory(const SmfContent& content, int channel,
                                             CPhrase& memory, QString* error) {
    SmfImport result;
    result.m_channels = SmfChannelsWithNotes(content);
    if (channel < 0) channel = SmfDefaultChannel(content);
    if (channel < 0 || std::find(result.m_channels.begin(), result.m_channels.end(), channel) ==
                           result.m_channels.end()) {
        if (error)
            *error =
                channel < 0
                    ? QCoreApplication::translate("Smf", "このファイルには音符がありません。")
                    : QCoreApplication::translate("Smf", "チャンネル %1 には音符がありません。")
                          .arg(channel + 1);
        return std::nullopt;
    }
    result.m_nChannel = channel;

    // The channel's notes as the recording buffer would hold them: absolute
    // notes, times in milliseconds, channel 1.
    CPhrase recording(memory.m_nCapacity);
    recording.m_nFirstPitchClass = memory.m_nFirstPitchClass;
    double firstMs = -1.0;
    double lastMs = 0.0;
    // Where the file releases each note after the clip, relative: -1 none.
    std::array<double, 128> releaseAfterClip;
    releaseAfterClip.fill(-1.0);
    int total = 0;
    for (const SmfEvent& e : content.m_events) {
        if (!IsNoteMessage(e) || (e.m_bytes[0] & 0x0F) != channel) continue;
        ++total;
        if (firstMs < 0.0) firstMs = std::round(e.m_dMilliseconds);
        const double ms = std::round(e.m_dMilliseconds);
        lastMs = std::max(lastMs, ms - firstMs);
        if (ms - firstMs > kMaxRelativeMs || recording.m_nCount >= recording.m_nCapacity) {
            const bool release = (e.m_bytes[0] & 0xF0) == 0x80 || e.m_bytes[2] == 0;
            double& at = releaseAfterClip[e.m_bytes[1] & 0x7F];
            if (release && at < 0.0) at = ms - firstMs;
            continue;
        }
        const uint8_t status =
            (e.m_bytes[0] & 0xF0) == 0x90 ? NoteEvent::kNoteOn : NoteEvent::kNoteOff;
        const uint32_t word = NoteEvent::Make(status, e.m_bytes[1], e.m_bytes[2]);
        if (recording.m_nCount == 0 && NoteEvent::IsNoteOn(word))
            recording.m_nFirstPitchClass = e.m_bytes[1] % 12;
        // Times count from the first note, which makes them fit 32 bits.
        recording.Append(word, uint32_t(ms - firstMs));
    }
    const int kept = recording.m_nCount;
    if (total > kept) {
        // A note the clip cut off before its release is released where the
        // file releases it, or with the channel's last note: a memory never
        // holds a note that does not end. A full memory makes room for those
        // note-offs by leaving out its last note-ons.
        int releasedByFile = 0;
        const int dropped = CloseHeldNotes(recording, [&](int note) {
            const double at = note < 128 ? releaseAfterClip[size_t(note)] : -1.0;
            if (at >= 0.0) ++releasedByFile;
            return uint32_t(std::min(at >= 0.0 ? at : lastMs, kMaxRelativeMs));
        });
        result.m_nClipped = total - kept + dropped - releasedByFile;
    }
    result.m_nEvents = recording.m_nCount;
    StoreRecording(memory, recording);
    return result;
}
