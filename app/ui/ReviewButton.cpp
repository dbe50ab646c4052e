/*
 * A review button is a card-style QuendaButton whose whole area is covered by a Face child, which
 * paints the background and holds the title, key and detail labels. The Face chooses its colours
 * from the look and from the scheme of its own palette, and it restyles its labels whenever the
 * palette or the enabled state changes, so both appearance switches and disabling reach the label
 * text. The button's title, detail and setDetail pass through to the Face.
 */
#include "app/ui/ReviewButton.h"

#include "app/ui/Fonts.h"
#include "app/ui/QuendaTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal kRadius = 12;

// The brick red of "Da rivedere", the same in both appearances.
const QColor kWarning(0xB4, 0x5B, 0x49);

// Inside a button a label would otherwise draw in the button-text role.
void setTextColor(QLabel* label, const QColor& color) {
    // Setting the colour on WindowText alone would not be enough without switching the label's
    // foreground role to WindowText.
    label->setForegroundRole(QPalette::WindowText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

// The painted face; its labels follow the look and the appearance.
class ReviewButton::Face : public QWidget {
public:
    Face(Look look, const QString& title, const QString& key, QWidget* parent)
        : QWidget(parent), m_look(look), m_title(new QLabel(title, this)), m_key(new QLabel(key, this)),
          m_detail(new QLabel(this)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 11, 16, 11);
        column->setSpacing(3);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addStretch();
        row->addWidget(m_title);
        row->addWidget(m_key);
        row->addStretch();
        column->addLayout(row);
        column->addWidget(m_detail, 0, Qt::AlignHCenter);
        m_title->setFont(Fonts::system(13, QFont::DemiBold));
        m_key->setFont(Fonts::system(11, QFont::DemiBold));
        m_key->setAlignment(Qt::AlignCenter);
        m_key->setContentsMargins(6, 1, 6, 1);
        m_detail->setFont(Fonts::system(12));
        // The detail line starts hidden, and setDetail shows it only when it has text, so the
        // button keeps one line until an interval is set.
        m_detail->hide();
        // Colours are set once here because the first palette or enabled change may never come.
        restyle();
    }

    QString title() const { return m_title->text(); }
    QString detail() const { return m_detail->text(); }
    void setDetail(const QString& detail) {
        m_detail->setText(detail);
        m_detail->setVisible(!detail.isEmpty());
    }

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        // The base class handles the event first; then the labels are recoloured to match the new
        // scheme or the new enabled state.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
            restyle();
    }

    void paintEvent(QPaintEvent*) override {
        const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Only the painted face is dimmed here; the labels, as child widgets, are dimmed
        // separately by restyle.
        if (!isEnabled())
            painter.setOpacity(0.5);
        QPainterPath face;
        // The half-pixel inset keeps the 1-pixel outline of the plain and warning looks on whole
        // pixels.
        face.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        if (m_look == Look::emphasised) {
            painter.fillPath(face, QuendaTheme::accent(scheme));
        } else {
            painter.fillPath(face, QuendaTheme::surface(scheme));
            painter.setPen(QPen(QuendaTheme::line(scheme), 1));
            painter.drawPath(face);
        }
        // The key sits in a small capsule of the text colour at low opacity.
        const QRectF badge = QRectF(m_key->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(badge, 5, 5);
        QColor tint = textColor(scheme);
        tint.setAlphaF(0.12f);
        painter.fillPath(capsule, tint);
    }

private:
    QColor textColor(QuendaTheme::Scheme scheme) const {
        switch (m_look) {
        case Look::emphasised:
            return QuendaTheme::onAccent(scheme);
        case Look::warning:
            return kWarning;
        case Look::plain:
            break;
        }
        // The plain look breaks out of the switch and gets ink, the same default as any value the
        // switch does not list.
        return QuendaTheme::ink(scheme);
    }

    void restyle() {
        const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
        // A disabled button is drawn at half strength, its labels included.
        const float strength = isEnabled() ? 1.0f : 0.5f;
        QColor text = textColor(scheme);
        // The interval reads in the muted colour, except on the accent, where muted would vanish.
        QColor secondary = QuendaTheme::muted(scheme);
        if (m_look == Look::emphasised) {
            secondary = text;
            // On the emphasised look the secondary text is the on-accent colour at 78% alpha,
            // which becomes 39% when disabled.
            secondary.setAlphaF(0.78f);
        }
        text.setAlphaF(text.alphaF() * strength);
        secondary.setAlphaF(secondary.alphaF() * strength);
        setTextColor(m_title, text);
        setTextColor(m_key, secondary);
        // The key badge and the detail line share the secondary colour, and only the title uses
        // the look's main text colour.
        setTextColor(m_detail, secondary);
    }

    Look m_look;
    QLabel* m_title;
    QLabel* m_key;
    QLabel* m_detail;
};

ReviewButton::ReviewButton(Look look, const QString& title, const QString& key, QWidget* parent)
    : QuendaButton(Style::card, title, parent), m_face(new Face(look, title, key, this)) {
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the Face fill the button, so its rounded face matches the card's bounds.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_face);
    // The button stretches across its row, while its height follows the Face's contents and does
    // not grow.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString ReviewButton::title() const {
    return m_face->title();
}

void ReviewButton::setDetail(const QString& detail) {
    m_face->setDetail(detail);
}

QString ReviewButton::detail() const {
    return m_face->detail();
}
