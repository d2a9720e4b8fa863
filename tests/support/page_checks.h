#pragma once
// Judges a recorded page as a reader would: no two texts over each other, no text off the page,
// no rule through a text, no text cell or fill wiping a rule, no fill hiding a text. Texts are
// judged by their ink: the measured box less leading and trailing spaces, and vertically the band
// that capitals and digits ink (from a quarter to seven tenths of the line's height).

#include "support/recording_canvas.h"

#include <QRect>
#include <QStringList>

#include <vector>

namespace torgal::test {

// The ink box of a text operation.
QRect inkBox(const CanvasOp& text);

// Faults on one recorded page: "overlap" (two texts' ink boxes intersect), "outside" (a text leaves
// the page), "struck" (a rule's line crosses a text's ink band), "wiped" (a text drawn with a solid
// brush, or a solid fill, over a rule drawn before it), "covered" (a fill drawn over a text drawn
// before it). Empty when clean; each entry names the kind and the texts.
QStringList pageFaults(const std::vector<CanvasOp>& ops, int pageWidth, int pageHeight);

// The texts of the page whose ink leaves [left, right) horizontally.
QStringList textsOutside(const std::vector<CanvasOp>& ops, int left, int right);
// The texts whose ink leaves the box.
QStringList textsOutside(const std::vector<CanvasOp>& ops, const QRect& box);

// The texts cut with "…" right after a digit or a decimal comma: an amount or a quantity a reader
// would take for another number.
QStringList cutNumbers(const std::vector<CanvasOp>& ops);

} // namespace torgal::test
