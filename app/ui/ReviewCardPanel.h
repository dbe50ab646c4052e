#pragma once

#include "core/LibraryRecords.h"

#include <QWidget>

#include <array>
#include <optional>

class CardContentView;
class Eyebrow;
class QLabel;
class QScrollArea;
class QuendaButton;
class ReviewButton;

/// What the card panel shows of the current card.
struct ReviewCardContent {
    Uuid cardID;
    /// The eyebrow: the deck's name, or "Il tuo ripasso" without a deck.
    QString deckName;
    qsizetype completed = 0;
    CardPresentation presentation;
    QStringList tags;
    /// The note's legacy image file, when it has one.
    std::optional<QString> imagePath;
    QString mediaDirectory;
    bool revealed = false;
    /// The interval text of each rating, in the order of kAllReviewRatings.
    std::array<QString, 4> intervals;
    bool working = false;
    bool canUndo = false;
};

/// The card being studied: the deck and the session's count, the question (or the answer once revealed)
/// with the note's image, hint and tags, then "Mostra risposta" or the four ratings, and the undo footer.
/// It only shows and reports; the review screen decides.
class ReviewCardPanel : public QWidget {
    Q_OBJECT

public:
    explicit ReviewCardPanel(QWidget* parent = nullptr);

    /// Shows `content`; with `animated`, a new card or side enters with the review screen's transition.
    void display(const ReviewCardContent& content, bool animated);

signals:
    void revealRequested();
    void rated(ReviewRating rating);
    void undoRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showImage(const std::optional<QString>& path);
    void styleScrollBar();

    Eyebrow* m_deck;
    QLabel* m_counter;
    QLabel* m_sideLabel;
    QWidget* m_side;
    QLabel* m_image;
    CardContentView* m_cardContent;
    QLabel* m_hint;
    QLabel* m_tags;
    QWidget* m_hiddenControls;
    QWidget* m_ratingControls;
    std::array<ReviewButton*, 4> m_ratings{};
    QuendaButton* m_undo;
    QScrollArea* m_scroll;
    std::optional<Uuid> m_shownCard;
    bool m_shownRevealed = false;
    std::optional<QString> m_imagePath;
};
