// What a screen reader hears from the keyboard view: its name, the notes that
// sound and the mode and memory, and the events that tell it they changed,
// sent on the UI thread however the notes arrive.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QThread>
#include <thread>

#include "app/ProfileSandbox.h"
#include "common/PerformanceFixture.h"
#include "midi/NoteEvent.h"
#include "keyboard/ui/KeyboardView.h"
#include "keyboard/ui/CViewAccessible.h"

namespace test_view_accessible {

namespace {

using NoteEvent::Make;

struct SentEvent {
    QAccessible::Event type;
    QString value;  // a value change's new value
};

// The events sent on the UI thread, recorded by the update handler.
std::vector<SentEvent> g_events;
bool g_offUiThread = false;

void RecordEvent(QAccessibleEvent* event) {
    if (QThread::currentThread() != qApp->thread()) g_offUiThread = true;
    SentEvent e{event->type(), {}};
    if (event->type() == QAccessible::ValueChanged)
        e.value = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
    g_events.push_back(e);
}

struct ViewAccessible : ::testing::Test {
    void SetUp() override {
        view = std::make_unique<KeyboardView>(perf);
        view->OnCreate();
        g_events.clear();
        g_offUiThread = false;
        previous = CViewAccessible::SetEventSink(&RecordEvent);
        // As Qt tells the view when an assistive client starts listening
        // (the offscreen platform has no accessibility bridge to do it, and
        // Qt drops the events with no client: the recorder takes them).
        view->accessibilityActiveChanged(true);
        QCoreApplication::processEvents();
        g_events.clear();
    }
    void TearDown() override {
        CViewAccessible::SetEventSink(previous);
        view.reset();
    }
    QString Text(QAccessible::Text t) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view.get());
        return iface ? iface->text(t) : QStringLiteral("(no interface)");
    }
    std::vector<QString> ValuesSent() {
        std::vector<QString> values;
        for (const SentEvent& e : g_events)
            if (e.type == QAccessible::ValueChanged) values.push_back(e.value);
        return values;
    }
    int Count(QAccessible::Event type) {
        return int(std::count_if(g_events.begin(), g_events.end(),
                                 [type](const SentEvent& e) { return e.type == type; }));
    }
    // Plays `words` on a thread of its own, as the MIDI In dispatch does, and
    // returns once it is done; the UI thread has handled nothing meanwhile.
    void DispatchOffUiThread(std::vector<uint32_t> words) {
        std::thread dispatch([&] {
            for (uint32_t w : words) view->Perf().DispatchNoteEvent(w, 0);
        });
        dispatch.join();
    }

    ProfileSandbox profile;
    CLoopbackMidiDevices devices;
    Performance perf{&devices};  // outlives the view
    std::unique_ptr<KeyboardView> view;
    CViewAccessible::EventSink previous = nullptr;
};

TEST_F(ViewAccessible, NamesTheViewAndReadsTheChordHeldAndReleased) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Client);
    EXPECT_EQ(Text(QAccessible::Name), QStringLiteral("鍵盤"));
    EXPECT_EQ(Text(QAccessible::Value), QStringLiteral("鳴っている音はありません"));

    // Out of order, the text is from low to high.
    DispatchOffUiThread({Make(0x90, 67, 100), Make(0x90, 60, 100), Make(0x90, 64, 100)});
    ASSERT_TRUE(PumpUntil([&] { return !ValuesSent().empty(); }));
    QCoreApplication::processEvents();
    const QString chord = QStringLiteral("C4, E4, G4 が鳴っています");
    EXPECT_EQ(Text(QAccessible::Value), chord);
    EXPECT_EQ(Text(QAccessible::Description), chord + QStringLiteral("。状態: 演奏"));
    // Three notes before the UI thread ran: one refresh, one event each.
    EXPECT_EQ(ValuesSent(), std::vector<QString>{chord});
    EXPECT_EQ(Count(QAccessible::DescriptionChanged), 1);

    g_events.clear();
    for (int note : {60, 64, 67}) view->Perf().DispatchNoteEvent(Make(0x80, uint8_t(note), 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return Text(QAccessible::Value) ==
                                       QStringLiteral("鳴っている音はありません"); }));
    ASSERT_TRUE(PumpUntil([&] {
        const auto v = ValuesSent();
        return !v.empty() && v.back() == QStringLiteral("鳴っている音はありません");
    }));
    // A few events for three releases at most, never one per repaint.
    EXPECT_LE(ValuesSent().size(), 3u);
    EXPECT_FALSE(g_offUiThread);
}

TEST_F(ViewAccessible, ASharpIsNamedAsWindowsShowIt) {
    view->Perf().DispatchNoteEvent(Make(0x90, 61, 100), 0);
    ASSERT_TRUE(PumpUntil([&] { return !ValuesSent().empty(); }));
    EXPECT_EQ(ValuesSent().back(), QString::fromUtf8("C♯4 が鳴っています"));
}

TEST_F(ViewAccessible, ModeAndMemoryChangesAreSentAsTheDescription) {
    view->Perf().SelectMemory(2);  // play mode, memory 3
    ASSERT_TRUE(PumpUntil([&] { return Count(QAccessible::DescriptionChanged) > 0; }));
    EXPECT_TRUE(Text(QAccessible::Description).contains(QStringLiteral("状態: メモリ情報(3)")))
        << Text(QAccessible::Description).toStdString();
    EXPECT_TRUE(Text(QAccessible::Description).endsWith(QStringLiteral("再生")))
        << Text(QAccessible::Description).toStdString();
    // The sounding notes did not change: no value event.
    EXPECT_EQ(Count(QAccessible::ValueChanged), 0);

    g_events.clear();
    view->Perf().OnRecord();
    ASSERT_TRUE(PumpUntil([&] { return Count(QAccessible::DescriptionChanged) > 0; }));
    EXPECT_TRUE(Text(QAccessible::Description).endsWith(QStringLiteral("録音")))
        << Text(QAccessible::Description).toStdString();
}

TEST_F(ViewAccessible, NothingIsSentWhileNoClientListens) {
    view->accessibilityActiveChanged(false);
    view->Perf().DispatchNoteEvent(Make(0x90, 60, 100), 0);
    view->Perf().SelectMemory(1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(g_events.empty());
    // The text is there for whoever asks.
    EXPECT_EQ(Text(QAccessible::Value), QStringLiteral("C4 が鳴っています"));
}

}  // namespace

}  // namespace test_view_accessible
