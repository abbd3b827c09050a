// Mouse and computer keys to note events: the hit test, the key table, and
// the press and release rules.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "app/KeySimulation.h"
#include "app/ProfileSandbox.h"
#include "common/PerformanceFixture.h"
#include "keyboard/KeyTable.h"
#include "keyboard/KeyboardGeometry.h"
#include "keyboard/ui/KeyboardView.h"

namespace test_keyboard_input {

namespace {

using KeyboardGeometry::HitTestNote;

struct Hit {
    int x, y, note;
};

const Hit kHits[] = {
    {20, 160, 36},   // C2, the left edge
    {30, 130, 37},   // C#2: the black band is tested first
    {30, 160, 36},   // below the black band: C2
    {450, 130, 84},  // right of the last black slot: C6
    {460, 130, -1},  // beyond the keyboard
    {19, 160, -1},   {20, 119, -1}, {20, 173, 36}, {20, 174, -1},
    {24, 120, 36},   // left of the shifted black slot 0
    {25, 120, 37},   {39, 149, 37}, {39, 150, 38},  // below the band: D2's slot
    {40, 130, 39},   // black slot 1: D#2
    {55, 130, 40},   // black slot 2 has no key: E2 below
    {60, 130, 40},   {64, 130, 40}, {65, 130, 41},  // the E-F boundary at the white slots
    {115, 130, 47},  // slot 6 has no key: B2
    {444, 130, 84},  {445, 149, 84}, {454, 173, 84}, {455, 173, -1},
    {230, 160, 60},  // middle C
    {130, 100, -1},  // on the labels
};

TEST(HitTest, Table) {
    for (const Hit& h : kHits)
        EXPECT_EQ(HitTestNote(h.x, h.y), h.note) << "(" << h.x << ", " << h.y << ")";
}

TEST(HitTest, EveryNoteOfTheKeyboardCanBeHitAndNoOther) {
    std::set<int> notes;
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 474; ++x)
            if (int n = HitTestNote(x, y); n >= 0) notes.insert(n);
    EXPECT_EQ(notes.size(), 49u);
    EXPECT_EQ(*notes.begin(), 36);
    EXPECT_EQ(*notes.rbegin(), 84);
}

// --- the key table --------------------------------------------------------------

struct Key {
    const char* name;
    uint32_t scanCode;
    int qtKey;
    int note;
};
void PrintTo(const Key& row, std::ostream* os) { *os << row.name; }

// Each key by its X keycode (with a Qt key the layout might give it instead)
// and by its Qt key alone, as where there is no scan code.
const Key kKeys[] = {
    {"Z", 52, Qt::Key_Z, 48},         {"S", 39, Qt::Key_S, 49},
    {"X", 53, Qt::Key_X, 50},         {"D", 40, Qt::Key_D, 51},
    {"C", 54, Qt::Key_C, 52},         {"V", 55, Qt::Key_V, 53},
    {"G", 42, Qt::Key_G, 54},         {"B", 56, Qt::Key_B, 55},
    {"H", 43, Qt::Key_H, 56},         {"N", 57, Qt::Key_N, 57},
    {"J", 44, Qt::Key_J, 58},         {"M", 58, Qt::Key_M, 59},
    {"Comma", 59, Qt::Key_Comma, 60}, {"L", 46, Qt::Key_L, 61},
    {"Period", 60, Qt::Key_Period, 62}, {"Semicolon", 47, Qt::Key_Semicolon, 63},
    {"Slash", 61, Qt::Key_Slash, 64}, {"Ro", 97, Qt::Key_Backslash, 65},
    {"BracketRight", 51, Qt::Key_BracketRight, 66},
};

class KeyTableTest : public ::testing::TestWithParam<Key> {};

TEST_P(KeyTableTest, ByScanCodeAndByQtKey) {
    const Key& k = GetParam();
    const KeyBinding note{KeyBinding::Kind::Note, k.note};
    EXPECT_EQ(KeyBindingFor(k.scanCode, k.qtKey), note);
    // The position counts, not the character: a French layout gives W at Z.
    EXPECT_EQ(KeyBindingFor(k.scanCode, Qt::Key_W), note);
    EXPECT_EQ(KeyBindingFor(0, k.qtKey), note);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTableTest, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyTable, OtherKeysPlayNothing) {
    EXPECT_EQ(KeyBindingFor(38, Qt::Key_A).kind, KeyBinding::Kind::None);  // A
    EXPECT_EQ(KeyBindingFor(10, Qt::Key_1).kind, KeyBinding::Kind::None);  // digit 1
    EXPECT_EQ(KeyBindingFor(0, Qt::Key_1).kind, KeyBinding::Kind::None);
    EXPECT_EQ(KeyBindingFor(0, Qt::Key_A).kind, KeyBinding::Kind::None);
    // A key whose scan code is not in the table, even if its character is.
    EXPECT_EQ(KeyBindingFor(38, Qt::Key_Z).kind, KeyBinding::Kind::None);
    EXPECT_EQ(KeyBindingNote(KeyBinding{}, 60), -1);
}

TEST(KeyTable, ArrowsReplayTheLastNoteClamped) {
    struct {
        int qtKey, lastNote, note;
    } rows[] = {{Qt::Key_Left, 60, 59}, {Qt::Key_Up, 60, 60},    {Qt::Key_Down, 60, 60},
                {Qt::Key_Right, 60, 61}, {Qt::Key_Left, 0, 0},   {Qt::Key_Right, 127, 127},
                {Qt::Key_Left, 127, 126}, {Qt::Key_Right, 0, 1}};
    for (const auto& r : rows) {
        // Arrow keys go by their Qt key whatever their scan code.
        EXPECT_EQ(KeyBindingNote(KeyBindingFor(113, r.qtKey), r.lastNote), r.note);
        EXPECT_EQ(KeyBindingNote(KeyBindingFor(0, r.qtKey), r.lastNote), r.note);
    }
}

// --- the view's press and release rules -------------------------------------------

constexpr uint32_t On(int note) { return 0x00640090u | uint32_t(note) << 8; }
constexpr uint32_t Off(int note) { return 0x00640080u | uint32_t(note) << 8; }

class ViewInput : public ::testing::Test {
protected:
    void SetUp() override {
        view = std::make_unique<KeyboardView>(perf);
        view->OnCreate();
        view->Perf().m_bSynth = 0;  // every dispatched word reaches the loopback output
        devices.ClearSent();
    }
    void Mouse(QEvent::Type type, int x, int y) {
        const QPointF p(x, y);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                                                          : Qt::LeftButton;
        QMouseEvent e(type, p, view->mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &e);
    }
    std::vector<uint32_t> Sent() { return devices.SentShortWords(); }

