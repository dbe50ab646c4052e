#pragma once

#include <QString>

#include <optional>

/// What the link composer makes of the address and label a person typed. Pure functions; any thread.

/// `typed` as the address a link gets: trimmed of spaces and line breaks; kept as it is when it already
/// has a scheme, or holds an at sign, a space or a control character; otherwise "https://" is put in front
/// ("https:" before a leading "//") when that gives a web address whose host has a dot, neither starts nor
/// ends with one, has no two in a row and carries no user or password. Anything else stays as trimmed, to
/// be refused by `linkValidationMessage`.
QString normalizedLinkAddress(const QString& typed);

/// The text the linked run shows: `label` as typed when it has any non-space character, else the address.
QString linkLabel(const QString& label, const QString& normalizedAddress);

/// Why a link with `label` to the address `typed` cannot be inserted, or nothing when it can. Checked in
/// order: an empty address; the one-run document of the label (the address when the label is empty)
/// linked to the normalised address failing `RichTextDocument::validate` (its message); an address that
/// `RichTextCodec::safeLink` refuses.
std::optional<QString> linkValidationMessage(const QString& label, const QString& typed);
