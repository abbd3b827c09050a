#pragma once
// Standard MIDI Files: the writer of the program's own files and a reader
// for what other programs write.
//
// The file is a header chunk and track chunks, big-endian:
//   "MThd" 00 00 00 06  format(2)  tracks(2)  division(2)
//   "MTrk" length(4)  events
// An event is a delta time (a variable-length number: 7 bits a byte, high
// bit set on all but the last byte, at most 4 bytes = 0x0FFFFFFF ticks)
// followed by
//   a channel message, whose status byte may be left out when it repeats
//     (running status): 90 3C 64, then 3E 64 for a second note-on;
//   F0 length data       a system-exclusive message (data ends with F7);
//   F7 length data       a continuation or an escaped message;
//   FF type length data  a meta event: 2F end of track, 51 tempo in
//     microseconds per quarter note (3 bytes), 03 track name, ...
// The division is ticks per quarter note (positive), or SMPTE frames per
// second (-24, -25, -29 for 29.97, -30 in the high byte) times ticks per
// frame (low byte).
//
// The program writes format 0 (one track) with 500 ticks per quarter note
// and a tempo of 500,000 microseconds per quarter note, so that one tick is
// one millisecond and the times of a memory go in unchanged.
//
// The reader takes formats 0 and 1, both kinds of division and any tempo
// map, and gives every event with its time in milliseconds. Running status
// is also taken across system-exclusive and meta events, which the format
// does not allow but some writers do. It trusts
// nothing: a file beyond kMaxSmfBytes is refused, at most kMaxSmfEvents
// events are kept, and a track that breaks off (a chunk longer than the
// file, a data byte without a status before it, a number running past the
// chunk) keeps the events read so far and marks the file damaged.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// One message with its time: a channel message (1 to 3 bytes, status
// first), a system-exclusive message (F0 ... F7, whole), or a meta event
// (FF type, then its data).
struct SmfEvent {
    double m_dMilliseconds = 0.0;
    std::vector<uint8_t> m_bytes;
    int m_nTrack = 0;

    bool IsChannelMessage() const {
        return !m_bytes.empty() && m_bytes[0] >= 0x80 && m_bytes[0] < 0xF0;
    }
    bool IsSysEx() const { return !m_bytes.empty() && m_bytes[0] == 0xF0; }
    bool IsMeta() const { return !m_bytes.empty() && m_bytes[0] == 0xFF; }
};

constexpr qsizetype kMaxSmfBytes = 4 * 1024 * 1024;
constexpr size_t kMaxSmfEvents = 250000;
// The program's own timing: 500 ticks of 1 ms per quarter note at 120 beats
// a minute.
constexpr int kSmfTicksPerQuarter = 500;
constexpr uint32_t kSmfMicrosecondsPerQuarter = 500000;

// Writes a format-0 file of `events` (times in whole milliseconds, in
// order; channel messages, system-exclusive messages and meta events as
// SmfEvent holds them), with the tempo first and the end of the track after
// the last event.
QByteArray WriteStandardMidiFile(const std::vector<SmfEvent>& events);

struct SmfContent {
    int m_nFormat = 0;
    int m_nTracks = 0;               // track chunks read
    std::vector<SmfEvent> m_events;  // every track, in time order (track order at equal times)
    bool m_bDamaged = false;         // some track broke off, or the event limit was reached
};

// Reads a whole file. A file that is not a Standard MIDI File at all (no
// header, format 2, a division of 0, no track) returns nothing and the
// reason in `error`.
std::optional<SmfContent> ReadStandardMidiFile(QByteArrayView bytes, QString* error);

// The file's bytes: a regular file only, at most kMaxSmfBytes of it.
bool ReadSmfFileBytes(const QString& path, QByteArray* bytes, QString* error);
