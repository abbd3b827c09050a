#pragma once
// A created keyboard view on the loopback MIDI devices, for the tests that
// run the view's dialog commands. The profile and the user's data files
// (tuning.txt, the read-me) go to temporary folders that live as long as the
// test program.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "app/CProfile.h"
#include "common/PerformanceFixture.h"
#include "common/SimulatedTime.h"
#include "midi/CLoopbackMidiDevices.h"
#include "keyboard/ui/KeyboardView.h"

inline void UseTemporaryProfile() {
    static QTemporaryDir config;
    static QTemporaryDir data;
    static bool set = false;
    if (!set) {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        set = true;
    }
}

class DialogViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseTemporaryProfile();
        // Every test starts from 440 Hz, whatever an earlier view wrote.
        CProfile().WriteBaseFrequency(440.0);
        CreateView();
    }
    void TearDown() override {
        view.reset();
        perf.reset();
    }
    void CreateView(std::unique_ptr<IWaveOutDevice> audio = nullptr) {
        view.reset();
        perf = std::make_unique<Performance>(&devices, std::move(audio));
        view = std::make_unique<KeyboardView>(*perf);
        // The samples the dialogs play run in simulated time.
        view->Perf().SetClock(clock);
        view->OnCreate();
    }
    // The SysEx messages sent to MIDI Out, in order.
    std::vector<std::vector<uint8_t>> SentSysEx() const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& m : devices.SentMessages())
            if (m.sysEx) out.push_back(m.bytes);
        return out;
    }
    bool WasSent(uint32_t word) const {
        for (uint32_t w : devices.SentShortWords())
            if (w == word) return true;
        return false;
    }
    // Lets the playbacks that the dialogs started run to their end.
    void FinishPlaybacks() { EXPECT_TRUE(RunPlaybacksToEnd(*clock, *perf)); }

    std::shared_ptr<CSimulatedClock> clock = std::make_shared<CSimulatedClock>();
    CLoopbackMidiDevices devices;
    std::unique_ptr<Performance> perf;  // outlives the view
    std::unique_ptr<KeyboardView> view;
};
