#pragma once

#include "app/services/AppModel.h"
#include "app/ui/SheetDialog.h"

#include <QPointer>

class QAbstractButton;
class QLabel;
class QMessageBox;
class QProgressBar;
class QuendaToggle;
class QVBoxLayout;

/// The sheet that shows what a prepared import holds (535 wide, window-modal over its parent): the kind
/// of file, its name, how many decks, notes and cards it brings, and the choice between adding it to the
/// library and, for a backup only, restoring the whole library from it.
///
/// A restore always takes two steps: the check box "Ripristina l’intera libreria da questo backup", clear
/// each time the sheet opens, and the alert "Sostituire la libreria attuale?" that the primary button then
/// asks. The sheet awaits `applyImport` without blocking and shows a busy bar while the model works (its
/// primary button is disabled meanwhile): it closes when the import ran, and stays open with its state
/// intact when it was refused or failed (the model's own alert tells why), so the user may try again or
/// cancel. Closing it any other way leaves the decision to whoever opened it (the main window drops the
/// pending import).
class ImportPreview : public SheetDialog {
    Q_OBJECT

public:
    /// A preview of `request` over `model`, which must outlive it.
    ImportPreview(AppModel& model, ImportRequest request, QWidget* parent = nullptr);

    const ImportRequest& request() const { return m_request; }
    /// Whether the user asked to restore the library from the backup.
    bool restoring() const;

    QLabel* eyebrow() const { return m_eyebrow; }
    QLabel* filename() const { return m_filename; }
    /// The three counts as shown: decks, notes, cards.
    QStringList counts() const;
    /// The restore check box; null unless the package is a backup.
    QuendaToggle* restoreToggle() const { return m_restore; }
    QAbstractButton* primaryButton() const { return m_primary; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    QProgressBar* busyBar() const { return m_busy; }
    /// The restore confirmation while it is open.
    QMessageBox* confirmation() const { return m_confirmation; }

protected:
private:
    QWidget* buildCounts();
    void buildRestore(QVBoxLayout* layout);
    QWidget* buildFooter();
    void updatePrimary();
    void confirmRestore();
    void apply(bool replace);

    AppModel& m_model;
    const ImportRequest m_request;
    QLabel* m_eyebrow = nullptr;
    QLabel* m_filename = nullptr;
    QList<QLabel*> m_counts;
    QuendaToggle* m_restore = nullptr;
    QLabel* m_restoreDetail = nullptr;
    QProgressBar* m_busy = nullptr;
    QAbstractButton* m_cancel = nullptr;
    QAbstractButton* m_primary = nullptr;
    QPointer<QMessageBox> m_confirmation;
};