    CLoopbackMidiDevices devices;
    Performance perf{&devices};  // outlives the view
    std::unique_ptr<KeyboardView> view;
};

TEST_F(ViewInput, AClickPlaysAndReleasesItsKey) {
    Mouse(QEvent::MouseButtonPress, 20, 160);
    Mouse(QEvent::MouseButtonRelease, 20, 160);
    EXPECT_EQ(Sent(), std::vector<uint32_t>({On(36), Off(36)}));
}

TEST_F(ViewInput, APressOffTheKeysDoesNothingAndALaterReleaseSoundsOffTheHeldNote) {
    view->m_nMouseNote = 50;
    Mouse(QEvent::MouseButtonPress, 5, 5);
    EXPECT_TRUE(Sent().empty());
    Mouse(QEvent::MouseButtonRelease, 5, 5);  // nothing held, off the keys
    EXPECT_TRUE(Sent().empty());
    Mouse(QEvent::MouseButtonRelease, 100, 160);  // over a key: off for m_nMouseNote
    EXPECT_EQ(Sent(), std::vector<uint32_t>({Off(50)}));
}

TEST_F(ViewInput, TheReleaseGoesToThePressedNoteWhereverTheCursorIs) {
    // E3 is white key 9 (x 155..167), G3 white key 11 (x 185..197).
    Mouse(QEvent::MouseButtonPress, 160, 160);
    Mouse(QEvent::MouseButtonRelease, 190, 160);
    EXPECT_EQ(Sent(), std::vector<uint32_t>({On(52), Off(52)}));
    devices.ClearSent();
    Mouse(QEvent::MouseButtonPress, 160, 160);
    Mouse(QEvent::MouseButtonRelease, 5, 5);  // off the keys
    EXPECT_EQ(Sent(), std::vector<uint32_t>({On(52), Off(52)}));
    EXPECT_EQ(view->m_bMouseUp, 1);
}

TEST_F(ViewInput, ADoubleClickIsTwoClicks) {
    // As desktop platforms deliver it: press, release, press, double click,
    // release.
    Mouse(QEvent::MouseButtonPress, 230, 160);
    Mouse(QEvent::MouseButtonRelease, 230, 160);
    Mouse(QEvent::MouseButtonPress, 230, 160);
    Mouse(QEvent::MouseButtonDblClick, 230, 160);
    Mouse(QEvent::MouseButtonRelease, 230, 160);
    EXPECT_EQ(Sent(), std::vector<uint32_t>({On(60), Off(60), On(60), Off(60)}));
    // And where the double click comes instead of the second press.
    devices.ClearSent();
    Mouse(QEvent::MouseButtonPress, 230, 160);
    Mouse(QEvent::MouseButtonRelease, 230, 160);
    Mouse(QEvent::MouseButtonDblClick, 230, 160);
    Mouse(QEvent::MouseButtonRelease, 230, 160);
    EXPECT_EQ(Sent(), std::vector<uint32_t>({On(60), Off(60), On(60), Off(60)}));
}

TEST_F(ViewInput, OtherButtonsPlayNothing) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(230, 160), QPointF(230, 160),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ViewInput, AHeldKeySoundsOnceAndItsReleaseOnce) {
    using namespace KeySimulation;
    Press(view.get(), Qt::Key_Z, Qt::NoModifier, 52);
    for (int i = 0; i < 5; ++i) {  // auto-repeat: press and release pairs
        Release(view.get(), Qt::Key_Z, Qt::NoModifier, 52, true);
        Press(view.get(), Qt::Key_Z, Qt::NoModifier, 52, true);
    }
    Release(view.get(), Qt::Key_Z, Qt::NoModifier, 52);
    EXPECT_EQ(Sent(), std::vector<uint32_t>({On(48), Off(48)}));
}

