#pragma once

class AppModel;
class MainWindow;
class ScreenCatalog;

/// Pictures of the note editor over `window` in the catalog's appearance, as `noteeditor-<state>`: an
/// empty new note; the three kinds written in rich text with a formula and an image; an existing cloze
/// note with its kind locked; a note carrying an older image; a refused draft with its message; the
/// preview of a card's question and answer; the link and formula composers open; and the question
/// about unsaved changes. Leaves the window without sheets and the library with one more note (the one
/// with the older image). False when a file could not be written.
bool renderNoteEditorScenes(const ScreenCatalog& catalog, MainWindow& window, AppModel& model);
