#pragma once

#include "core/RichTextDocument.h"

#include <ostream>

// A GoogleTest printer for runs, so that a failing comparison of documents shows the runs' fields.
inline void PrintTo(const RichTextRun& run, std::ostream* os) {
    *os << '"' << run.text.toStdString() << '"' << (run.bold ? " bold" : "") << (run.italic ? " italic" : "")
        << (run.underline ? " underline" : "") << " style " << int(run.style) << " alignment " << int(run.alignment)
        << (run.link ? " link " + run.link->toStdString() : "") << (run.imageID ? " image" : "")
        << (run.latex ? " formula " + run.latex->toStdString() : "");
}