TEST_F(ViewInput, KeysPlayByPositionAndArrowsFromTheLastNote) {
    using namespace KeySimulation;
    // The ろ key by scan code, and ] by its Qt key where there is none.
    Click(view.get(), Qt::Key_Underscore, Qt::NoModifier, 97);
    Click(view.get(), Qt::Key_BracketRight);
    EXPECT_EQ(Sent(), std::vector<uint32_t>({On(65), Off(65), On(66), Off(66)}));
    // Idle: each release sets the last note, so left walks down.
    devices.ClearSent();
    view->Perf().m_nLastNote = 60;
    Click(view.get(), Qt::Key_Left);
    Click(view.get(), Qt::Key_Left);
    Click(view.get(), Qt::Key_Down);
    Click(view.get(), Qt::Key_Right);
    EXPECT_EQ(Sent(), std::vector<uint32_t>(
                          {On(59), Off(59), On(58), Off(58), On(58), Off(58), On(59), Off(59)}));
    devices.ClearSent();
    view->Perf().m_nLastNote = 0;
    Click(view.get(), Qt::Key_Left);
    view->Perf().m_nLastNote = 127;
    Click(view.get(), Qt::Key_Right);
    EXPECT_EQ(Sent(), std::vector<uint32_t>({On(0), Off(0), On(127), Off(127)}));
}

// With Alt (a letter then belongs to the menus) or Meta held, a press plays
// nothing; releases are always handled, so a note whose key went down before
// Alt did still stops.
TEST_F(ViewInput, AltOrMetaPressesPlayNothingButReleasesCount) {
    using namespace KeySimulation;
    const struct {
        const char* name;
        Qt::KeyboardModifiers mods;
    } rows[] = {{"Alt", Qt::AltModifier},
                {"Meta", Qt::MetaModifier},
                {"Alt+Shift", Qt::AltModifier | Qt::ShiftModifier},
                {"Ctrl+Alt", Qt::ControlModifier | Qt::AltModifier}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        devices.ClearSent();
        view->Perf().m_nLastNote = 60;
        for (auto [key, scanCode] : {std::pair{Qt::Key_Z, 52u}, std::pair{Qt::Key_Comma, 59u},
                                     std::pair{Qt::Key_Left, 113u}, std::pair{Qt::Key_Up, 111u}})
            Press(view.get(), key, row.mods, scanCode);
        EXPECT_TRUE(Sent().empty());
        Press(view.get(), Qt::Key_C, Qt::NoModifier, 54);
        Release(view.get(), Qt::Key_C, row.mods, 54);
        EXPECT_EQ(Sent(), std::vector<uint32_t>({On(52), Off(52)}));
    }
}

TEST_F(ViewInput, DigitsAndOtherKeysPlayNothing) {
    using namespace KeySimulation;
    for (int key : {Qt::Key_1, Qt::Key_8, Qt::Key_A, Qt::Key_Space, Qt::Key_Return})
        Click(view.get(), key);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace

}  // namespace test_keyboard_input
