/*
 * Checks that RichTextCodec::legacyDocument reads inline markdown emphasis and links into styled
 * runs, while block markers, HTML, entities and white space stay as literal text. Each case lists
 * its expected runs as compact Pieces, and runsOf expands them into RichTextRun values so that the
 * whole list can be compared at once.
 */
#include "app/services/RichTextCodec.h"

#include "support/QtPrinters.h"
#include "support/RichTextPrinters.h"

#include <gtest/gtest.h>

namespace {

// The values are bit flags: bit 0 is bold and bit 1 is italic, so both is bold | italic and runsOf
// tests each bit on its own.
enum Emphasis { plain = 0, bold = 1, italic = 2, both = 3 };

// A Piece defaults to plain text with no link, so most expected runs need only their text, as in
// {" "}.
struct Piece {
    const char* text;
    Emphasis emphasis = plain;
    const char* link = nullptr;
};

struct Case {
    const char* markdown;
    std::vector<Piece> runs;
};

// Builds the expected runs field by field. For {"due", italic}, 2 & 1 is 0, so bold is false, and
// 2 & 2 is nonzero, so italic is true. A null link gives nullopt rather than an empty string.
QList<RichTextRun> runsOf(const std::vector<Piece>& pieces) {
    QList<RichTextRun> runs;
    for (const Piece& piece : pieces)
        runs.append({.text = QString::fromUtf8(piece.text),
                     .bold = (piece.emphasis & bold) != 0,
                     .italic = (piece.emphasis & italic) != 0,
                     .link = piece.link ? std::optional(QString::fromUtf8(piece.link)) : std::nullopt});
    return runs;
}

TEST(LegacyDocumentTest, ReadsInlineMarkdownAndKeepsEverythingElseAsWritten) {
    const Case cases[] = {
        // Emphasis, with CommonMark's delimiter rules.
        {"**uno** *due*", {{"uno", bold}, {" "}, {"due", italic}}},
        {"__uno__ _due_", {{"uno", bold}, {" "}, {"due", italic}}},
        {"***tutto***", {{"tutto", both}}},
        {"*a **b** c*", {{"a ", italic}, {"b", both}, {" c", italic}}},
        {"*foo**bar**baz*", {{"foo", italic}, {"bar", both}, {"baz", italic}}},
        {"**a*", {{"*"}, {"a", italic}}},
        {"*a**", {{"a", italic}, {"*"}}},
        {"2 * 3 * 4", {{"2 * 3 * 4"}}},
        {"nome_di_variabile e a*b", {{"nome_di_variabile e a*b"}}},
        {"**", {{"**"}}},
        {"* elenco", {{"* elenco"}}},
        // Escapes, code and strikethrough keep their text.
        {"\\*non corsivo\\*", {{"*non corsivo*"}}},
        {"`**codice**` e ~~via~~ ~qui~", {{"**codice** e via qui"}}},
        {"``a ` b``", {{"a ` b"}}},
        {"`aperto", {{"`aperto"}}},
        {"~~~tre~~~", {{"~~~tre~~~"}}},
        // Links: only those safeLink accepts keep their target.
        {"[sito](https://example.com/a)", {{"sito", plain, "https://example.com/a"}}},
        {"[**grassetto**](<https://example.com/b> \"titolo\")", {{"grassetto", bold, "https://example.com/b"}}},
        {"[file](ftp://example.com/f) [rel](pagina.html)", {{"file rel"}}},
        {"<https://example.com>", {{"https://example.com", plain, "https://example.com"}}},
        {"scrivi a <ada@example.org>", {{"scrivi a "}, {"ada@example.org", plain, "mailto:ada@example.org"}}},
        {"[a [b](https://x.example) c](https://y.example)",
         {{"[a "}, {"b", plain, "https://x.example"}, {" c](https://y.example)"}}},
        {"![foto](https://example.com/f.png)", {{"foto"}}},
        {"[non chiuso](https://example.com", {{"[non chiuso](https://example.com"}}},
        {"[riferimento]", {{"[riferimento]"}}},
        // White space, blocks, HTML and entities stay as written.
        {"riga uno\n  riga *due*\n\n# titolo", {{"riga uno\n  riga "}, {"due", italic}, {"\n\n# titolo"}}},
        {"<b>x</b> &amp;", {{"<b>x</b> &amp;"}}},
        {"**😀** é", {{"😀", bold}, {" é"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // Labels any failure with its markdown source, so one failing case among many can be told
        // apart.
        SCOPED_TRACE(c.markdown);
        // Comparing whole lists also catches runs that are split or merged differently, not only
        // wrong attributes.
        EXPECT_EQ(RichTextCodec::legacyDocument(QString::fromUtf8(c.markdown)).runs, runsOf(c.runs));
    }
}

} // namespace
