/*
 * Records one rating for a card, or takes back the last recorded review, and prints the resulting
 * review event as a JSON record or a text line. Each command writes the backup only after the
 * library has changed, and before printing.
 */
#include "app/cli/ReviewCommands.h"

#include "app/cli/CliContext.h"
#include "app/cli/CliOutput.h"

void runReviewCommand(CliContext& context, const QStringList& arguments) {
    const QStringList positional = CommandArguments(arguments, {}).positional(2);
    // An unreadable rating is a usage error, and it is reported before the card is looked up.
    const std::optional<ReviewRating> rating = parseRating(positional[1]);
    if (!rating)
        throw UsageError{
            QStringLiteral("valutazione non valida: %1 (1-4 o again, hard, good, easy)").arg(positional[1])};
    const Flashcard card = context.card(positional[0]);
    const ReviewEvent event = context.review(card, *rating);
    context.flushBackup();
    if (context.json)
        printRecord(context, event);
    else
        context.print(eventLine(context, event));
}

void runUndoCommand(CliContext& context, const QStringList& arguments) {
    CommandArguments(arguments, {}).positional(0);
    std::optional<ReviewEvent> undone = CliContext::outcome(context.model.undoReview());
    // An empty outcome means no review was left to undo, so the library is unchanged and no backup
    // is written.
    if (!undone) {
        context.print(context.json ? QStringLiteral("null") : QStringLiteral("Niente da annullare."));
        return;
    }
    context.flushBackup();
    // The stored event carries the time it was undone.
    for (const ReviewEvent& event : context.model.library().reviews)
        if (event.id == undone->id)
            undone = event;
    if (context.json)
        printRecord(context, *undone);
    else
        context.print(QStringLiteral("Annullato: ") + eventLine(context, *undone));
}
