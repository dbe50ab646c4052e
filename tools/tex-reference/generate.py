#!/usr/bin/env python3
"""Measures every valid formula of a corpus with TeX and writes the reference boxes the layout tests use.

    tools/tex-reference/generate.py tests/fixtures/formulas.txt tests/fixtures/tex-boxes.tsv
    tools/tex-reference/generate.py --pictures DIR tests/fixtures/formulas.txt   # one PNG per formula

Each formula is boxed as \\sbox0{$\\displaystyle ...$} with amsmath in the 10 pt Latin Modern design, and
TeX's \\wd0, \\ht0 and \\dp0 are multiplied by 2.4: the sizes of the same formula set at 24 points.
The output has one line per formula: corpus line, width, height, depth (points), a reason when our layout
differs on purpose (kept from the previous file), and the source. See README.md for the packages TeX needs.
"""

import os
import re
import subprocess
import sys
import tempfile

SCALE = 2.4

PREAMBLE = r"""\documentclass[10pt]{article}
\usepackage[T1]{fontenc}
\usepackage{lmodern}
\usepackage{amsmath,amssymb,mathtools,bm,xcolor}
\pagestyle{empty}
\DeclareUnicodeCharacter{03B1}{\ensuremath{\alpha}}
\DeclareUnicodeCharacter{03B2}{\ensuremath{\beta}}
\DeclareUnicodeCharacter{03B3}{\ensuremath{\gamma}}
\DeclareUnicodeCharacter{2264}{\ensuremath{\le}}
\DeclareUnicodeCharacter{2260}{\ensuremath{\ne}}
\newwrite\boxes
\immediate\openout\boxes=\jobname.boxes
\newcommand\measure[2]{\sbox0{$\displaystyle #2$}%
  \immediate\write\boxes{#1:\the\wd0:\the\ht0:\the\dp0}}
\begin{document}
"""


def tex_source(source):
    """The LaTeX that sets a corpus source as one display formula."""
    source = re.sub(r"\\begin\{(align|gather)\*?\}", r"\\begin{aligned}", source)
    source = re.sub(r"\\end\{(align|gather)\*?\}", r"\\end{aligned}", source)
    # Top-level \\ stacks centred lines, as gathered does.
    depth, top_level_break = 0, False
    for match in re.finditer(r"\\begin\{|\\end\{|\\\\", source):
        if match.group() == r"\begin{":
            depth += 1
        elif match.group() == r"\end{":
            depth -= 1
        elif depth == 0:
            top_level_break = True
    if top_level_break:
        source = r"\begin{gathered}" + source + r"\end{gathered}"
    return source


def read_corpus(path):
    formulas = []
    with open(path, encoding="utf-8") as corpus:
        for number, line in enumerate(corpus, 1):
            label, _, source = line.rstrip("\n").partition("\t")
            if label == "OK":
                formulas.append((number, source))
    return formulas


def read_reasons(path):
    reasons = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as old:
            for line in old:
                if line.startswith("#"):
                    continue
                fields = line.rstrip("\n").split("\t")
                if len(fields) == 6 and fields[4]:
                    reasons[fields[5]] = fields[4]
    return reasons


def run_tex(formulas, directory, pictures):
    with open(os.path.join(directory, "boxes.tex"), "w", encoding="utf-8") as document:
        document.write(PREAMBLE)
        for number, source in formulas:
            document.write("\\measure{%d}{%s}\n" % (number, tex_source(source)))
            if pictures:
                document.write("$\\displaystyle %s$\\newpage\n" % tex_source(source))
        if not pictures:
            document.write("\\null\n")
        document.write("\\end{document}\n")
    subprocess.run(["latex", "-interaction=nonstopmode", "-halt-on-error", "boxes.tex"], cwd=directory,
                   check=True, stdout=subprocess.DEVNULL)
    boxes = {}
    with open(os.path.join(directory, "boxes.boxes")) as written:
        for line in written:
            number, width, height, depth = line.strip().split(":")
            boxes[int(number)] = [float(value.removesuffix("pt")) * SCALE for value in (width, height, depth)]
    return boxes


def write_pictures(formulas, directory, out):
    # 24 points at 2 pixels a point, as formula-sheet draws ours: 10 pt × 2.4 at 144 dpi is 345.6 dpi.
    os.makedirs(out, exist_ok=True)
    subprocess.run(["dvipng", "-q", "-T", "tight", "-D", "345.6", "-bg", "Transparent", "-o",
                    os.path.join(os.path.abspath(out), "%d.png"), "boxes.dvi"], cwd=directory, check=True,
                   stdout=subprocess.DEVNULL)
    for page, (number, _) in enumerate(formulas, 1):
        os.replace(os.path.join(out, "%d.png" % page), os.path.join(out, "line-%d.png" % number))


def main(arguments):
    pictures = None
    if len(arguments) == 3 and arguments[0] == "--pictures":
        pictures, corpus = arguments[1], arguments[2]
    elif len(arguments) == 2:
        corpus, fixture = arguments
    else:
        sys.exit(__doc__)
    formulas = read_corpus(corpus)
    with tempfile.TemporaryDirectory() as directory:
        boxes = run_tex(formulas, directory, pictures is not None)
        if pictures:
            write_pictures(formulas, directory, pictures)
            return
    reasons = read_reasons(fixture)
    with open(fixture, "w", encoding="utf-8") as out:
        out.write("# line\twidth\theight\tdepth\treason\tsource\n")
        out.write("# TeX's box of each valid formula of formulas.txt at 24 pt; written by tools/tex-reference.\n")
        for number, source in formulas:
            width, height, depth = boxes[number]
            out.write("%d\t%.2f\t%.2f\t%.2f\t%s\t%s\n" % (number, width, height, depth, reasons.get(source, ""),
                                                       source))


if __name__ == "__main__":
    main(sys.argv[1:])
