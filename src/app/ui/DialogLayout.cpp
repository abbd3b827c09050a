#include "app/ui/DialogLayout.h"

#include <QFontDatabase>
#include <QString>

namespace {
// Pixels per dialog unit, in tenths: 15 = 1.5 px (see the header).
constexpr int kUnitX10 = 15;
constexpr int kUnitY10 = 15;

int ToPixelsX(int units) { return (units * kUnitX10 + 5) / 10; }
int ToPixelsY(int units) { return (units * kUnitY10 + 5) / 10; }
}  // namespace

QFont DialogFont() {
    const QString preferred = QStringLiteral("ＭＳ Ｐゴシック");
    QFont font(QFontDatabase::hasFamily(preferred) ? preferred : QStringLiteral("IPAPGothic"));
    font.setPixelSize(12);
    return font;
}

QRect DialogRect(int x, int y, int cx, int cy) {
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(cx), ToPixelsY(cy));
}

QSize DialogSize(int cx, int cy) { return QSize(ToPixelsX(cx), ToPixelsY(cy)); }
