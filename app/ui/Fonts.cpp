#include "app/ui/Fonts.h"

#include <QApplication>

namespace Fonts {

void registerDisplayFace() {}

QFont display(qreal pointSize) {
    QFont font(QStringLiteral("Manrope"));
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont system(qreal pointSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

} // namespace Fonts
