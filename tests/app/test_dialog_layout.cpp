// Dialog units from the face in use, and the last step of a dialog's
// construction that makes each text fit its control.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>

#include "app/ui/DialogLayout.h"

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
// when nothing is in the way; otherwise its face gets smaller until it fits.
TEST(DialogLayout, TextsGrowWhereThereIsRoomAndShrinkWhereThereIsNone) {
    struct Row {
        const char* name;
        Qt::Alignment align;
        QRect neighbour;  // empty: none
        bool grows;
    };
    const Row rows[] = {
        {"left, room on the right", Qt::AlignLeft, QRect(), true},
        {"right, room on the left", Qt::AlignRight, QRect(), true},
        {"centred, room both ways", Qt::AlignHCenter, QRect(), true},
        {"left, a control on the right", Qt::AlignLeft, QRect(305, 100, 50, 20), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QDialog dialog;
        dialog.setFont(Face(12));
        dialog.setFixedSize(400, 300);
        auto* label = new QLabel(QStringLiteral("音律定義ファイルの参照"), &dialog);
        label->setAlignment(row.align | Qt::AlignVCenter);
        // 100 px for a text of about 120.
        const QRect placed(200, 100, 100, 20);
        label->setGeometry(placed);
        if (!row.neighbour.isEmpty()) (new QLabel(&dialog))->setGeometry(row.neighbour);
        FitDialogTexts(&dialog);
        const int need = label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_GE(label->contentsRect().width(), need);
        EXPECT_EQ(label->geometry() != placed, row.grows);
        EXPECT_EQ(label->font().pixelSize() < 12, !row.grows);
        if (row.align & Qt::AlignLeft) {
            EXPECT_EQ(label->x(), placed.x());
        }
        if (row.align & Qt::AlignRight) {
            EXPECT_EQ(label->geometry().right(), placed.right());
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

// A fixed cell whose widest text does not fit gets a smaller face; one that
// holds it keeps its face.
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
        if (cell->font().pixelSize() > 8) {
            EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("-64")) + 1,
                      cell->contentsRect().width());
        }
    }
}

}  // namespace
