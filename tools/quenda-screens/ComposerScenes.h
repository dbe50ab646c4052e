#pragma once

#include "app/ui/QuendaTheme.h"

#include <QDir>

/// Pictures of the note editor's toolbar and its link and formula composers in one appearance (whose
/// palette the application already has), written into `folder` as `<screen>-<state>-<light|dark>.png`:
/// the toolbar over formatted text with tools highlighted, its paragraph style popup, the link composer
/// empty, completing an address and refusing one, the formula composer with a formula and with an error.
/// False when a file could not be written.
bool renderComposerScenes(const QDir& folder, QuendaTheme::Scheme scheme);
