#pragma once

#include "app/ui/SheetDialog.h"
#include "core/LibraryRecords.h"

#include <QStringList>

#include <optional>

class AppModel;
class DeckIcon;
class QAbstractButton;
class QLineEdit;
class QVBoxLayout;
class SheetTextField;

/// The sheet that creates a deck or edits one (530 wide, window-modal over its parent): its name, a
/// short description, a symbol and a colour, with a live `DeckIcon` in the header that follows every
/// choice.
///
/// The form starts from `existing`, or from an empty name with the first symbol and colour offered. A
/// stored symbol or colour outside the offered lists (one that came with an import) is kept as it is:
/// no button shows as chosen, and saving without picking another writes it back unchanged.
///
/// "Crea mazzo" (or "Salva modifiche") is the default button, run by Return; it stays disabled while the
/// name is blank or the model works. Saving trims the texts, keeps the deck's identifier and creation
/// time, stamps the update time from the model's clock and awaits `saveDeck` without blocking: the sheet
/// closes when the model saved the deck and stays open, its form untouched, when the model refused or
/// failed (the model's own alert tells why). "Annulla" and Escape close it without saving.
class DeckEditor : public SheetDialog {
    Q_OBJECT

public:
    /// The symbols and colours offered, in the order the sheet shows them.
    static const QStringList& offeredSymbols();
    static const QStringList& offeredColors();

    /// An editor over `model` (which must outlive it) for `existing`, or for a new deck when absent.
    DeckEditor(AppModel& model, std::optional<Deck> existing, QWidget* parent = nullptr);

    const std::optional<Deck>& existing() const { return m_existing; }
    QString symbol() const { return m_symbol; }
    QString colorHex() const { return m_colorHex; }

    QLineEdit* nameField() const;
    QLineEdit* subtitleField() const;
    QAbstractButton* saveButton() const { return m_save; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    /// The button of an offered symbol or colour, or null for one that is not offered.
    QAbstractButton* symbolButton(const QString& symbol) const;
    QAbstractButton* colorButton(const QString& colorHex) const;
    DeckIcon* preview() const { return m_preview; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildHeader();
    void buildFields(QVBoxLayout* layout);
    void buildCharacter(QVBoxLayout* layout);
    QWidget* buildFooter();
    void setSymbol(const QString& symbol);
    void setColorHex(const QString& colorHex);
    void updatePreview();
    void updateSaveButton();
    bool canSave() const;
    void save();

    AppModel& m_model;
    std::optional<Deck> m_existing;
    QString m_symbol;
    QString m_colorHex;
    DeckIcon* m_preview = nullptr;
    SheetTextField* m_name = nullptr;
    SheetTextField* m_subtitle = nullptr;
    QList<QAbstractButton*> m_symbolButtons;
    QList<QAbstractButton*> m_colorButtons;
    QAbstractButton* m_cancel = nullptr;
    QAbstractButton* m_save = nullptr;
};
