// The keyboard view's drawing, pixel by pixel, rendered offscreen at device
// pixel ratio 1.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPaintEvent>
#include <thread>

#include "app/ProfileSandbox.h"
#include "common/PerformanceFixture.h"
#include "keyboard/KeyboardGeometry.h"
#include "keyboard/ui/KeyboardView.h"

namespace test_view_drawing {

namespace {

struct ViewUnderTest {
    ViewUnderTest() : view(std::make_unique<KeyboardView>(perf)) { view->OnCreate(); }
    QImage Render() {
        QImage image(view->size(), QImage::Format_RGB32);
        image.setDevicePixelRatio(1);
        image.fill(Qt::magenta);
        view->render(&image);
        return image;
    }
    CLoopbackMidiDevices devices;
    Performance perf{&devices};  // outlives the view
    std::unique_ptr<KeyboardView> view;
};

constexpr QRgb kBackground = qRgb(176, 192, 224);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kKeyFrame = qRgb(150, 150, 150);
constexpr QRgb kLabelBox = qRgb(220, 220, 250);
constexpr QRgb kValueBox = qRgb(250, 250, 250);
constexpr QRgb kBoxFrame = qRgb(128, 128, 128);
constexpr QRgb kMarker = qRgb(100, 100, 255);

struct Pixel {
    const char* what;
    int x, y;
    QRgb colour;
};

const Pixel kPixels[] = {
    {"background, top left", 0, 0, kBackground},
    {"background, left of the keys", 19, 150, kBackground},
    {"background, under the keys", 25, 174, kBackground},
    {"background, right of the keys", 453, 150, kBackground},
    {"background, bottom right", 473, 249, kBackground},
    // White key 0 (C2): x 20..32, y 120..173, framed.
    {"C2 frame top left", 20, 120, kKeyFrame},
    {"C2 frame top", 25, 120, kKeyFrame},
    {"C2 frame left", 20, 160, kKeyFrame},
    {"C2 inside", 25, 160, kWhite},
    {"C2 frame right", 32, 160, kBlack},
    {"C2 frame bottom", 25, 173, kBlack},
    {"C2 frame bottom left corner", 20, 173, kBlack},
    {"gap between C2 and D2", 33, 160, kBackground},
    {"gap between C2 and D2, second column", 34, 160, kBackground},
    {"D2 frame left", 35, 160, kKeyFrame},
    // E2 (white key 2, x 50..62): no black key on its right.
    {"E2 frame top right corner", 62, 120, kBlack},
    {"E2 top, where no black key is", 60, 130, kWhite},
    {"F2 frame left, under the E-F gap", 65, 130, kKeyFrame},
    {"F2 inside, under the E-F gap", 66, 130, kWhite},
    // B2 (white key 6, x 110..122) and C3 (key 7, x 125..137).
    {"B2 top, where no black key is", 120, 130, kWhite},
    {"C3 top, where no black key is", 127, 130, kWhite},
    // Black keys: C#2 at x 28..39, y 120..149.
    {"C#2 top left", 28, 120, kBlack},
    {"C#2 bottom right", 39, 149, kBlack},
    {"under C#2", 30, 150, kWhite},
    {"right of D#2 (place 1, x 43..54)", 55, 125, kWhite},
    {"A#5 (place 26, x 418..429)", 429, 149, kBlack},
    // The last white key, C6: x 440..452.
    {"C6 frame right", 452, 160, kBlack},
    {"C6 top, no black key after it", 445, 125, kWhite},
    // Status line 0: label box x 30..107, value box x 110..369, y 10..28.
    {"label box top left", 30, 10, kBoxFrame},
    {"label box left", 30, 20, kBoxFrame},
    {"label box top right corner", 107, 10, kBlack},
    {"label box bottom", 60, 28, kBlack},
    {"label box inside", 31, 11, kLabelBox},
    {"between the boxes", 108, 20, kBackground},
    {"between the boxes, second column", 109, 20, kBackground},
    {"value box top left", 110, 10, kBoxFrame},
    {"value box inside", 368, 11, kValueBox},
    {"value box bottom right", 369, 28, kBlack},
    {"right of the value box", 370, 20, kBackground},
    {"between lines 0 and 1", 60, 29, kBackground},
    // Status line 3 (the mode line): y 70..88.
    {"mode label box top left", 30, 70, kBoxFrame},
    {"mode value box bottom right", 369, 88, kBlack},
    {"under the mode line", 60, 89, kBackground},
    // The help line has no boxes.
    {"help line, no label box", 30, 212, kBackground},
    {"help line, no value box", 365, 212, kBackground},
};

TEST(ViewDrawing, PixelsOfTheKeyboardAndTheStatusLines) {
    ViewUnderTest t;
    const QImage image = t.Render();
    ASSERT_EQ(image.size(), QSize(474, 250));
    for (const Pixel& p : kPixels)
        EXPECT_EQ(QColor(image.pixel(p.x, p.y)), QColor(p.colour))
            << p.what << " at (" << p.x << ", " << p.y << ")";
}

TEST(ViewDrawing, TwentyNineWhiteAndTwentyBlackKeys) {
    ViewUnderTest t;
    const QImage image = t.Render();
    int white = 0, black = 0, run = 0;
    for (int x = 20; x < 460; ++x) {
        // One grey left edge per white key below the black band; black keys
        // are runs of 12 black pixels across it (a white key's black right
        // edge is one pixel).
        if (image.pixel(x, 160) == kKeyFrame) ++white;
        run = image.pixel(x, 140) == kBlack ? run + 1 : 0;
        if (run == 12) ++black;
    }
    EXPECT_EQ(white, 29);
    EXPECT_EQ(black, 20);
}

struct Mark {
    const char* what;
    int note;
    QRect rect;   // the marker
    QRgb key;     // the key's own colour
};

const Mark kMarks[] = {
    {"C2", 36, QRect(23, 156, 7, 12), kWhite},
    {"C#2", 37, QRect(30, 132, 7, 12), kBlack},
    {"C4", 60, QRect(233, 156, 7, 12), kWhite},
    {"A#5", 82, QRect(420, 132, 7, 12), kBlack},
    {"C6", 84, QRect(443, 156, 7, 12), kWhite},
};

TEST(ViewDrawing, MarkersOnAndOff) {
    ViewUnderTest t;
    for (const Mark& m : kMarks) {
        SCOPED_TRACE(m.what);
        t.view->HighlightKey(m.note, 1);
        QImage image = t.Render();
        for (QPoint p : {m.rect.topLeft(), m.rect.bottomRight(), m.rect.center()})
            EXPECT_EQ(image.pixel(p), kMarker) << p.x() << "," << p.y();
        // Just outside the marker the key keeps its colour.
        EXPECT_EQ(image.pixel(m.rect.left() - 1, m.rect.top()), m.key);
        EXPECT_EQ(image.pixel(m.rect.right() + 1, m.rect.bottom()), m.key);
        EXPECT_EQ(image.pixel(m.rect.left(), m.rect.bottom() + 1), m.key);

        t.view->HighlightKey(m.note, 0);
        image = t.Render();
        EXPECT_EQ(image.pixel(m.rect.topLeft()), m.key);
        EXPECT_EQ(image.pixel(m.rect.bottomRight()), m.key);
    }
}

TEST(ViewDrawing, NotesOffTheKeyboardAreNeverMarked) {
    ViewUnderTest t;
    const QImage before = t.Render();
    for (int note : {0, 35, 85, 127, 36 + 256}) t.view->HighlightKey(note, 1);
    // Only the low eight bits count: 292 is note 36.
    EXPECT_TRUE(t.view->IsKeyMarked(36));
    t.view->HighlightKey(36, 0);
    for (int note : {0, 35, 85, 127}) EXPECT_FALSE(t.view->IsKeyMarked(note));
    EXPECT_EQ(t.Render(), before);
}

TEST(ViewDrawing, ARepaintKeepsTheMarkersOfSoundingNotes) {
    ViewUnderTest t;
    // A note-off for a key never marked paints the key in its own colour.
    t.view->HighlightKey(61, 0);
    t.view->Perf().DispatchNoteEvent(0x00643090);  // note-on C3 (48), built-in source
    t.view->Perf().DispatchNoteEvent(0x00643190);  // note-on C#3 (49)
    t.view->Perf().DispatchNoteEvent(0x00643180);  // note-off C#3
    const QImage image = t.Render();  // a whole repaint
    EXPECT_EQ(image.pixel(KeyboardGeometry::MarkerRect(48).center()), kMarker);
    EXPECT_EQ(image.pixel(KeyboardGeometry::MarkerRect(49).center()), kBlack);
    EXPECT_EQ(image.pixel(KeyboardGeometry::MarkerRect(61).center()), kBlack);
}

TEST(ViewDrawing, EmptyStatusTextsStillHaveTheirBoxes) {
    ViewUnderTest t;
    t.view->Perf().m_strInstrument.clear();
    const QImage image = t.Render();
    const QRect value = KeyboardGeometry::StatusValueRect(1, true);
    EXPECT_EQ(image.pixel(value.topLeft()), kBoxFrame);
    EXPECT_EQ(image.pixel(value.bottomRight()), kBlack);
    for (int y = value.top() + 1; y < value.bottom(); ++y)
        for (int x = value.left() + 1; x < value.right(); ++x)
            ASSERT_EQ(image.pixel(x, y), kValueBox) << x << "," << y;
}

TEST(ViewDrawing, StatusTextsAreDrawnInTheirBoxes) {
    ViewUnderTest t;
    const QImage image = t.Render();
    auto darkPixels = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top() + 1; y < r.bottom(); ++y)
            for (int x = r.left() + 1; x < r.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128) ++n;
        return n;
    };
    for (int line = 0; line < 4; ++line) {
        SCOPED_TRACE(line);
        EXPECT_GT(darkPixels(KeyboardGeometry::StatusLabelRect(line)), 10);
        EXPECT_GT(darkPixels(KeyboardGeometry::StatusValueRect(line, true)), 10);
    }
    // The help text starts 10 px into its box, at x = 90.
    EXPECT_GT(darkPixels(QRect(QPoint(90, 210), QPoint(369, 228))), 10);
    EXPECT_EQ(darkPixels(QRect(QPoint(80, 210), QPoint(89, 228))), 0);
    // The key labels: over the black keys from C#3 and under the white keys.
    EXPECT_GT(darkPixels(QRect(QPoint(125, 180), QPoint(290, 196))), 20);
    EXPECT_GT(darkPixels(QRect(QPoint(133, 100), QPoint(290, 116))), 20);
}

