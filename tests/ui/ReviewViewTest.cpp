/*
 * Drives the review screen end to end over a real AppModel stored in a temporary folder and timed
 * by a test clock. Notes are saved through the model, the view is opened as the active window, and
 * keys go to whichever widget has focus, as a user's would. After each key the fixture waits for
 * the model to stop working and drains the event queue, so the screen shows the model's result
 * before anything is read. Widgets are found by object name or type, so the tests depend on those
 * names.
 */
#include "app/ui/ReviewView.h"
#include "app/services/AppModel.h"
#include "app/ui/CardContentView.h"
#include "app/ui/ReviewButton.h"
#include "app/ui/ReviewCardPanel.h"
#include "app/ui/ReviewCompletionPanel.h"
#include "app/ui/ReviewProgressBar.h"
#include "app/ui/StudyHelpView.h"

#include "support/Futures.h"
#include "support/TestApplication.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ReviewViewTest : public ::testing::Test {
protected:
    ReviewViewTest() {
        ensureApplication();
        // The model must finish starting before any test adds decks or notes.
        waitFor(model.start());
    }

    QTemporaryDir root;
    TestClock clock;
    // Declared after root and clock so both exist when the model is built from them, since members
    // initialise in declaration order.
    AppModel model{root.path(), clock};
    // Filled by open(). Tests that build their own ReviewView leave it empty.
    std::unique_ptr<ReviewView> view;

    // Blocks until the model's future finishes and returns its success flag.
    bool act(QFuture<bool> action) { return waitFor(action).result(); }

    Deck addDeck(const QString& name = QStringLiteral("Geografia")) {
        const Deck deck{.id = Uuid::createRandom(),
                        .name = name,
                        .symbol = QStringLiteral("globe"),
                        .colorHex = QStringLiteral("4F5FE7"),
                        .createdAt = clock.now(),
                        .updatedAt = clock.now()};
        // This uses EXPECT rather than ASSERT, because gtest's ASSERT macros need a function
        // returning void. A failed save is recorded and the deck is still returned.
        EXPECT_TRUE(act(model.saveDeck(deck)));
        return deck;
    }
    void addNote(const Deck& deck, const QString& front, const QString& back, const QStringList& tags = {}) {
        const Note note{.id = Uuid::createRandom(),
                        .deckID = deck.id,
                        .front = front,
                        .back = back,
                        .tags = tags,
                        .createdAt = clock.now(),
                        .updatedAt = clock.now()};
        EXPECT_TRUE(act(model.saveNote(note)));
    }

    void open(std::optional<Uuid> deckID = std::nullopt) {
        // Replacing the pointer destroys any earlier view before this one is used.
        view = std::make_unique<ReviewView>(model, deckID);
        view->resize(1240, 820);
        view->show();
        // Activating the window gives it keyboard focus, which press() relies on.
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    // New notes in one deck, studied in this order.
    void addNotes(std::initializer_list<const char*> questions) {
        const Deck deck = addDeck();
        for (const char* question : questions) {
            addNote(deck, QString::fromUtf8(question), QStringLiteral("risposta"));
            clock.advance(1); // new cards come in the order their notes were written
        }
    }
    // The usual start: one card, never studied, on screen.
    void openOnOneCard() {
        addNote(addDeck(), QStringLiteral("Capitale del Giappone"), QStringLiteral("Tokyo"));
        open();
    }
    // Shows the answer and rates it with `key`.
    void rate(Qt::Key key) {
        // Space first turns the card to its answer, since digit keys do nothing while the question
        // is showing.
        press(Qt::Key_Space);
        press(key);
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Keys go where the user's would: to the focused widget.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : view.get(), key, modifiers);
        settle();
    }
    // Lets a rating or undo run to its end and the screen take the model's answer.
    void settle() {
        // Five seconds is a ceiling, so a model that stays busy fails the test instead of hanging
        // it.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !model.isWorking(); }, 5000));
        QCoreApplication::processEvents();
        // A second pass runs events queued while the first pass was being handled.
        QCoreApplication::processEvents();
    }

    // Each accessor assumes its child exists, because findChild gives null when no widget matches.
    QString text(const char* name) const { return view->findChild<QLabel*>(name)->text(); }
    bool showsCard() const { return view->findChild<ReviewCardPanel*>()->isVisible(); }
    bool showsCompletion() const { return view->findChild<ReviewCompletionPanel*>()->isVisible(); }
    QString cardText() const { return view->findChild<CardContentView*>()->content().sourceText(); }
    qreal progress() const { return view->findChild<ReviewProgressBar*>()->fraction(); }
    QAbstractButton* button(const char* name) const { return view->findChild<QAbstractButton*>(name); }
    // Rating buttons are named reviewRating1 to reviewRating4, after the keys that choose them.
    ReviewButton* rating(int key) const {
        return view->findChild<ReviewButton*>(QStringLiteral("reviewRating%1").arg(key));
    }
};

