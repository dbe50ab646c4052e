// How the note editor's sheet is put together: header, settings column, editing column and footer.

#include "app/services/AppModel.h"
#include "app/ui/DeckSelectionPopover.h"
#include "app/ui/Divider.h"
#include "app/ui/EditorToolbar.h"
#include "app/ui/Eyebrow.h"
#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/NoteEditor.h"
#include "app/ui/NotePreview.h"
#include "app/ui/NoteSideEditor.h"
#include "app/ui/NoteSideTabs.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/QuendaDeckSelector.h"
#include "app/ui/QuendaSegmentedControl.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/SurfaceFrame.h"
#include "app/ui/SymbolField.h"
#include "app/ui/SymbolLabel.h"
#include "app/ui/ThemedLabel.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The settings column's fixed width; `fitHeight` reads it back through the column's width when
// measuring the editing column.
constexpr int kSettingsWidth = 270;
// The least height of the editor and preview area, so an empty side still has room to write in.
constexpr int kEditingHeight = 260;
// Caps the footer line so a long message wraps instead of pushing the buttons aside.
constexpr int kMessageWidth = 360;

// The round close button of the header.
class CloseButton : public QAbstractButton {
public:
    // Strong focus lets the keyboard reach it; the accessible name gives the icon-only button its
    // spoken label.
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(30, 30);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Chiudi"));
        setAccessibleName(QStringLiteral("Chiudi"));
    }

protected:
    // A filled circle, a darker fill while pressed, an accent ring while focused, and a cross that
    // darkens under the mouse.
    void paintEvent(QPaintEvent*) override {
        const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by one pixel so the 2-pixel focus pen, drawn centred on the outline, stays inside
        // the 30-pixel square.
        const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(hasFocus() ? QPen(QuendaTheme::accent(scheme), 2) : Qt::NoPen);
        painter.setBrush(isDown() ? QuendaTheme::line(scheme) : QuendaTheme::soft(scheme));
        painter.drawEllipse(circle);
        const QColor color = underMouse() ? QuendaTheme::ink(scheme) : QuendaTheme::muted(scheme);
        const qreal size = 14;
        // The 14-pixel icon is centred: (30 − 14) / 2 puts it 8 pixels from each edge, drawn at
        // the screen's pixel ratio.
        painter.drawPixmap(
            QPointF((width() - size) / 2, (height() - size) / 2),
            Icons::pixmap(QStringLiteral("xmark"), color, size, devicePixelRatioF(), Icons::Weight::semibold));
    }
};

// The tags field. Its placeholder, an example list, is longer than the narrow column is wide, so it is
// drawn here, wrapped onto a second line, instead of by the line edit, which would cut it short.
class TagsField : public SymbolField {
public:
    TagsField(const QString& placeholder, QWidget* parent)
        : SymbolField(QStringLiteral("number"), parent), m_placeholder(placeholder) {
        // Tall enough for the placeholder's two wrapped lines.
        setMinimumHeight(46);
        // The placeholder is painted rather than set on the line edit, so it is also given as the
        // accessible description.
        setAccessibleDescription(placeholder);
    }

protected:
    // Drawn over the base painting only while the field is empty; the text starts one pixel right
    // of the caret's centre, where typing would begin, and stops 10 pixels short of the right
    // edge.
    void paintEvent(QPaintEvent* event) override {
        SymbolField::paintEvent(event);
        if (!text().isEmpty())
            return;
        QPainter painter(this);
        painter.setPen(QuendaTheme::muted(QuendaTheme::scheme(parentWidget()->palette())));
        const int left = cursorRect().center().x() + 1;
        painter.drawText(QRect(left, 0, width() - left - 10, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_placeholder);
    }

private:
    QString m_placeholder;
};

QString nativeKeys(const QKeySequence& keys) {
    return keys.toString(QKeySequence::NativeText);
}

} // namespace

