#pragma once

#include "app/ui/QuendaTheme.h"

#include <QDir>

/// Pictures of the rich text editor on its own, holding a heading, a list, a link, a formula, an image
/// and the placeholders of a missing image and of a formula that cannot be typeset, at device pixel
/// ratios 1 and 2: `editor-rich-<light|dark>.png` and `editor-rich@2x-<light|dark>.png`. False when a
/// file could not be written.
bool renderEditorScenes(const QDir& folder, QuendaTheme::Scheme scheme);