// With no notes the queue is empty: the completion panel shows the pause text, no next-review
// line, an empty bar and no undo.
TEST_F(ReviewViewTest, AnEmptyQueueOffersAPauseAndNoUndo) {
    open();
    EXPECT_TRUE(showsCompletion());
    EXPECT_EQ(text("completionTitle"), QStringLiteral("È il momento di una pausa."));
    EXPECT_EQ(text("completionSummary"), QStringLiteral("Non ci sono carte pronte in questo momento."));
    EXPECT_FALSE(view->findChild<QLabel*>("completionNextReview")->isVisible());
    EXPECT_EQ(progress(), 0);
    EXPECT_FALSE(button("completionUndo")->isVisible());
    EXPECT_EQ(text("reviewTitle"), QStringLiteral("Ripasso di oggi"));
}

TEST_F(ReviewViewTest, StudiesACardWithTheKeyboardToTheEnd) {
    const Deck deck = addDeck();
    addNote(deck, QStringLiteral("Capitale del Giappone"), QStringLiteral("Tokyo"), {"asia", "capitali"});
    open(deck.id);
    EXPECT_EQ(text("reviewTitle"), QStringLiteral("Geografia"));
    ASSERT_TRUE(showsCard());
    EXPECT_EQ(cardText(), QStringLiteral("Capitale del Giappone"));
    EXPECT_EQ(text("reviewSideLabel"), QStringLiteral("Prova a ricordare"));
    EXPECT_EQ(text("reviewCounter"), QStringLiteral("0 completate"));
    EXPECT_EQ(text("reviewTags"), QStringLiteral("#asia  #capitali"));
    EXPECT_FALSE(button("reviewUndo")->isEnabled());

    // Digits pressed before the answer is shown must be ignored.
    for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4})
        press(key);
    EXPECT_TRUE(model.activeReviews().isEmpty()) << "no rating before the answer is shown";
    EXPECT_EQ(cardText(), QStringLiteral("Capitale del Giappone"));

    // Clicking into the text (to copy from it) leaves the keys to the screen.
    QTest::mouseClick(view->findChild<CardContentView*>()->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), view->findChild<CardContentView*>());
    // Space still reaches the screen with the text view focused and turns the card.
    press(Qt::Key_Space);
    EXPECT_EQ(cardText(), QStringLiteral("Tokyo"));
    EXPECT_EQ(text("reviewSideLabel"), QStringLiteral("Risposta"));
    press(Qt::Key_Space);
    EXPECT_EQ(cardText(), QStringLiteral("Tokyo")) << "Space again changes nothing";

    // Key 3 records a good rating. With the only card done, the screen moves to the completion
    // panel, and the next review is 10 minutes away.
    press(Qt::Key_3);
    ASSERT_EQ(model.activeReviews().size(), 1);
    EXPECT_EQ(model.activeReviews()[0].rating, ReviewRating::good);
    EXPECT_TRUE(showsCompletion());
    EXPECT_EQ(text("completionTitle"), QStringLiteral("Per ora, ci siamo."));
    EXPECT_EQ(text("completionSummary"), QStringLiteral("Hai completato 1 ripasso in questa sessione."));
    EXPECT_EQ(text("completionNextReview"), QStringLiteral("Il prossimo ripasso è previsto tra 10 minuti."));
    EXPECT_EQ(progress(), 1);
    EXPECT_TRUE(button("completionUndo")->isVisible());
}

