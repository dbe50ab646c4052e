#pragma once

#include <QList>
#include <QString>

#include <optional>

/// A stretch of text with the inline formatting Markdown gave it.
struct MarkdownSpan {
    QString text;
    bool strong = false;
    bool emphasis = false;
    /// The destination of the link the text belongs to, as written (backslash escapes removed).
    std::optional<QString> destination;

    friend bool operator==(const MarkdownSpan&, const MarkdownSpan&) = default;
};

/// A reader of CommonMark's inline syntax only: no blocks, every character of white space (line breaks
/// included) kept as written. It knows backslash escapes, code spans, emphasis and strong emphasis with
/// `*` and `_` (the delimiter-run rules, rule of three included), strikethrough with `~` and `~~`, inline
/// links and images `[text](destination "title")`, and autolinks `<scheme:…>` and `<name@host>`. Code,
/// strikethrough and images keep their text without their markers; HTML, entities and reference links
/// stay as written. It never fails: what is not markup is text.
namespace InlineMarkdown {

/// The spans of `text` in reading order; adjacent spans may have equal formatting.
QList<MarkdownSpan> parse(const QString& text);

} // namespace InlineMarkdown
