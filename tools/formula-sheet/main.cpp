// formula-sheet CORPUS OUT.png
//
// Renders every source of CORPUS (one per line, optionally behind a label and a tab) at font size 24 and
// maximum width 410 into one contact-sheet PNG, and prints one line per source: its line number, then
// "OK <width>x<height>" (the picture's size in points) or "ERR <message>".
//
// formula-sheet --beside TEXDIR CORPUS OUT.png
//
// Each valid formula under TeX's picture of it (TEXDIR/line-N.png at 2 pixels a point, as tools/tex-reference
// draws them), one column, at full width.
//
// formula-sheet --preview OUT.png SOURCE...
//
// Renders the formula preview of each SOURCE in the light and the dark scheme, one row per source.

#include "app/services/FormulaRenderer.h"
#include "app/ui/MathFormulaView.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Lays out one row per source, with its light tile on the left and its dark tile on the right.
// Tiles are drawn at 2 pixels a point on the scheme's background. Returns 1 if the file can't be
// written.
int renderPreviews(const char* out, int count, char** sources) {
    const int width = 480, gap = 12;
    std::vector<QImage> tiles;
    int height = gap;
    for (int i = 0; i < count; ++i) {
        for (auto scheme : {QuendaTheme::Scheme::light, QuendaTheme::Scheme::dark}) {
            MathFormulaView view;
            view.setColorScheme(scheme);
            view.setLatex(QString::fromUtf8(sources[i]));
            view.resize(width, view.heightForWidth(width));
            // The tile has twice the view's pixel size and a pixel ratio of 2, so the view draws
            // at double density into the same point size.
            QImage tile(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
            tile.setDevicePixelRatio(2);
            tile.fill(QuendaTheme::background(scheme));
            view.render(&tile, QPoint(), QRegion(), QWidget::DrawChildren);
            tiles.push_back(tile);
        }
        // The sheet's height grows by the height of the row's dark tile, the last one pushed.
        height += int(tiles.back().deviceIndependentSize().height()) + gap;
    }
    // The width holds two tiles and three gaps: 2 × (960 + 36) = 1992 pixels, that is 996 points.
    // With no sources the sheet is one gap high.
    QImage sheet(2 * (2 * width + 3 * gap), 2 * height, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(Qt::gray);
    QPainter painter(&sheet);
    int y = gap;
    // Tiles come in light and dark pairs. Each row moves down by its light tile's height.
    for (size_t i = 0; i + 1 < tiles.size(); i += 2) {
        painter.drawImage(QPointF(gap, y), tiles[i]);
        painter.drawImage(QPointF(2 * gap + width, y), tiles[i + 1]);
        y += int(tiles[i].deviceIndependentSize().height()) + gap;
    }
    painter.end();
    return sheet.save(QString::fromLocal8Bit(out)) ? 0 : 1;
}

// A sheet cell: a label, and either a picture or, when there is none, a message drawn in its
// place.
struct Cell {
    QString label;
    std::optional<QImage> picture;
    QString message;
};

// Cells in `columns` columns, each with its label above its picture or message.
bool saveSheet(const std::vector<Cell>& cells, int columns, const char* out) {
    // Each cell is at least 440 points wide, and as wide as the widest picture plus padding. A
    // picture 500 points wide, for example, makes every cell 516.
    const int labelHeight = 18, padding = 8;
    int cellWidth = 440;
    for (const Cell& cell : cells)
        if (cell.picture)
            cellWidth =
                std::max(cellWidth, int(std::ceil(cell.picture->deviceIndependentSize().width())) + 2 * padding);
    std::vector<int> heights;
    for (const Cell& cell : cells)
        heights.push_back(labelHeight + padding +
                          (cell.picture ? int(std::ceil(cell.picture->deviceIndependentSize().height())) : 20));
    int totalHeight = padding;
    std::vector<int> rowTops;
    // Each row takes the height of its tallest cell, and rowTops records where each row begins.
    for (size_t i = 0; i < cells.size(); i += columns) {
        rowTops.push_back(totalHeight);
        int h = 0;
        for (size_t j = i; j < std::min(cells.size(), i + columns); ++j)
            h = std::max(h, heights[j]);
        totalHeight += h + padding;
    }
    // The image is twice the size in points, to match the 2 pixels a point of the pictures.
    QImage sheet(2 * columns * cellWidth, 2 * std::max(totalHeight, 1), QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPointSizeF(8);
    painter.setFont(font);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        // Cells fill each row from left to right; index i goes to column i % columns of row i /
        // columns.
        int x = int(i % columns) * cellWidth + padding, y = rowTops[i / columns];
        painter.setPen(QColor(0x99, 0x99, 0x99));
        painter.drawText(QRectF(x, y, cellWidth - 2 * padding, labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         cell.label);
        if (cell.picture) {
            QSizeF size = cell.picture->deviceIndependentSize();
            // A light frame around each picture shows its exact bounds on the white sheet.
            painter.setPen(QColor(0xEE, 0xEE, 0xEE));
            painter.drawRect(QRectF(QPointF(x, y + labelHeight), size));
            painter.drawImage(QRectF(QPointF(x, y + labelHeight), size), *cell.picture);
        } else {
            // A missing picture shows its message in red where the picture would be.
            painter.setPen(QColor(0xC0, 0x30, 0x30));
            painter.drawText(QRectF(x, y + labelHeight, cellWidth - 2 * padding, 20), Qt::AlignLeft, cell.message);
        }
    }
    painter.end();
    if (sheet.save(QString::fromLocal8Bit(out)))
        return true;
    std::fprintf(stderr, "cannot write %s\n", out);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is the default, so the tool runs without a display unless
    // QT_QPA_PLATFORM says otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // --preview is recognised first, and everything after OUT.png is taken as sources.
    if (argc >= 3 && QByteArray(argv[1]) == "--preview")
        return renderPreviews(argv[2], argc - 3, argv + 3);
    // The --beside form needs exactly five arguments. Any other count except three gives the usage
    // message and exit code 2.
    const bool beside = argc == 5 && QByteArray(argv[1]) == "--beside";
    if (argc != 3 && !beside) {
        std::fprintf(stderr, "usage: formula-sheet [--beside TEXDIR] CORPUS OUT.png\n");
        return 2;
    }
    const char* corpus = argv[beside ? 3 : 1];
    const char* out = argv[beside ? 4 : 2];
    const QString texDirectory = beside ? QString::fromLocal8Bit(argv[2]) : QString();
    QFile file(QString::fromLocal8Bit(corpus));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", corpus);
        return 1;
    }
    std::vector<Cell> cells;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    int lineNumber = 0;
    const QColor ink(0x22, 0x26, 0x2E);
    while (!in.atEnd()) {
        QString line = in.readLine();
        // The line count includes blank lines, so each number printed or drawn is the source's
        // line in the corpus.
        ++lineNumber;
        if (line.trimmed().isEmpty())
            continue;
        QString label, source = line;
        // Only the first tab splits the line, so a label can't contain a tab but a source can.
        if (qsizetype tab = line.indexOf(QLatin1Char('\t')); tab >= 0) {
            label = line.left(tab);
            source = line.mid(tab + 1);
        }
        Cell cell{QString::number(lineNumber) + QLatin1Char(' ') + label, std::nullopt, {}};
        // A source with a reported error gets no rendering attempt; its message is both printed
        // and drawn.
        if (auto error = FormulaRenderer::error(source)) {
            cell.message = *error;
            std::printf("%d ERR %s\n", lineNumber, qPrintable(*error));
        } else {
            // Side by side, the width limit of 410 points gives way to 10000.
            cell.picture = FormulaRenderer::image(source, 24, ink, beside ? 10000 : 410);
            if (cell.picture) {
                QSizeF size = cell.picture->deviceIndependentSize();
                std::printf("%d OK %dx%d\n", lineNumber, int(std::lround(size.width())),
                            int(std::lround(size.height())));
            } else {
                cell.message = QStringLiteral("(nessuna immagine)");
                std::printf("%d ERR (no picture)\n", lineNumber);
            }
        }
        if (beside) {
            // Side by side, only formulas that produced a picture appear.
            if (!cell.picture)
                continue;
            // TeX's picture for this line is read at 2 pixels a point. A missing file gives a null
            // image, which shows "(no TeX picture)" instead.
            QImage tex(texDirectory + QStringLiteral("/line-%1.png").arg(lineNumber));
            tex.setDevicePixelRatio(2);
            cells.push_back({QStringLiteral("%1 TeX").arg(lineNumber),
                             tex.isNull() ? std::nullopt : std::optional<QImage>(tex),
                             QStringLiteral("(no TeX picture)")});
        }
        // Pushed after the TeX cell, so in one column each formula lands under TeX's picture of
        // it.
        cells.push_back(std::move(cell));
    }
    return saveSheet(cells, beside ? 1 : 2, out) ? 0 : 1;
}
