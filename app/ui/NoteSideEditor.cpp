/*
 * Wraps a RichTextEditor with a two-line placeholder overlay: a child widget raised above the
 * editor that passes mouse events through. `refresh` is the one place that shows, hides and
 * positions the overlay. It runs after construction, after each edit, loaded document and
 * placeholder change, and on each resize.
 */
#include "app/ui/NoteSideEditor.h"

#include "app/ui/Fonts.h"
#include "app/ui/RichTextEditor.h"
#include "app/ui/ThemedLabel.h"

#include <QKeySequence>
#include <QVBoxLayout>

namespace {

// Where the editor's text begins: its text view's inset.
constexpr int kInsetX = 14;
constexpr int kInsetY = 13;

QString reminder() {
    // Uses the platform's own shortcut text for Paste.
    return QStringLiteral("Testo, immagini, link e formule. Anche con %1.")
        .arg(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText));
}

} // namespace

NoteSideEditor::NoteSideEditor(RichEditorSession& session, QWidget* parent)
    : QWidget(parent), m_editor(new RichTextEditor(session, this)), m_overlay(new QWidget(this)),
      m_placeholder(new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(14), {}, m_overlay)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    // Focusing this widget, by Tab or setFocus, focuses the editor.
    setFocusProxy(m_editor);

    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* lines = new QVBoxLayout(m_overlay);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    lines->addWidget(m_placeholder);
    auto* second = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(12), reminder(), m_overlay);
    second->setObjectName(QStringLiteral("placeholderReminder"));
    lines->addWidget(second);
    for (QLabel* label : {m_placeholder, static_cast<QLabel*>(second)}) {
        label->setWordWrap(true);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Raised so the overlay paints above the editor, which was created first.
    m_overlay->raise();
    connect(m_editor, &RichTextEditor::documentEdited, this, &NoteSideEditor::refresh);
    refresh();
}

void NoteSideEditor::setDocument(const RichTextDocument& document) {
    m_editor->setDocument(document);
    refresh();
}

void NoteSideEditor::setPlaceholder(const QString& text) {
    m_placeholder->setText(text);
    refresh();
}

bool NoteSideEditor::showsPlaceholder() const {
    return !m_overlay->isHidden();
}

void NoteSideEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

void NoteSideEditor::refresh() {
    m_overlay->setVisible(m_editor->document().sourceText().isEmpty());
    // The overlay sits at the editor's text inset. A widget narrower than 28 pixels clamps the
    // width to 0 instead of going negative, and the height comes from the word-wrapped labels'
    // heightForWidth.
    const int width = std::max(0, this->width() - 2 * kInsetX);
    m_overlay->setGeometry(kInsetX, kInsetY, width, m_overlay->layout()->heightForWidth(width));
}
