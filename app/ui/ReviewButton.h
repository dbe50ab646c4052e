#pragma once

#include "app/ui/QuendaButton.h"

class QLabel;

/// A button of the review screen that names its key: the title with the key beside it in a small badge
/// and, when set, a second line below (the interval of a rating). It uses the card style's shared press
/// and hover feedback and draws its own face in one of three looks:
/// - emphasised: accent face, on-accent text ("Bene", "Mostra risposta");
/// - plain: surface face with a one-point outline in the line colour, ink text;
/// - warning: like plain, with the title in brick red ("Da rivedere").
class ReviewButton : public QuendaButton {
    Q_OBJECT

public:
    enum class Look { emphasised, plain, warning };

    ReviewButton(Look look, const QString& title, const QString& key, QWidget* parent = nullptr);

    QString title() const;
    /// The second line; none when empty.
    void setDetail(const QString& detail);
    QString detail() const;

private:
    class Face;
    Face* m_face;
};
