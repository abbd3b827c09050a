#pragma once
// Finishes the audio of a take whose recording was cut off (the program was
// killed, the machine went down): the FLAC file then holds whole frames
// (libFLAC writes each frame in one piece), perhaps a last one cut short,
// and a stream header whose length says "unknown", which libsndfile reads
// but other players may not seek in. The repair writes every sample that
// decodes into a new file, which then takes the old one's place: an ordinary
// FLAC file of what was recorded. (libsndfile does not say reliably whether
// its decoder met a frame cut short, so the file is never patched in place.)
// A file with no decodable sample is left as it is (its take has no audio);
// so is one that cannot be rewritten (no room on the disk): it still reads.
#include <QString>
#include <cstdint>

struct TakeRepair {
    enum class Outcome {
        Finished,    // the file was whole: left as it was
        Rewritten,   // its decodable samples written anew
        Unreadable,  // no sample decodes: left as it was
        Failed,      // could not be repaired (m_strDetail): left as it was
    };
    Outcome m_outcome = Outcome::Failed;
    uint64_t m_nFrames = 0;  // samples the file holds (decodable ones)
    int m_nSampleRate = 0;
    QString m_strDetail;

    static TakeRepair Repair(const QString& path);
};