// The title depends on whether the note already exists; the preview toggle and close button sit to
// its right.
QWidget* NoteEditor::buildHeader() {
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(new Eyebrow(QStringLiteral("Una domanda chiara. Un’idea che resta."), header));
    m_title = new ThemedLabel(ThemedLabel::Tone::ink, Fonts::display(27),
                              m_state.existing ? QStringLiteral("Rifinisci la tua carta.")
                                               : QStringLiteral("La prossima cosa da ricordare."),
                              header);
    texts->addWidget(m_title);
    layout->addLayout(texts, 1);
    auto* toggle = new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Anteprima"), header);
    toggle->setSymbol(QStringLiteral("eye"));
    m_previewToggle = toggle;
    m_close = new CloseButton(header);
    layout->addWidget(m_previewToggle, 0, Qt::AlignVCenter);
    layout->addWidget(m_close, 0, Qt::AlignVCenter);
    return header;
}

// A fixed-width column: kind, deck, advice, tags and the older-image line, pushed to the top by a
// stretch.
QWidget* NoteEditor::buildSettingsColumn() {
    auto* column = new QWidget(this);
    column->setFixedWidth(kSettingsWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    // Each item carries its `NoteKind` as an integer value, which the constructor and the
    // selection handler convert back.
    m_kind = new QuendaSegmentedControl(QStringLiteral("Tipo di carta"),
                                        {{int(NoteKind::basic), QStringLiteral("Classica"), QStringLiteral("rectangle"),
                                          QStringLiteral("Domanda e risposta")},
                                         {int(NoteKind::reversed), QStringLiteral("Inversa"),
                                          QStringLiteral("arrow.left.arrow.right"), QStringLiteral("Entrambi i versi")},
                                         {int(NoteKind::cloze), QStringLiteral("Cloze"),
                                          QStringLiteral("text.word.spacing"), QStringLiteral("Completa il testo")}},
                                        column);
    m_kind->setOrientation(Qt::Vertical);
    layout->addWidget(m_kind);

    m_deck = new QuendaDeckSelector(column);
    layout->addWidget(m_deck);

    // Empty here; `refreshTexts` writes the advice, which shows only for an existing note.
    m_advice = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(12), {}, column);
    m_advice->setWordWrap(true);
    m_advice->setVisible(m_state.existing.has_value());
    layout->addWidget(m_advice);

    m_tags = new TagsField(QStringLiteral("Tag separati da virgole · esame, capitolo 1…"), column);
    m_tags->setAccessibleName(QStringLiteral("Tag della carta"));
    layout->addWidget(m_tags);

    // The line about an older attached image, with "Rimuovi" under its text.
    m_legacyImageLine = new QWidget(column);
    // Icon at row 0, column 0, aligned to the top; the wrapped text beside it takes the stretching
    // column 1, and "Rimuovi" sits under the text at row 1.
    auto* imageLine = new QGridLayout(m_legacyImageLine);
    imageLine->setContentsMargins(0, 0, 0, 0);
    imageLine->setHorizontalSpacing(8);
    imageLine->setVerticalSpacing(6);
    imageLine->addWidget(new SymbolLabel(QStringLiteral("photo"), 15, SymbolLabel::Tint::muted, m_legacyImageLine), 0,
                         0, Qt::AlignTop);
    auto* imageText = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(12),
                                      QStringLiteral("Questa carta conserva anche l’immagine allegata in precedenza."),
                                      m_legacyImageLine);
    imageText->setWordWrap(true);
    imageLine->addWidget(imageText, 0, 1);
    m_removeImage = new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Rimuovi"), m_legacyImageLine);
    imageLine->addWidget(m_removeImage, 1, 1, Qt::AlignLeft);
    imageLine->setColumnStretch(1, 1);
    layout->addWidget(m_legacyImageLine);
    layout->addStretch(1);
    return column;
}

