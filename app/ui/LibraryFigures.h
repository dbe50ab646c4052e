#pragma once

#include "core/LibraryRecords.h"

#include <QHash>
#include <QSet>
#include <QString>

class AppModel;

/// The counts and count words the pages of the main window show, computed from the model's library.
namespace LibraryFigures {

/// Cards of each deck, suspended ones included.
QHash<Uuid, qsizetype> cardCounts(const LibrarySnapshot& library);
/// Notes of each deck.
QHash<Uuid, qsizetype> noteCounts(const LibrarySnapshot& library);
/// Notes shown as paused: at least one card, and every one of their cards suspended.
QSet<Uuid> pausedNoteIDs(const LibrarySnapshot& library);

/// "Prossimo ripasso …." with the earliest due date of an unsuspended card strictly after the model's
/// current date, or the invitation to add new ideas when there is none.
QString nextReviewText(const AppModel& model);

/// The note's question as plain text: its front document's readable text, or its plain front.
QString frontText(const Note& note);

/// "carta" for 1, "carte" otherwise.
QString cardWord(qsizetype count);
/// "pronta" for 1, "pronte" otherwise.
QString readyWord(qsizetype count);
/// "contenuto" for 1, "contenuti" otherwise.
QString contentWord(qsizetype count);

} // namespace LibraryFigures
