/*
 * Pairs a caption label with a line edit in a vertical stack and styles the edit with a style
 * sheet built from the theme colours. restyle runs once in the constructor and again on each
 * palette change, so the field's colours follow a switch between light and dark. text and setText
 * pass straight through to the edit.
 */
#include "app/ui/SheetTextField.h"

#include "app/ui/Fonts.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/ThemedLabel.h"

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

SheetTextField::SheetTextField(const QString& caption, const QString& placeholder, QWidget* parent)
    : QWidget(parent),
      m_caption(new ThemedLabel(ThemedLabel::Tone::ink, Fonts::system(12, QFont::Medium), caption, this)),
      m_edit(new QLineEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    m_caption->setWordWrap(false);
    // Making the edit the caption's buddy lets a mnemonic in the caption move focus to the field.
    m_caption->setBuddy(m_edit);
    m_edit->setFont(Fonts::system(14));
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(caption);
    m_edit->setMinimumHeight(40);
    layout->addWidget(m_caption);
    layout->addWidget(m_edit);
    restyle();
}

QString SheetTextField::text() const {
    return m_edit->text();
}

void SheetTextField::setText(const QString& text) {
    m_edit->setText(text);
}

void SheetTextField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void SheetTextField::restyle() {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    // The four placeholders take the surface, ink, line and accent colour names in that order. The
    // accent outlines the field only while it has focus.
    const QString sheet = QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                                         "border-radius: 10px; padding: 0 12px; }"
                                         "QLineEdit:focus { border-color: %4; }")
                              .arg(QuendaTheme::surface(scheme).name(), QuendaTheme::ink(scheme).name(),
                                   QuendaTheme::line(scheme).name(), QuendaTheme::accent(scheme).name());
    // Setting a style sheet raises another palette change; stop once it is in place.
    if (m_edit->styleSheet() != sheet)
        m_edit->setStyleSheet(sheet);
}
