#include "app/ui/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QStandardPaths>

namespace Fonts {

namespace {

const QString displayFamily = QStringLiteral("Manrope");

} // namespace

void registerDisplayFace() {
    // Fontconfig usually knows the installed face already; otherwise load its files directly.
    if (QFontDatabase::families().contains(displayFamily))
        return;
    const QStringList folders = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("fonts/truetype/manrope"), QStandardPaths::LocateDirectory);
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("Manrope*.ttf")}, QDir::Files))
            QFontDatabase::addApplicationFont(dir.filePath(file));
    }
}

QFont display(qreal pointSize) {
    QFont font = QApplication::font();
    // Without the display face, glyphs come from the application font.
    font.setFamilies({displayFamily, font.family()});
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