TEST_F(ReviewViewTest, ShowsAClozeHintOnlyBeforeTheAnswer) {
    const Deck deck = addDeck();
    const Note note{.id = Uuid::createRandom(),
                    .deckID = deck.id,
                    .kind = NoteKind::cloze,
                    .front = QStringLiteral("{{c1::Tokyo::città}} è la capitale del Giappone"),
                    .createdAt = clock.now(),
                    .updatedAt = clock.now()};
    ASSERT_TRUE(act(model.saveNote(note)));
    open();
    // The cloze shows its hint in brackets, so {{c1::Tokyo::città}} becomes [città]. The hint also
    // sits in its own label until Space reveals Tokyo.
    EXPECT_EQ(cardText(), QStringLiteral("[città] è la capitale del Giappone"));
    EXPECT_TRUE(view->findChild<QLabel*>("reviewHint")->isVisible());
    EXPECT_EQ(text("reviewHint"), QStringLiteral("città"));
    EXPECT_FALSE(view->findChild<QLabel*>("reviewTags")->isVisible()) << "a note without tags";

    press(Qt::Key_Space);
    EXPECT_EQ(cardText(), QStringLiteral("Tokyo è la capitale del Giappone"));
    EXPECT_FALSE(view->findChild<QLabel*>("reviewHint")->isVisible());
}

TEST_F(ReviewViewTest, CountsEachRatingOnTheCardPanel) {
    addNotes({"uno", "due"});
    open();
    // Rating the first of two new cards easy leaves the bar at 1 of 2, and the counter uses the
    // singular form.
    rate(Qt::Key_4);
    ASSERT_TRUE(showsCard());
    EXPECT_EQ(text("reviewCounter"), QStringLiteral("1 completata"));
    EXPECT_EQ(progress(), 0.5);
    EXPECT_EQ(text("reviewSideLabel"), QStringLiteral("Prova a ricordare"));
    EXPECT_TRUE(button("reviewUndo")->isEnabled());

    rate(Qt::Key_4);
    // The second rating empties the queue, and the summary switches to the plural.
    EXPECT_EQ(text("completionSummary"), QStringLiteral("Hai completato 2 ripassi in questa sessione."));
}

TEST_F(ReviewViewTest, UndoesOneRatingAtATime) {
    addNotes({"uno", "due", "tre"});
    open();
    rate(Qt::Key_3);
    rate(Qt::Key_3);
    ASSERT_EQ(cardText(), QStringLiteral("tre"));

    // Ctrl+Z undoes only the latest rating and brings back that card's question. Undo is then
    // disabled until a new rating, so the second Ctrl+Z leaves one review standing.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cardText(), QStringLiteral("due")) << "the question of the card undone";
    EXPECT_EQ(text("reviewCounter"), QStringLiteral("1 completata"));
    EXPECT_FALSE(button("reviewUndo")->isEnabled());
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model.activeReviews().size(), 1) << "a second undo waits for another rating";

    rate(Qt::Key_3);
    rate(Qt::Key_3);
    ASSERT_TRUE(showsCompletion());
    // Once all three are rated, undo from the completion panel brings back the last card with two
    // of three done.
    button("completionUndo")->click();
    settle();
    ASSERT_TRUE(showsCard());
    EXPECT_EQ(cardText(), QStringLiteral("tre"));
    EXPECT_EQ(text("reviewSideLabel"), QStringLiteral("Prova a ricordare"));
    EXPECT_EQ(text("reviewCounter"), QStringLiteral("2 completate"));
    EXPECT_NEAR(progress(), 2.0 / 3, 1e-9);
    EXPECT_EQ(model.activeReviews().size(), 2);
    EXPECT_FALSE(button("reviewUndo")->isEnabled());
}

TEST_F(ReviewViewTest, RatingsOfACardThatComesBackAllCount) {
    addNotes({"uno", "due", "tre"});
    open();
    // "Da rivedere" brings a card back a minute later, after the card that follows it.
    const Qt::Key ratings[] = {Qt::Key_1, Qt::Key_3, Qt::Key_1, Qt::Key_3};
    // Advancing two minutes after each rating lets a card rated again fall due. The order is: uno
    // again, due good, uno back and again, tre good, and then uno is due once more with four
    // reviews counted.
    for (const Qt::Key key : ratings) {
        rate(key);
        clock.advance(120);
    }
    ASSERT_TRUE(showsCard());
    EXPECT_EQ(cardText(), QStringLiteral("uno"));
    EXPECT_EQ(text("reviewCounter"), QStringLiteral("4 completate"));
    EXPECT_EQ(progress(), 1) << "four of three is a full bar";
}

TEST_F(ReviewViewTest, AClockTickBringsUpACardThatFellDue) {
    openOnOneCard();
    rate(Qt::Key_3);
    ASSERT_TRUE(showsCompletion());

    // A good rating of a new card is due 10 minutes later, as the completion text showed. After 5
    // minutes nothing is due, and after 11 the card is back.
    clock.advance(5 * 60);
    model.setCurrentDate(clock.now());
    EXPECT_TRUE(showsCompletion()) << "not due yet";
    clock.advance(6 * 60);
    model.setCurrentDate(clock.now());
    ASSERT_TRUE(showsCard());
    EXPECT_EQ(cardText(), QStringLiteral("Capitale del Giappone"));
    EXPECT_EQ(progress(), 0.5) << "one done of at least two";
}

