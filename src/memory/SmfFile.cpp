#include "memory/SmfFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kSysExEscape = 0xF7;
constexpr uint8_t kEndOfTrack = 0x2F;
constexpr uint8_t kTempo = 0x51;
// The longest variable-length number: 4 bytes, 28 bits.
constexpr int kMaxNumberBytes = 4;
constexpr uint32_t kMaxDelta = 0x0FFFFFFF;

void PutNumber(QByteArray& out, uint32_t value) {
    value &= 0x0FFFFFFF;
    uint8_t bytes[kMaxNumberBytes];
    int n = 0;
    do {
        bytes[n++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0 && n < kMaxNumberBytes);
    while (n > 1) out += char(bytes[--n] | 0x80);
    out += char(bytes[0]);
}

void Put32(QByteArray& out, uint32_t v) {
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Data bytes that follow a channel status: one for program change and
// channel pressure, two for the others.
int DataBytes(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

struct RawEvent {
    uint64_t tick;
    std::vector<uint8_t> bytes;
    int track;
};

// Reads the events of one track chunk into `events` (and tempo changes into
// `tempos`); false when the track broke off before its end-of-track event.
class TrackReader {
public:
    TrackReader(const uint8_t* data, size_t size, int track)
        : m_p(data), m_end(data + size), m_nTrack(track) {}

    bool Read(std::vector<RawEvent>& events, std::vector<std::pair<uint64_t, uint32_t>>& tempos,
              size_t limit) {
        uint64_t tick = 0;
        // The format cancels running status at a system-exclusive or meta
        // event; some writers rely on it across them all the same, and a data
        // byte there can mean nothing else, so it is kept.
        uint8_t running = 0;
        while (m_p < m_end) {
            if (events.size() >= limit) return false;
            uint32_t delta = 0;
            if (!Number(&delta)) return false;
            tick += delta;
            if (m_p >= m_end) return false;
            uint8_t status = *m_p;
            if (status >= 0x80) {
                ++m_p;
            } else if (running == 0) {
                return false;  // a data byte with no status to repeat
            } else {
                status = running;
            }
            std::vector<uint8_t> bytes{status};
            if (status < 0xF0) {
                running = status;
                for (int i = 0; i < DataBytes(status); ++i) {
                    if (m_p >= m_end || *m_p >= 0x80) return false;
                    bytes.push_back(*m_p++);
                }
            } else if (status == kSysEx || status == kSysExEscape) {
                uint32_t length = 0;
                if (!Number(&length) || length > size_t(m_end - m_p)) return false;
                bytes.insert(bytes.end(), m_p, m_p + length);
                m_p += length;
            } else if (status == kMeta) {
                if (m_p >= m_end) return false;
                const uint8_t type = *m_p++;
                uint32_t length = 0;
                if (type >= 0x80 || !Number(&length) || length > size_t(m_end - m_p)) return false;
                bytes.push_back(type);
                bytes.insert(bytes.end(), m_p, m_p + length);
                m_p += length;
                if (type == kEndOfTrack) return true;
                if (type == kTempo && length == 3) {
                    const uint32_t us = uint32_t(bytes[2]) << 16 | bytes[3] << 8 | bytes[4];
                    if (us > 0) tempos.emplace_back(tick, us);
                }
            } else {
                return false;  // system common and real-time bytes do not belong in a file
            }
            events.push_back({tick, std::move(bytes), m_nTrack});
        }
        // A track without its end-of-track event is read to its end.
        return true;
    }

private:
    bool Number(uint32_t* value) {
        uint32_t v = 0;
        for (int i = 0; i < kMaxNumberBytes; ++i) {
            if (m_p >= m_end) return false;
            const uint8_t b = *m_p++;
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80)) {
                *value = v;
                return true;
            }
        }
        return false;
    }

    const uint8_t* m_p;
    const uint8_t* m_end;
    int m_nTrack;
};

bool Refuse(QString* error, const QString& reason) {
    if (error) *error = reason;
    return false;
}

}  // namespace

