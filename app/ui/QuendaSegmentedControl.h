#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class QAbstractButton;
class QBoxLayout;
class QLabel;

/// One choice of a segmented control: its value (which is its identity), title, symbol and an optional
/// detail line.
struct QuendaSelectionOption {
    QVariant value;
    QString title;
    QString symbol;
    QString detail; ///< empty for none
};

/// A title above a row of option buttons, one of them selected (the appearance choice, a note's kind).
///
/// Clicking an option selects it. With the keyboard focus on an option, the left and right arrows move
/// the selection (and the focus) to the neighbouring option, stopping at the first and last; the key
/// counts as handled even there. The selected option is drawn in the accent colour with a check mark
/// that fades in (instantly with reduce motion). Accessibility: the control is a group named after its
/// title; each option is a radio button named after its title, with its detail as description.
class QuendaSegmentedControl : public QWidget {
    Q_OBJECT

public:
    QuendaSegmentedControl(const QString& title, const QList<QuendaSelectionOption>& options,
                           QWidget* parent = nullptr);

    QString title() const { return m_title; }
    const QList<QuendaSelectionOption>& options() const { return m_options; }

    /// The options stand in a row (the default) or, where the room is narrow, in a column of closer set
    /// options, where the up and down arrows move the selection too.
    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return m_orientation; }

    QVariant selection() const { return m_selection; }
    /// Selects the option with `value`; no option is drawn selected when none has it.
    void setSelection(const QVariant& value);

    /// From the option with `value`, moves the selection by `offset` options, clamped to the first and the
    /// last, and gives that option the keyboard focus. False, with nothing changed, when no option has
    /// `value` or the control is disabled.
    bool moveSelection(const QVariant& value, int offset);

    /// The button of the option at `index`.
    QAbstractButton* optionButton(int index) const;

signals:
    /// The selection changed, by the user or by `setSelection`.
    void selectionChanged(const QVariant& value);

private:
    QString m_title;
    QList<QuendaSelectionOption> m_options;
    QVariant m_selection;
    QLabel* m_titleLabel;
    QBoxLayout* m_row = nullptr;
    Qt::Orientation m_orientation = Qt::Horizontal;
    QList<QAbstractButton*> m_buttons;
};
