#pragma once

#include "app/services/RichTextHost.h"
#include "core/RichTextDocument.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTextDocument;

/// The formatting at the caret or selection start, and what is selected: what the toolbar shows.
struct RichEditorState {
    bool isBold = false;
    bool isItalic = false;
    bool isUnderlined = false;
    RichTextAlignment alignment = RichTextAlignment::leading;
    RichTextStyle style = RichTextStyle::body;
    QString selectedText;
    /// The link at the caret or selection start.
    std::optional<QString> selectedLink;
    /// The formula source when exactly one formula character is selected.
    std::optional<QString> selectedFormula;
    bool hasFocus = false;

    friend bool operator==(const RichEditorState&, const RichEditorState&) = default;
};

/// The command object and observable state of one rich text editor (one side of a note).
///
/// Every command is exactly one named step on the host's undo stack that brings back the whole previous
/// text, selection and typing attributes; typing is recorded on the same stack, consecutive keystrokes
/// merged into one step until the caret moves or a command runs. After every change the styled text is
/// turned into a RichTextDocument, kept as `lastDocument` and handed to `onChange`. A step keeps the
/// document published before it rather than a copy of the styled text, and an undo draws that document
/// anew, in the appearance shown at the time of the undo.
///
/// Positions are UTF-16 positions of the styled text, the same as in the document's `sourceText`.
/// Everything runs on the user-interface thread. Every command does nothing while no host is attached
/// or while the host refuses changes.
class RichEditorSession : public QObject {
    Q_OBJECT

public:
    explicit RichEditorSession(QObject* parent = nullptr);
    ~RichEditorSession() override;

    const RichEditorState& state() const { return m_state; }
    const RichTextDocument& lastDocument() const { return m_lastDocument; }

    /// The library's media folder, where image identifiers name files.
    QString mediaDirectory = QStringLiteral("/");
    /// Receives each published document.
    std::function<void(const RichTextDocument&)> onChange;
    /// Called when the editor gains focus.
    std::function<void()> onFocus;
    /// Receives every error message of the editor (refused links, failed pastes).
    std::function<void(const QString&)> onError;

    /// Attaches the text view the commands work on (nullptr detaches). Undo steps already recorded on
    /// another host's stack are that host's to clear.
    void attach(RichTextHost* host);
    RichTextHost* host() const { return m_host; }

    // Formatting: one "Formattazione" step when something is selected; with a caret only the typing
    // attributes change (the paragraph commands always change the caret's paragraph).
    void toggleBold() { toggleFontTrait(QTextFormat::FontWeight, !m_state.isBold); }
    void toggleItalic() { toggleFontTrait(QTextFormat::FontItalic, !m_state.isItalic); }
    void toggleUnderline();
    void setStyle(RichTextStyle style);
    void setAlignment(RichTextAlignment alignment);
    void removeLink();
    /// Bullets ("• ") on for every paragraph the selection touches, or off when all have one ("Elenco").
    void toggleList();
    /// Selects the whole link under an empty caret, so that editing the link replaces all of it.
    void selectLinkAtCursor();

    /// A run of `label` (or `url` when the label is empty) linked to `url`, in the current formatting;
    /// a link `validate` refuses goes to `onError` and nothing is inserted ("Inserisci link").
    void insertLink(const QString& label, const QString& url);
    void insertFormula(const QString& latex);
    void insertImage(const QString& identifier);
    /// Surrounds the selection (or `placeholder`) with `prefix` and `suffix` and selects what is inside
    /// ("Crea cloze").
    void wrapSelection(const QString& prefix, const QString& suffix, const QString& placeholder);
    /// Inserts `document` at the selection, rendered for the host's appearance and width.
    void insertDocument(const RichTextDocument& document, const QString& actionName);
    /// Inserts `text` at the selection in the typing attributes.
    void insertPlainText(const QString& text, const QString& actionName);

    /// The single editing primitive: replaces `length` characters at `location` with `replacement` (the
    /// whole styled text of that document; nullptr for nothing), puts the caret after it and records one
    /// undo step named `actionName`. A range outside the text does nothing.
    void replace(int location, int length, const QTextDocument* replacement, const QString& actionName);

    /// Return: inside a list item continues the list ("Nuova voce") or, on an empty item, ends it
    /// ("Termina elenco"). Gives false when the paragraph is no list item, for an ordinary line break.
    bool insertNewlineInList();

    /// Runs `edit`, a change the text view makes itself (typing, deleting, dropping), recording it as
    /// typing: merged with the keystrokes just before it, or as a new step.
    void recordTyping(const std::function<void()>& edit);
    /// Starts a new typing step at the next keystroke.
    void breakTypingCoalescing() { m_typingOpen = false; }
    /// Undo and redo on the host's stack, as the keyboard and the menu do them.
    void undo();
    void redo();

    /// The host's text changed (by the view itself): publishes unless the session is making the change.
    void textDidChange();
    /// The host's selection changed: refreshes the state, and ends a typing step when the caret moved on
    /// its own.
    void selectionDidChange();
    /// Refreshes the observable state from the host.
    void updateSelection();
    /// Converts the whole styled text to a document, keeps it as `lastDocument` and hands it to `onChange`.
    void publish();
    /// The styled text the host shows for `document`: made for the host's appearance, with the images of
    /// the media folder at most 650 points wide and 14-point body text. Needs an attached host.
    std::unique_ptr<QTextDocument> styledText(const RichTextDocument& document) const;
    /// Records a document the editor loaded into the host itself: nothing is published.
    void setLastDocument(const RichTextDocument& document) { m_lastDocument = document; }
    void didFocus(bool focused);
    /// Hands `message` to `onError`.
    void reportError(const QString& message);

signals:
    void stateChanged();

private:
    friend class EditingStep;
    struct Snapshot;

    using CharacterTransform = std::function<void(QTextCharFormat&)>;
    using ParagraphTransform = std::function<void(QTextBlockFormat&)>;
    void toggleFontTrait(QTextFormat::Property trait, bool enabled);
    void changeAttributes(bool paragraph, const CharacterTransform& character, const ParagraphTransform& block);
    RichTextRendering rendering(double maximumImageWidth) const;
    Snapshot snapshot() const;
    void pushStep(Snapshot before, const QString& actionName);
    void restore(Snapshot& state);
    void setState(const RichEditorState& state);
    QTextCharFormat unlinked(const QTextCharFormat& format) const;

    RichTextHost* m_host = nullptr;
    RichEditorState m_state;
    RichTextDocument m_lastDocument;
    // True while the session itself changes the host's text, which it publishes once at the end.
    bool m_changing = false;
    bool m_typing = false;
    bool m_typingOpen = false;
    quint64 m_changeCount = 0;
};