QByteArray WriteStandardMidiFile(const std::vector<SmfEvent>& events) {
    QByteArray track;
    // Tempo first: 500,000 us per quarter note = 07 A1 20.
    track += QByteArray::fromHex("00FF510307A120");
    uint64_t previous = 0;
    for (const SmfEvent& e : events) {
        if (e.m_bytes.empty()) continue;
        const uint64_t time = uint64_t(std::max(0.0, std::round(e.m_dMilliseconds)));
        uint64_t delta = time > previous ? time - previous : 0;
        // A delta time holds 28 bits (3.1 days of milliseconds); a longer
        // pause goes in steps, each ending in an empty text event that
        // readers pass over.
        while (delta > kMaxDelta) {
            PutNumber(track, kMaxDelta);
            track += QByteArray::fromHex("FF0100");
            delta -= kMaxDelta;
        }
        PutNumber(track, uint32_t(delta));
        previous = std::max(previous, time);
        const uint8_t status = e.m_bytes[0];
        if (status == kSysEx || status == kSysExEscape) {
            track += char(status);
            PutNumber(track, uint32_t(e.m_bytes.size() - 1));
            track.append(reinterpret_cast<const char*>(e.m_bytes.data()) + 1,
                         qsizetype(e.m_bytes.size() - 1));
        } else if (status == kMeta && e.m_bytes.size() >= 2) {
            track += char(kMeta);
            track += char(e.m_bytes[1]);
            PutNumber(track, uint32_t(e.m_bytes.size() - 2));
            track.append(reinterpret_cast<const char*>(e.m_bytes.data()) + 2,
                         qsizetype(e.m_bytes.size() - 2));
        } else {
            track.append(reinterpret_cast<const char*>(e.m_bytes.data()),
                         qsizetype(e.m_bytes.size()));
        }
    }
    track += QByteArray::fromHex("00FF2F00");

    QByteArray file("MThd");
    Put32(file, 6);
    file += QByteArray::fromHex("00000001");  // format 0, one track
    file += char(kSmfTicksPerQuarter >> 8);
    file += char(kSmfTicksPerQuarter & 0xFF);
    file += "MTrk";
    Put32(file, uint32_t(track.size()));
    return file + track;
}

