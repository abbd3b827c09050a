// Dialog units from the face in use, and the last step of a dialog's
// construction that makes each text fit its control.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include "base/ui/DialogLayout.h"

namespace test_dialog_layout {

namespace {

QFont Face(int pixels) {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(pixels);
    return font;
}

// The 52 letters of the 12 px IPAPGothic are 369 px wide: 7 px on average,
// and the face is 13 px high. Each edge is mapped on its own.
TEST(DialogLayout, UnitsComeFromTheFace) {
    const DialogBaseUnits units = MeasureDialogBaseUnits(Face(12));
    EXPECT_EQ(units.x, 7);
    EXPECT_EQ(units.y, 13);
    EXPECT_EQ(DialogSize(Face(12), 187, 143), QSize(327, 232));
    // 7 * 1.75 = 12.25 -> 12; (7 + 173) * 1.75 = 315; 10 * 1.625 = 16.25 -> 16;
    // 81 * 1.625 = 131.625 -> 132.
    EXPECT_EQ(DialogRect(Face(12), 7, 10, 173, 71), QRect(12, 16, 303, 116));
    // A larger face, larger units: the layout grows with its texts.
    const DialogBaseUnits larger = MeasureDialogBaseUnits(Face(16));
    EXPECT_GT(larger.x, units.x);
    EXPECT_GT(larger.y, units.y);
    EXPECT_EQ(DialogFont().pixelSize(), 12);
}

// A text wider than its control grows on the side its alignment leaves free
// when nothing is in the way; otherwise its face gets smaller until it fits,
// but never below 10 px: where that is not enough, it grows on the other
// side, and where there is no room either, the dialog widens for it.
TEST(DialogLayout, TextsGrowWhereThereIsRoomAndShrinkWhereThereIsNone) {
    const QString text = QStringLiteral("音律定義ファイルの参照");
    const int at12 = QFontMetrics(Face(12)).horizontalAdvance(text);
    const int at10 = QFontMetrics(Face(10)).horizontalAdvance(text);
    enum Neighbours { None, Right, Both };
    enum Moves { Stays, GrowsRight, GrowsLeft, GrowsBoth, Widens };
    struct Row {
        const char* name;
        Qt::Alignment align;
        int width;  // the control's
        Neighbours neighbours;
        int smallest, largest;  // the face it ends with, in px
        Moves moves;
    };
    const Row rows[] = {
        {"left, room on the right", Qt::AlignLeft, at10 - 10, None, 12, 12, GrowsRight},
        {"right, room on the left", Qt::AlignRight, at10 - 10, None, 12, 12, GrowsLeft},
        {"centred, room both ways", Qt::AlignHCenter, at10 - 10, None, 12, 12, GrowsBoth},
        {"a little too wide, a control on the right", Qt::AlignLeft, at12 - 2, Right, 10, 11,
         Stays},
        {"too wide at 10 px, a control on the right", Qt::AlignLeft, at10 - 10, Right, 10, 10,
         GrowsLeft},
        {"too wide at 10 px, controls on both sides", Qt::AlignLeft, at10 - 10, Both, 10, 10,
         Widens},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QDialog dialog;
        dialog.setFont(Face(12));
        dialog.setFixedSize(400, 300);
        auto* label = new QLabel(text, &dialog);
        label->setAlignment(row.align | Qt::AlignVCenter);
        const QRect placed(150, 100, row.width, 20);
        label->setGeometry(placed);
        // Touching it on either side.
        const QRect right(placed.right() + 1, 100, 30, 20), left(0, 100, placed.left(), 20);
        auto* onTheRight = new QLabel(&dialog);
        onTheRight->setGeometry(row.neighbours != None ? right : QRect(0, 200, 10, 10));
        auto* onTheLeft = new QLabel(&dialog);
        onTheLeft->setGeometry(row.neighbours == Both ? left : QRect(0, 200, 10, 10));
        FitDialogTexts(&dialog);

        const QRect now = label->geometry();
        EXPECT_GE(label->contentsRect().width(),
                  label->fontMetrics().horizontalAdvance(label->text()));
        const int pixels = QFontInfo(label->font()).pixelSize();
        EXPECT_GE(pixels, row.smallest);
        EXPECT_LE(pixels, row.largest);
        EXPECT_EQ(now.left() < placed.left(), row.moves == GrowsLeft || row.moves == GrowsBoth);
        EXPECT_EQ(now.right() > placed.right(),
                  row.moves == GrowsRight || row.moves == GrowsBoth || row.moves == Widens);
        EXPECT_EQ(dialog.width() > 400, row.moves == Widens);
        EXPECT_FALSE(onTheRight->geometry().intersects(now));
        EXPECT_FALSE(onTheLeft->geometry().intersects(now));
        if (row.moves == Widens) {
            // The control on the right moved over by as much as the dialog grew.
            EXPECT_EQ(onTheRight->x() - right.x(), dialog.width() - 400);
            EXPECT_EQ(onTheLeft->geometry(), left);
            EXPECT_EQ(now.left(), placed.left());
        }
    }
}

// A check box's row may be lower than its size hint: the text's height is
// what counts there, so the box keeps its face, its place and its height.
TEST(DialogLayout, ACheckBoxInALowRowKeepsItsFace) {
    QDialog dialog;
    dialog.setFont(Face(12));
    dialog.setFixedSize(DialogSize(Face(12), 187, 143));
    auto* box = new QCheckBox(QStringLiteral("選択したメモリ"), &dialog);
    const QRect placed = DialogRect(Face(12), 14, 100, 55, 11);
    box->setGeometry(placed);
    FitDialogTexts(&dialog);
    EXPECT_EQ(box->pos(), placed.topLeft());
    EXPECT_EQ(box->height(), placed.height());
    EXPECT_EQ(box->font().pixelSize(), 12);
}

// A fixed cell whose widest text does not fit gets a smaller face, down to
// 10 px; one that holds it keeps its face.
TEST(DialogLayout, CellFaceShrinksUntilTheWidestTextFits) {
    for (int width : {12, 16, 40}) {
        SCOPED_TRACE(width);
        QDialog dialog;
        dialog.setFont(Face(12));
        auto* cell = new QLabel(&dialog);
        cell->setStyleSheet(QStringLiteral("QLabel { border: 1px solid black; }"));
        cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cell->setIndent(1);
        cell->setGeometry(0, 0, width, 24);
        FitCellFont(cell, QStringLiteral("-64"));
        const QFontMetrics metrics(cell->font());
        if (width == 40) {
            EXPECT_EQ(cell->font().pixelSize(), 12);
        } else {
            EXPECT_LT(cell->font().pixelSize(), 12);
        }
        EXPECT_GE(cell->font().pixelSize(), 10);
        if (cell->font().pixelSize() > 10) {
            EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("-64")) + 1,
                      cell->contentsRect().width());
        }
    }
}

}  // namespace

}  // namespace test_dialog_layout
