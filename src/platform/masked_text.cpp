/*
 * Parses an edit-mask definition into a list of positions and converts a value between three
 * forms. The edit string has one character per position, with a space where a position is
 * unfilled. The display string shows unfilled positions as the blank character. The text form
 * packs and pads each editable run, keeping or dropping the literals. A definition has up to three
 * ';'-separated fields: the mask, a literal-saving flag and the blank character. accept() checks
 * input position by position, and type(), clearRange() and the next/prev helpers give callers the
 * caret moves that go with editing.
 */
#include "platform/masked_text.h"

#include <QStringList>
#include <algorithm>

namespace torgal {

namespace {

// Splits at ';' that are not escaped by a backslash.
QStringList splitFields(const QString& definition) {
    // Starts with one empty field, so a definition without ';' yields a single field. An escaped
    // pair is copied as it stands, backslash included, for the mask parser to read.
    QStringList fields{QString()};
    for (int i = 0; i < definition.size(); ++i) {
        const QChar ch = definition[i];
        if (ch == u'\\' && i + 1 < definition.size()) {
            fields.last() += ch;
            fields.last() += definition[++i];
        } else if (ch == u';') {
            fields << QString();
        } else {
            fields.last() += ch;
        }
    }
    return fields;
}

QString withoutSpaces(const QString& s) {
    QString out;
    for (QChar ch : s)
        if (ch != u' ')
            out += ch;
    return out;
}

} // namespace

EditMask::EditMask(const QString& definition) : definition_(definition) {
    if (definition.isEmpty())
        return;
    const QStringList fields = splitFields(definition);
    // A second field that begins with '0' drops literals from the text form; otherwise
    // saveLiterals_ keeps its initial value. From the third field, only the first character is
    // used as the blank.
    if (fields.size() > 1 && fields[1].startsWith(u'0'))
        saveLiterals_ = false;
    if (fields.size() > 2 && !fields[2].isEmpty())
        blank_ = fields[2][0];

    const QString& mask = fields[0];
    Case letterCase = Case::Keep;
    // Each position takes the case rule in force when it is added, so ">L<l" gives an upper-case
    // letter and then a lower-case one.
    auto add = [&](Kind kind, bool required) {
        Position p;
        p.kind = kind;
        p.required = required;
        p.letterCase = letterCase;
        positions_ << p;
    };
    auto addLiteral = [&](QChar ch) {
        Position p;
        p.literal = ch;
        positions_ << p;
    };
    for (int i = 0; i < mask.size(); ++i) {
        const QChar ch = mask[i];
        switch (ch.unicode()) {
        // '!' adds no position; it right-aligns every editable run in the text form.
        case u'!':
            leadingBlanks_ = true;
            break;
        case u'>':
            // "><" and "<>" switch case conversion off again.
            if (i + 1 < mask.size() && mask[i + 1] == u'<') {
                letterCase = Case::Keep;
                ++i;
            } else {
                letterCase = Case::Upper;
            }
            break;
        case u'<':
            if (i + 1 < mask.size() && mask[i + 1] == u'>') {
                letterCase = Case::Keep;
                ++i;
            } else {
                letterCase = Case::Lower;
            }
            break;
        case u'\\':
            if (i + 1 < mask.size())
                addLiteral(mask[++i]);
            break;
        case u'0':
            add(Kind::Digit, true);
            break;
        case u'9':
            add(Kind::Digit, false);
            break;
        case u'#':
            add(Kind::DigitOrSign, false);
            break;
        case u'L':
            add(Kind::Letter, true);
            break;
        case u'l':
            add(Kind::Letter, false);
            break;
        case u'A':
            add(Kind::LetterOrDigit, true);
            break;
        case u'a':
            add(Kind::LetterOrDigit, false);
            break;
        case u'C':
            add(Kind::Any, true);
            break;
        case u'c':
            add(Kind::Any, false);
            break;
        // '_' stands for a literal space and '/' for a literal '.'; any character with no meaning
        // here is a literal of itself.
        case u'_':
            addLiteral(u' ');
            break;
        case u'/':
            addLiteral(u'.');
            break;
        case u':':
            addLiteral(u':');
            break;
        default:
            addLiteral(ch);
            break;
        }
    }
}

bool EditMask::isLiteral(int pos) const { return pos >= 0 && pos < length() && positions_[pos].kind == Kind::Literal; }

bool EditMask::isRequired(int pos) const { return pos >= 0 && pos < length() && positions_[pos].required; }

QChar EditMask::accept(int pos, QChar ch) const {
    // A space or null character is never stored, which is what lets a space in the edit string
    // mean "unfilled".
    if (pos < 0 || pos >= length() || ch.isNull() || ch == u' ')
        return {};
    const Position& p = positions_[pos];
    bool ok = false;
    switch (p.kind) {
    case Kind::Literal:
        return {};
    case Kind::Digit:
        ok = ch >= u'0' && ch <= u'9';
        break;
    case Kind::DigitOrSign:
        ok = (ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-';
        break;
    case Kind::Letter:
        ok = ch.isLetter();
        break;
    case Kind::LetterOrDigit:
        ok = ch.isLetterOrNumber();
        break;
    case Kind::Any:
        ok = ch.isPrint();
        break;
    }
    // Case is converted only after the character has passed the check.
    if (!ok)
        return {};
    if (p.letterCase == Case::Upper)
        return ch.toUpper();
    if (p.letterCase == Case::Lower)
        return ch.toLower();
    return ch;
}

// Groups consecutive editable positions into runs; for "!9999,99" the runs are {0, 4} and {5, 2}.
QList<EditMask::Run> EditMask::runs() const {
    QList<Run> out;
    for (int i = 0; i < length(); ++i) {
        if (isLiteral(i))
            continue;
        if (out.isEmpty() || out.last().first + out.last().size != i)
            out << Run{i, 0};
        ++out.last().size;
    }
    return out;
}

int EditMask::editableCount() const {
    return int(
        std::count_if(positions_.begin(), positions_.end(), [](const Position& p) { return p.kind != Kind::Literal; }));
}

QString EditMask::blankEdit() const {
    QString edit;
    for (const Position& p : positions_)
        edit += p.kind == Kind::Literal ? p.literal : QChar(u' ');
    return edit;
}

QString EditMask::textFromEdit(const QString& edit) const {
    if (isEmpty())
        return edit;
    QString text;
    int pos = 0;
    // Each run is packed: its filled characters keep their order and the rest becomes padding,
    // placed in front under "!". Example with "!9999,99": the edit "12  , 5" gives "  12, 5".
    while (pos < length()) {
        if (isLiteral(pos)) {
            if (saveLiterals_)
                text += positions_[pos].literal;
            ++pos;
            continue;
        }
        int end = pos;
        while (end < length() && !isLiteral(end))
            ++end;
        const QString filled = withoutSpaces(edit.mid(pos, end - pos));
        const QString pad(end - pos - filled.size(), u' ');
        text += leadingBlanks_ ? pad + filled : filled + pad;
        pos = end;
    }
    return text;
}

QString EditMask::editFromText(const QString& text) const {
    if (isEmpty())
        return text;
    QString edit = blankEdit();

    // A text in the mask's own layout maps position by position.
    if (saveLiterals_ && text.size() == length()) {
        // Example with "!9999,99" and saved literals: "   5,  " has length 7 and a comma at 4, so
        // each character maps straight to its own position. Characters that a position refuses
        // become unfilled.
        bool layout = true;
        for (int i = 0; i < length() && layout; ++i)
            layout = !isLiteral(i) || text[i] == positions_[i].literal;
        if (layout) {
            for (int i = 0; i < length(); ++i)
                if (!isLiteral(i)) {
                    const QChar ch = accept(i, text[i]);
                    edit[i] = ch.isNull() ? QChar(u' ') : ch;
                }
            return edit;
        }
    }
    // Without saved literals, a text exactly as long as the editable positions is spread over them
    // in order.
    if (!saveLiterals_ && text.size() == editableCount()) {
        int t = 0;
        for (int i = 0; i < length(); ++i)
            if (!isLiteral(i)) {
                const QChar ch = accept(i, text[t++]);
                edit[i] = ch.isNull() ? QChar(u' ') : ch;
            }
        return edit;
    }

    // Any other text ("12,50", "5"): cut it into pieces at the literals and align each piece in
    // its run of positions, right-aligned under "!".
    int t = 0;
    // Trace for "12,5" under "!9999,99": the first piece "12" ends at the comma and lands in
    // positions 2 and 3, the comma is skipped, and "5" lands in position 6, giving "  12, 5".
    int pos = 0;
    while (pos < length()) {
        if (isLiteral(pos)) {
            // A literal run is consumed from the text only when the text continues with it. A text
            // without the comma, such as "125", therefore ends up entirely in the first run.
            QString literals;
            while (pos < length() && isLiteral(pos))
                literals += positions_[pos++].literal;
            if (saveLiterals_ && text.mid(t).startsWith(literals))
                t += int(literals.size());
            continue;
        }
        const int first = pos;
        while (pos < length() && !isLiteral(pos))
            ++pos;
        const int size = pos - first;
        QString piece;
        if (saveLiterals_) {
            QString next;
            for (int i = pos; i < length() && isLiteral(i); ++i)
                next += positions_[i].literal;
            // With saved literals, a piece runs up to the text of the next literal run, or to the
            // end of the text. Without them, a piece takes exactly as many characters as its run
            // has.
            const int at = next.isEmpty() ? -1 : int(text.indexOf(next, t));
            const int stop = at < 0 ? int(text.size()) : at;
            piece = text.mid(t, stop - t);
            t = stop;
        } else {
            piece = text.mid(t, size);
            t += size;
        }
        piece = withoutSpaces(piece);
        // A piece that is too long keeps its right end under "!" and its left end otherwise.
        if (piece.size() > size)
            piece = leadingBlanks_ ? piece.right(size) : piece.left(size);
        const int start = leadingBlanks_ ? first + size - int(piece.size()) : first;
        for (int i = 0; i < piece.size(); ++i) {
            // A character that its position refuses becomes unfilled; it does not shift the rest
            // of the piece.
            const QChar ch = accept(start + i, piece[i]);
            edit[start + i] = ch.isNull() ? QChar(u' ') : ch;
        }
    }
    return edit;
}

QString EditMask::displayFromEdit(const QString& edit) const {
    QString display = edit;
    // Only unfilled editable positions change; a literal space from '_' stays a space.
    for (int i = 0; i < std::min(length(), int(display.size())); ++i)
        if (!isLiteral(i) && display[i] == u' ')
            display[i] = blank_;
    return display;
}

QString EditMask::editFromDisplay(const QString& display) const {
    if (isEmpty())
        return display;
    // A display in the mask's layout is read position by position, where the blank character means
    // unfilled. Any other display has its blanks turned into spaces and is parsed as text.
    if (display.size() == length()) {
        bool layout = true;
        for (int i = 0; i < length() && layout; ++i)
            layout = !isLiteral(i) || display[i] == positions_[i].literal;
        if (layout) {
            QString edit = blankEdit();
            for (int i = 0; i < length(); ++i)
                if (!isLiteral(i) && display[i] != blank_) {
                    const QChar ch = accept(i, display[i]);
                    edit[i] = ch.isNull() ? QChar(u' ') : ch;
                }
            return edit;
        }
    }
    QString text = display;
    text.replace(blank_, u' ');
    return editFromText(text);
}

bool EditMask::fits(const QString& text) const {
    if (isEmpty())
        return true;
    // What the text holds besides blanks and the mask's literals, before and after the round trip.
    auto content = [this](const QString& s) {
        QString out;
        for (QChar ch : s) {
            bool literal = false;
            for (const Position& p : positions_)
                literal = literal || (p.kind == Kind::Literal && p.literal == ch);
            if (ch != u' ' && !literal)
                out += ch;
        }
        return out;
    };
    // Example with "!9999,99": "123456" has no comma, so all of it becomes the first piece and is
    // cut to "3456"; the content then differs and fits() returns false.
    return content(textFromEdit(editFromText(text))) == content(text);
}

bool EditMask::isComplete(const QString& edit) const {
    // An edit shorter than the mask counts as unfilled at the missing positions.
    for (int i = 0; i < length(); ++i)
        if (isRequired(i) && (i >= edit.size() || edit[i] == u' '))
            return false;
    return true;
}

// Returns length() when nothing editable follows, which callers treat as the end of the mask.
int EditMask::nextEditable(int pos) const {
    for (int i = std::max(0, pos); i < length(); ++i)
        if (!isLiteral(i))
            return i;
    return length();
}

// Looks strictly before pos; -1 means there is no editable position there.
int EditMask::prevEditable(int pos) const {
    for (int i = std::min(pos, length()) - 1; i >= 0; --i)
        if (!isLiteral(i))
            return i;
    return -1;
}

int EditMask::type(QString& edit, int caret, QChar ch) const {
    // The character goes to the first editable position at or after the caret. The caret then
    // moves to the next editable position, which may be length().
    const int at = nextEditable(caret);
    if (at < length()) {
        const QChar stored = accept(at, ch);
        if (!stored.isNull()) {
            edit[at] = stored;
            return nextEditable(at + 1);
        }
    }
    // Typing a literal ("," in a price) jumps over it.
    for (int i = std::max(0, caret); i < length(); ++i)
        if (isLiteral(i) && positions_[i].literal == ch)
            return nextEditable(i + 1);
    return -1;
}

// Literal positions are left as they are, and the range is clamped to the mask.
void EditMask::clearRange(QString& edit, int from, int to) const {
    for (int i = std::max(0, from); i < std::min(to, length()); ++i)
        if (!isLiteral(i))
            edit[i] = u' ';
}

} // namespace torgal