TEST_F(ReviewViewTest, PreviewsTheIntervalOfEachRating) {
    openOnOneCard();
    press(Qt::Key_Space);
    // Previews for a new card: 1, 6 and 10 minutes for the first three ratings, and days for easy.
    EXPECT_EQ(rating(1)->detail(), QStringLiteral("tra 1 min"));
    EXPECT_EQ(rating(2)->detail(), QStringLiteral("tra 6 min"));
    EXPECT_EQ(rating(3)->detail(), QStringLiteral("tra 10 min"));
    EXPECT_TRUE(rating(4)->detail().endsWith(QStringLiteral("giorni")));
    EXPECT_EQ(rating(3)->accessibleName(),
              QStringLiteral("Bene. Corretta, con sicurezza. Prossimo ripasso tra 10 min"));
    EXPECT_EQ(rating(1)->toolTip(), QStringLiteral("Non ricordavo la risposta"));
}

TEST_F(ReviewViewTest, ACardTheSchedulerRefusesShowsDashesAndStaysPut) {
    openOnOneCard();
    rate(Qt::Key_1);
    const Instant reviewed = clock.now();
    clock.advance(120);
    model.setCurrentDate(clock.now());
    ASSERT_TRUE(showsCard());
    // The computer's clock goes back before the last review: no rating can be previewed.
    clock.setNow(reviewed.addingSeconds(-60));
    press(Qt::Key_Space);
    // Every preview shows an em dash. The accessible name keeps its sentence with nothing after
    // "Prossimo ripasso ".
    for (int key = 1; key <= 4; ++key)
        EXPECT_EQ(rating(key)->detail(), QStringLiteral("\u2014"));
    EXPECT_EQ(rating(2)->accessibleName(), QStringLiteral("Difficile. Corretta, con molto sforzo. Prossimo ripasso "));

    // The refused rating leaves an error on the model and keeps the answer on screen, with the
    // earlier review still the only one.
    press(Qt::Key_3);
    EXPECT_TRUE(model.errorMessage().has_value()) << "the main window tells why";
    EXPECT_EQ(cardText(), QStringLiteral("Tokyo")) << "the answer stays on screen";
    EXPECT_EQ(text("reviewCounter"), QStringLiteral("1 completata"));
    EXPECT_EQ(model.activeReviews().size(), 1);
}

TEST_F(ReviewViewTest, NamesTheReviewAfterItsDeck) {
    const Deck deck = addDeck(QStringLiteral("Storia"));
    // No deck id gives the general title, a known deck gives its name, and an id matching no deck
    // gives the plain title.
    const struct {
        std::optional<Uuid> deckID;
        QString title;
    } cases[] = {{std::nullopt, QStringLiteral("Ripasso di oggi")},
                 {deck.id, QStringLiteral("Storia")},
                 {Uuid::createRandom(), QStringLiteral("Ripasso")}};
    for (const auto& c : cases) {
        // Built without open(), so never shown. The title is already set right after construction.
        ReviewView review(model, c.deckID);
        EXPECT_EQ(review.findChild<QLabel*>("reviewTitle")->text(), c.title);
    }
}

TEST_F(ReviewViewTest, LeavesThroughEitherButton) {
    open();
    // Both the header's exit button and the completion panel's close button emit the same signal.
    QSignalSpy closed(view.get(), &ReviewView::closeRequested);
    button("reviewExit")->click();
    button("completionClose")->click();
    EXPECT_EQ(closed.count(), 2);
}

TEST_F(ReviewViewTest, TheHelpSheetClosesWithReturn) {
    open();
    button("reviewHelp")->click();
    auto* help = view->findChild<StudyHelpView*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // The help sheet is window-modal and lists the shortcuts. Return dismisses it.
    EXPECT_EQ(help->windowModality(), Qt::WindowModal);
    EXPECT_EQ(help->findChild<QLabel*>("helpKeys")->text(),
              QStringLiteral("Spazio: mostra risposta · 1–4: valuta · Ctrl+Z: annulla"));
    QTest::keyClick(help, Qt::Key_Return);
    EXPECT_FALSE(help->isVisible());
}

} // namespace
