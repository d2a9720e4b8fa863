#pragma once
// EditMask: the edit masks of the old toolkit, "mask;save-literals;blank", e.g. "!9999,99;1" for
// prices and "!99/99/00;1;_" for dates. Window-free: it converts between a cell's text and the
// positions an editor shows, and applies typed characters to those positions.
//
// Mask characters:
//   0 required digit      9 optional digit      # optional digit or sign (+ -)
//   L required letter     l optional letter     A / a required / optional letter or digit
//   C / c required / optional character of any kind
//   > upper case from here    < lower case from here    <> no case change from here
//   \x the character x as a literal      _ a blank literal
//   /  the date separator "." (the program's dates are dd.MM.yyyy)      : the time separator
//   !  unfilled optional positions are leading blanks in the text (right-aligned numbers)
//   anything else: a literal
// Second field "0": literals are not part of the text ("1" or absent: they are).
// Third field: the character the editor shows for an unfilled position (default "_").
//
// Three forms of the same content:
//   text     what the cell holds: an unfilled position is a space; with "!" the filled characters
//            of each run of positions between literals are right-aligned, without it left-aligned.
//            Untouched "!9999,99;1" is "    ,  "; with 5 typed it is "   5,  ".
//   edit     one character per mask position: literals in place, ' ' for an unfilled position.
//            This is what the editor works on; the caret moves over it.
//   display  the edit with unfilled positions shown as the blank character: "5___,__".

#include <QList>
#include <QString>

namespace torgal {

class EditMask {
public:
    EditMask() = default; // no mask: texts are taken as they are
    explicit EditMask(const QString& definition);

    bool isEmpty() const { return positions_.isEmpty(); }
    const QString& definition() const { return definition_; }
    int length() const { return int(positions_.size()); }
    bool isLiteral(int pos) const;
    bool isRequired(int pos) const;
    QChar blank() const { return blank_; }
    bool savesLiterals() const { return saveLiterals_; }
    bool leadingBlanks() const { return leadingBlanks_; }

    // The character as it is stored at an editable position (case applied), or a null QChar
    // when the position does not take it.
    QChar accept(int pos, QChar ch) const;

    QString blankEdit() const;
    QString editFromText(const QString& text) const;
    QString textFromEdit(const QString& edit) const;
    QString displayFromEdit(const QString& edit) const;
    // Reads a display back (blank characters become unfilled); other strings are fitted as texts.
    QString editFromDisplay(const QString& display) const;
    // Every required position is filled.
    bool isComplete(const QString& edit) const;
    // Whether the mask can hold `text` without losing any of it: a value wider than the mask,
    // a sign or a character the positions refuse would be cut or dropped by editFromText().
    bool fits(const QString& text) const;

    // First editable position at or after pos (length() when none); last one before pos (-1).
    int nextEditable(int pos) const;
    int prevEditable(int pos) const;

    // Editing steps on an edit string. Each returns the caret position after the step.
    // type(): ch goes into the first editable position at or after the caret; a literal character
    // moves the caret past the next such literal; anything else is refused (returns -1).
    int type(QString& edit, int caret, QChar ch) const;
    void clearRange(QString& edit, int from, int to) const; // unfills the editable positions in [from, to)

private:
    enum class Kind { Literal, Digit, DigitOrSign, Letter, LetterOrDigit, Any };
    enum class Case { Keep, Upper, Lower };
    struct Position {
        Kind kind = Kind::Literal;
        bool required = false;
        Case letterCase = Case::Keep;
        QChar literal;
    };
    // A run of editable positions between literals: [first, first + size).
    struct Run {
        int first = 0;
        int size = 0;
    };
    QList<Run> runs() const;
    int editableCount() const;

    QString definition_;
    QList<Position> positions_;
    bool saveLiterals_ = true;
    bool leadingBlanks_ = false;
    QChar blank_ = u'_';
};

} // namespace torgal
