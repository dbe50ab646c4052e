#pragma once

#include <QDialog>

class QBoxLayout;
class QuendaButton;

/// What the link and formula composers share: a window-modal sheet of fixed width on the theme's
/// background, with an eyebrow and a title on top, the composer's own content in between and a row of
/// buttons at the bottom: optional quiet buttons on the left, then "Annulla" and the primary button on the
/// right. The primary button is disabled and dimmed to 55 % while the content cannot be inserted. Escape
/// (and "Annulla") reject.
class ComposerSheet : public QDialog {
    Q_OBJECT

public:
    QuendaButton* primaryButton() const { return m_primary; }
    QuendaButton* cancelButton() const { return m_cancel; }

protected:
    ComposerSheet(const QString& eyebrow, const QString& title, int width, QWidget* parent);

    /// Where the composer lays out its content, under the title.
    QBoxLayout* content() const { return m_content; }
    /// Adds the footer with `primaryText` on the primary button; `leading` buttons stand on the left.
    void addFooter(const QString& primaryText, const QList<QuendaButton*>& leading = {});
    /// A field's caption: 12-point medium ink.
    static QWidget* caption(const QString& text);
    /// Sizes the sheet to its content at its fixed width (wrapped lines included).
    void fitHeight();

    void paintEvent(QPaintEvent* event) override;

private:
    int m_width;
    QBoxLayout* m_column;
    QBoxLayout* m_content;
    QuendaButton* m_primary = nullptr;
    QuendaButton* m_cancel = nullptr;
};
