/*
 * Builds the rating-help dialog as one vertical column: heading texts, a grid with one row per
 * entry of kAllReviewRatings (a numbered key badge beside that rating's title and explanation), a
 * closing hint, and a footer with the key summary and the "Ho capito" button. The width is fixed
 * at kWidth and the height is fixed from the finished layout at that width. Return and Enter
 * accept the dialog, and every other key, Escape included, goes to QDialog. The background is
 * painted in the theme colour on each paint.
 */
#include "app/ui/StudyHelpView.h"

#include "app/ui/Eyebrow.h"
#include "app/ui/Fonts.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/ThemedLabel.h"
#include "core/LibraryRecords.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Fixed dialog width in pixels; the constructor also computes the height for this same width, so
// both uses share one value.
constexpr int kWidth = 620;

// The key of a rating in a small rounded badge.
class KeyBadge : public QWidget {
public:
    // A fixed 28×28 size keeps every badge in the grid's first column the same whatever digit it
    // draws.
    KeyBadge(const QString& key, QWidget* parent = nullptr) : QWidget(parent), m_key(key) {
        setFixedSize(28, 28);
        setFont(Fonts::system(13, QFont::DemiBold));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Radius 8 on a 28-pixel square gives a rounded square, not a circle.
        path.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(path, QuendaTheme::soft(scheme));
        painter.setPen(QuendaTheme::accent(scheme));
        painter.drawText(rect(), Qt::AlignCenter, m_key);
    }

private:
    QString m_key;
};

// The undo key is written with NativeText, so it appears in the platform's own shortcut notation
// rather than a fixed spelling.
QString footerText() {
    return QStringLiteral("Spazio: mostra risposta · 1–4: valuta · %1: annulla")
        .arg(QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText));
}

} // namespace

StudyHelpView::StudyHelpView(QWidget* parent) : QDialog(parent) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Come valutare una risposta"));
    setFixedWidth(kWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 30, 32, 26);
    column->setSpacing(12);
    column->addWidget(new Eyebrow(QStringLiteral("Il tuo ritmo di studio")));
    column->addWidget(
        new ThemedLabel(ThemedLabel::Tone::ink, Fonts::display(27), QStringLiteral("Ricorda. Scopri. Valuta.")));
    column->addWidget(new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(13),
                                      QStringLiteral("Prima prova a rispondere nella tua testa. Poi scopri la "
                                                     "risposta e scegli la valutazione più sincera: Quenda la usa "
                                                     "per programmare il prossimo ripasso.")));
    column->addSpacing(6);

    auto* ratings = new QGridLayout;
    ratings->setHorizontalSpacing(14);
    ratings->setVerticalSpacing(12);
    // Row i shows key i + 1: index 0 gets "1" and index 3 gets "4". The number of rows follows the
    // size of kAllReviewRatings.
    for (size_t i = 0; i < kAllReviewRatings.size(); ++i) {
        const ReviewRating rating = kAllReviewRatings[i];
        const int row = int(i);
        ratings->addWidget(new KeyBadge(QString::number(i + 1)), row, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        for (ThemedLabel* label :
             {new ThemedLabel(ThemedLabel::Tone::ink, Fonts::system(13, QFont::DemiBold), title(rating)),
              new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(12), explanation(rating))}) {
            // With no wrapping, the grid's second column takes its width from the longest one-line
            // text instead of squeezing it.
            label->setWordWrap(false);
            texts->addWidget(label);
        }
        ratings->addLayout(texts, row, 1);
    }
    // Column 1 takes all extra width, so the badge column stays at the badge's width.
    ratings->setColumnStretch(1, 1);
    column->addLayout(ratings);
    column->addSpacing(6);
    column->addWidget(
        new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(13),
                        QStringLiteral("Difficile significa che ricordavi. Se non ricordavi, scegli Da rivedere.")));
    column->addSpacing(10);

    auto* footer = new QHBoxLayout;
    auto* keys = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(11), footerText());
    keys->setObjectName(QStringLiteral("helpKeys"));
    keys->setWordWrap(false);
    auto* done = new QuendaButton(QuendaButton::Style::primary, QStringLiteral("Ho capito"));
    done->setObjectName(QStringLiteral("helpDone"));
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
    footer->addWidget(keys, 1);
    footer->addWidget(done);
    column->addLayout(footer);
    // A dialog sizes itself without asking its wrapped paragraphs how tall they are at its width.
    setFixedHeight(column->totalHeightForWidth(kWidth));
}

// Return and Enter accept whatever widget has focus; every other key takes QDialog's usual
// handling.
void StudyHelpView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The fill colour is read from the current palette on each paint, so an appearance change shows at
// the next repaint.
void StudyHelpView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QuendaTheme::background(QuendaTheme::scheme(palette())));
}
