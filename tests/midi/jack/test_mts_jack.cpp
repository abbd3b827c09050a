// The MIDI Tuning Standard messages through a real JACK server: what an
// external synthesizer set to each method receives from the program's MIDI
// Out, byte for byte and in order, the long single-note messages included.
#include <gtest/gtest.h>

#include "common/JackMidiPeer.h"
#include "common/JackServer.h"
#include "common/PerformanceFixture.h"
#include "midi/CTuningSender.h"
#include "midi/device/CRtMidiDevices.h"
#include "tuning/ScaleTuning.h"

namespace test_mts_jack {

namespace {

using Bytes = std::vector<unsigned char>;

TEST(MtsJack, EachMethodReachesTheDeviceWhole) {
    std::string why;
    ASSERT_TRUE(JackServerRunning(&why)) << why;
    JackMidiPeer peer;
    CRtMidiDevices devices({RtMidi::UNIX_JACK});
    RecordingPerformance perf(&devices);
    perf.Create();
    ASSERT_TRUE(ConnectToPeer(perf, devices, peer, &why)) << why;

    const std::array<double, 12> cents{10.26,  -13.69, 3.42,   20.53, -3.42, 13.69,
                                       -10.26, 6.84,   -17.11, 0.0,   17.11, -6.84};
    perf.SetBaseFrequency(442.0);
    const TuningMessage gs = BuildTuningMessage(kEqualTuningBytes.data());
    for (TuningMethod method : {TuningMethod::GsScaleTuning, TuningMethod::MtsOctaveTuning,
                                TuningMethod::MtsSingleNoteTuning}) {
        SCOPED_TRACE(int(method));
        perf.m_tuningSender.SetMethod(method);
        // A phrase played five semitones up.
        perf.SendTemperamentTuning(gs.data(), cents, 5);
        const TuningSends sends =
            CTuningSender::TemperamentSends(method, gs.data(), int(gs.size()), cents, 5, 442.0);
        std::vector<Bytes> expected;
        for (uint32_t w : sends.m_shortBefore) expected.push_back(ShortBytes(w));
        for (const auto& m : sends.m_sysEx) expected.emplace_back(m.begin(), m.end());
        ASSERT_TRUE(PumpUntil([&] { return peer.ReceivedCount() >= expected.size(); }, 10000))
            << "received " << peer.ReceivedCount() << " of " << expected.size();
        EXPECT_EQ(peer.Received(), expected);
        peer.Clear();
    }
}

}  // namespace

}  // namespace test_mts_jack
