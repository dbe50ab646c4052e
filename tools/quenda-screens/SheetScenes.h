#pragma once

class ScreenCatalog;

/// The catalog's pictures of the sheets and the settings: the deck editor for a new deck and on an
/// existing one; the import preview of a deck package, of a CSV file, of a backup, of the backup with the
/// restore check box ticked and with the restore confirmation; the settings window; the activity page
/// with a study history and without one. Each scene is built afresh on the sample library (or an empty
/// one), in the appearance of `catalog`; false when a picture could not be written.
bool renderSheetScenes(const ScreenCatalog& catalog);