TEST(ViewDrawing, TheModeLineFollowsTheMode) {
    ViewUnderTest t;
    int changes = 0;
    QObject::connect(t.view.get(), &KeyboardView::modeChanged, [&changes] { ++changes; });
    const QRect line = KeyboardGeometry::StatusValueRect(3, true);
    const QImage idle = t.Render().copy(line);
    t.view->Perf().SelectMemory(2);
    const QImage play = t.Render().copy(line);
    t.view->Perf().OnRecord();
    const QImage record = t.Render().copy(line);
    EXPECT_NE(idle, play);
    EXPECT_NE(play, record);
    EXPECT_EQ(changes, 2);
}

TEST(ViewDrawing, TheStatusFaceIsTheJapaneseGothicAtFourteenPixels) {
    ViewUnderTest t;
    const QFontInfo info(t.view->StatusFont());
    // fontconfig names the IPA face in the desktop's language.
    EXPECT_TRUE(info.family() == QStringLiteral("ＭＳ Ｐゴシック") ||
                info.family() == QStringLiteral("IPAPGothic") ||
                info.family() == QStringLiteral("IPA Pゴシック"))
        << "the face in use is " << info.family().toStdString()
        << " (install fonts-ipafont-gothic)";
    EXPECT_EQ(info.pixelSize(), 14);
}

// Records the rectangles the view repaints.
class PaintSpy : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(e)->rect());
        return false;
    }
    std::vector<QRect> rects;
};

TEST(ViewDrawing, AMarkFromAnotherThreadRepaintsOnlyItsRectangle) {
    ViewUnderTest t;
    PaintSpy spy;
    t.view->installEventFilter(&spy);
    t.view->show();
    // The first paint is of the whole view; only then the mark's own.
    ASSERT_TRUE(PumpUntil([&] { return !spy.rects.empty(); }));
    QCoreApplication::processEvents();
    spy.rects.clear();
    std::thread player([&] { t.view->HighlightKey(60, 1); });
    player.join();
    EXPECT_TRUE(t.view->IsKeyMarked(60));
    ASSERT_TRUE(PumpUntil([&] { return !spy.rects.empty(); }));
    EXPECT_EQ(spy.rects.front(), QRect(233, 156, 7, 12));
    t.view->removeEventFilter(&spy);
}

}  // namespace

}  // namespace test_view_drawing
