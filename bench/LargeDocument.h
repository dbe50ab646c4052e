#pragma once

#include "core/RichTextDocument.h"

// The largest document a note may hold, 10,000 runs: text runs of every kind in turn, with a formula every
// 50 runs and a missing image every 100.
inline RichTextDocument largeDocument() {
    RichTextDocument document;
    for (int i = 0; i < 10000; ++i) {
        RichTextRun run{.text = QStringLiteral("parola %1 ").arg(i),
                        .bold = i % 2 == 0,
                        .italic = i % 3 == 0,
                        .underline = i % 5 == 0,
                        .style = RichTextStyle(i % 3),
                        .alignment = RichTextAlignment(i / 40 % 3)};
        if (i % 7 == 0)
            run.link = QStringLiteral("https://example.com/%1").arg(i);
        if (i % 40 == 39)
            run.text += u'\n';
        if (i % 50 == 25)
            run = {.text = QString(QChar::ObjectReplacementCharacter), .latex = QStringLiteral("x^{%1}").arg(i % 8)};
        if (i % 100 == 75)
            run = {.text = QString(QChar::ObjectReplacementCharacter), .imageID = QString(64, u'a') + ".png"};
        document.runs.append(run);
    }
    return document;
}