// Tabs, toolbar, the framed editing area with all the stretch, then the cloze row last;
// `fitHeight` adds that row's height and this layout's spacing when the row is hidden.
QWidget* NoteEditor::buildEditingColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_tabs = new NoteSideTabs(column);
    layout->addWidget(m_tabs);

    m_toolbarSlot = new QWidget(column);
    auto* toolbarLayout = new QHBoxLayout(m_toolbarSlot);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    m_toolbar = new EditorToolbar(m_toolbarSlot);
    toolbarLayout->addWidget(m_toolbar);
    // The opacity effect lets `setShowingPreview` fade the toolbar to nothing while it keeps its
    // place.
    m_toolbarOpacity = new QGraphicsOpacityEffect(m_toolbarSlot);
    m_toolbarOpacity->setOpacity(1);
    m_toolbarSlot->setGraphicsEffect(m_toolbarOpacity);
    layout->addWidget(m_toolbarSlot);

    auto* frame = new SurfaceFrame(14, column);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    // The stack's order matters: the editors at index 0 and the preview at index 1, as
    // `setShowingPreview` switches them.
    m_area = new QStackedWidget(frame);
    m_area->setMinimumHeight(kEditingHeight);
    auto* editors = new QWidget(m_area);
    // Both side editors stay in a stacked layout for the sheet's whole life, only one shown, so
    // each keeps its caret and undo history.
    m_editors = new QStackedLayout(editors);
    m_frontEditor = new NoteSideEditor(*m_frontSession, editors);
    m_backEditor = new NoteSideEditor(*m_backSession, editors);
    m_editors->addWidget(m_frontEditor);
    m_editors->addWidget(m_backEditor);
    m_area->addWidget(editors);
    // Vertical scrolling only; neither the viewport nor the preview fills its background, so the
    // frame's surface shows through.
    m_previewScroll = new QScrollArea(m_area);
    m_previewScroll->setFrameShape(QFrame::NoFrame);
    m_previewScroll->setWidgetResizable(true);
    m_previewScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_previewScroll->viewport()->setAutoFillBackground(false);
    m_preview = new NotePreview(m_previewScroll);
    m_previewScroll->setWidget(m_preview);
    m_preview->setAutoFillBackground(false); // after setWidget, which turns it on
    m_area->addWidget(m_previewScroll);
    frameLayout->addWidget(m_area);
    layout->addWidget(frame, 1);

    // Shown only for cloze notes by `refreshTexts`; its button wraps the front's selection.
    m_clozeRow = new QWidget(column);
    auto* clozeLayout = new QHBoxLayout(m_clozeRow);
    clozeLayout->setContentsMargins(0, 0, 0, 0);
    clozeLayout->setSpacing(12);
    auto* clozeHint =
        new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(12),
                        QStringLiteral("Seleziona ciò che vuoi nascondere, poi premi «Crea cloze»."), m_clozeRow);
    clozeHint->setWordWrap(true);
    clozeLayout->addWidget(clozeHint, 1);
    m_makeCloze = new QuendaButton(QuendaButton::Style::primary, QStringLiteral("Crea cloze"), m_clozeRow);
    clozeLayout->addWidget(m_makeCloze);
    layout->addWidget(m_clozeRow);
    return column;
}

// The footer line takes the stretch up to its maximum width; "Salva e aggiungi" is built only for
// a new note and otherwise stays null.
QWidget* NoteEditor::buildFooter() {
    auto* footer = new QWidget(this);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_footerLine = new QLabel(footer);
    m_footerLine->setFont(Fonts::system(12));
    m_footerLine->setTextFormat(Qt::PlainText);
    m_footerLine->setWordWrap(true);
    m_footerLine->setMaximumWidth(kMessageWidth);
    layout->addWidget(m_footerLine, 1);
    layout->addStretch(0);
    m_cancel = new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Annulla"), footer);
    // The tooltips name the keys in the platform's own notation.
    m_cancel->setToolTip(QStringLiteral("Annulla (%1)").arg(nativeKeys(QKeySequence(Qt::Key_Escape))));
    layout->addWidget(m_cancel);
    if (!m_state.existing) {
        m_saveAndAdd = new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Salva e aggiungi"), footer);
        layout->addWidget(m_saveAndAdd);
    }
    m_save = new QuendaButton(QuendaButton::Style::primary, QStringLiteral("Salva carta"), footer);
    m_save->setToolTip(QStringLiteral("Salva carta (%1)").arg(nativeKeys(QKeySequence(Qt::CTRL | Qt::Key_Return))));
    layout->addWidget(m_save);
    return footer;
}