std::optional<SmfContent> ReadStandardMidiFile(QByteArrayView bytes, QString* error) {
    if (bytes.size() > kMaxSmfBytes) {
        Refuse(error, QCoreApplication::translate(
                          "Smf", "ファイルが大きすぎます(%1 MiB まで読み込めます)。")
                          .arg(kMaxSmfBytes / (1024 * 1024)));
        return std::nullopt;
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t size = size_t(bytes.size());
    // An SMF wrapped in a RIFF "RMID" file: the "data" chunk holds it.
    if (size >= 12 && std::equal(p, p + 4, "RIFF") && std::equal(p + 8, p + 12, "RMID")) {
        size_t at = 12;
        while (at + 8 <= size && !std::equal(p + at, p + at + 4, "data")) {
            const uint32_t length =
                uint32_t(p[at + 4]) | p[at + 5] << 8 | p[at + 6] << 16 | uint32_t(p[at + 7]) << 24;
            at += 8 + size_t(length) + (length & 1);
        }
        if (at + 8 <= size) {
            p += at + 8;
            size -= at + 8;
        }
    }
    if (size < 14 || !std::equal(p, p + 4, "MThd") || Get32(p + 4) < 6) {
        Refuse(error, QCoreApplication::translate("Smf", "Standard MIDI File ではありません。"));
        return std::nullopt;
    }
    SmfContent content;
    content.m_nFormat = Get16(p + 8);
    const uint16_t division = Get16(p + 12);
    if (content.m_nFormat == 2) {
        Refuse(error,
               QCoreApplication::translate(
                   "Smf",
                   "形式 2 の Standard MIDI File は読み込めません(形式 0 と 1 を読み込めます)。"));
        return std::nullopt;
    }
    if (content.m_nFormat > 2) {
        Refuse(error,
               QCoreApplication::translate("Smf", "Standard MIDI File の形式 %1 は読み込めません。")
                   .arg(content.m_nFormat));
        return std::nullopt;
    }
    // Milliseconds of one tick: with ticks per quarter note they follow the
    // tempo; with SMPTE time they are fixed.
    double smpteTickMs = 0.0;
    if (division & 0x8000) {
        const int fps = -int(int8_t(division >> 8));
        const int ticksPerFrame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || ticksPerFrame == 0) {
            Refuse(error, QCoreApplication::translate("Smf", "時間の単位が読み取れません。"));
            return std::nullopt;
        }
        smpteTickMs = 1000.0 / ((fps == 29 ? 29.97 : double(fps)) * ticksPerFrame);
    } else if (division == 0) {
        Refuse(error, QCoreApplication::translate("Smf", "時間の単位が読み取れません。"));
        return std::nullopt;
    }

    std::vector<RawEvent> raw;
    std::vector<std::pair<uint64_t, uint32_t>> tempos;
    size_t at = 8 + Get32(p + 4);
    if (at > size) at = size;
    while (at + 8 <= size) {
        const uint32_t length = Get32(p + at + 4);
        const bool isTrack = std::equal(p + at, p + at + 4, "MTrk");
        const size_t start = at + 8;
        const size_t available = size - start;
        if (isTrack) {
            // A chunk longer than the file is read as far as the file goes.
            const size_t n = std::min<size_t>(length, available);
            if (n < length) content.m_bDamaged = true;
            TrackReader reader(p + start, n, content.m_nTracks++);
            if (!reader.Read(raw, tempos, kMaxSmfEvents)) content.m_bDamaged = true;
            if (raw.size() >= kMaxSmfEvents) break;
        }
        if (length > available) break;
        at = start + length;
    }
    if (content.m_nTracks == 0) {
        Refuse(error, QCoreApplication::translate("Smf", "トラックがありません。"));
        return std::nullopt;
    }

    std::stable_sort(raw.begin(), raw.end(),
                     [](const RawEvent& a, const RawEvent& b) { return a.tick < b.tick; });
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Walks the tempo map along the sorted events: milliseconds at the last
    // tempo change plus the ticks since then at that tempo.
    size_t nextTempo = 0;
    uint64_t segmentTick = 0;
    double segmentMs = 0.0;
    double tickMs = double(kSmfMicrosecondsPerQuarter) / 1000.0 / std::max<int>(division, 1);
    content.m_events.reserve(raw.size());
    for (RawEvent& e : raw) {
        double ms = 0.0;
        if (smpteTickMs > 0.0) {
            ms = double(e.tick) * smpteTickMs;
        } else {
            while (nextTempo < tempos.size() && tempos[nextTempo].first <= e.tick) {
                segmentMs += double(tempos[nextTempo].first - segmentTick) * tickMs;
                segmentTick = tempos[nextTempo].first;
                tickMs = tempos[nextTempo].second / 1000.0 / division;
                ++nextTempo;
            }
            ms = segmentMs + double(e.tick - segmentTick) * tickMs;
        }
        content.m_events.push_back({ms, std::move(e.bytes), e.track});
    }
    return content;
}

bool ReadSmfFileBytes(const QString& path, QByteArray* bytes, QString* error) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return Refuse(error, QCoreApplication::translate("Smf", "ファイルを開けません。"));
    *bytes = file.read(kMaxSmfBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return Refuse(error, QCoreApplication::translate("Smf", "ファイルを読めません。"));
    if (bytes->size() > kMaxSmfBytes)
        return Refuse(error, QCoreApplication::translate(
                                 "Smf", "ファイルが大きすぎます(%1 MiB まで読み込めます)。")
                                 .arg(kMaxSmfBytes / (1024 * 1024)));
    return true;
}
