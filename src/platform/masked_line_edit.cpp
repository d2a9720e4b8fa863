/*
 * Keeps the mask's edit string (edit_) as the value of record and rewrites the QLineEdit text from
 * it after every change. Keystrokes, paste and typeChar() change a copy of edit_ through EditMask
 * and pass it to applyEdit(). applyEdit() redraws the display and emits maskedTextEdited() when
 * the text form changed. Changes that bypass this path arrive through textChanged and are parsed
 * back from the display, and the programmatic_ flag tells the widget's own setText() calls apart
 * from them. Without a mask, each path falls back to plain QLineEdit behaviour.
 */
#include "platform/masked_line_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace torgal {

MaskedLineEdit::MaskedLineEdit(QWidget* parent) : QLineEdit(parent) {
    // Drops and the context menu would change the text behind the mask's back; the fallback in
    // onTextChanged() copes, but there is no reason to offer them.
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Every text change reaches onTextChanged(), including the widget's own; programmatic_ filters
    // out the latter.
    connect(this, &QLineEdit::textChanged, this, [this] { onTextChanged(); });
}

void MaskedLineEdit::setEditMask(const QString& definition) {
    if (definition == mask_.definition())
        return;
    // The text is read under the old mask and refitted into the new one, so a mask change keeps
    // the content but not the old layout.
    const QString text = maskedText();
    mask_ = EditMask(definition);
    setMaskedText(text);
}

QString MaskedLineEdit::maskedText() const { return mask_.isEmpty() ? text() : mask_.textFromEdit(edit_); }

void MaskedLineEdit::setMaskedText(const QString& text) {
    if (mask_.isEmpty()) {
        // The flag keeps onTextChanged() from emitting maskedTextEdited() for a programmatic
        // change.
        programmatic_ = true;
        setText(text);
        programmatic_ = false;
        return;
    }
    // The caret goes to the end of the mask, and byUser false keeps the change silent.
    applyEdit(mask_.editFromText(text), mask_.length(), false);
}

bool MaskedLineEdit::isComplete() const { return mask_.isEmpty() || mask_.isComplete(edit_); }

void MaskedLineEdit::applyEdit(const QString& edit, int caret, bool byUser) {
    // The text is captured before edit_ is replaced, so the signal fires only when the text form
    // really differs; overwriting a digit with the same digit emits nothing.
    const QString before = maskedText();
    edit_ = edit;
    programmatic_ = true;
    setText(mask_.displayFromEdit(edit_));
    setCursorPosition(caret);
    programmatic_ = false;
    // Signalled last: a receiver may replace the text again.
    if (byUser && maskedText() != before)
        emit maskedTextEdited(maskedText());
}

void MaskedLineEdit::onTextChanged() {
    if (programmatic_)
        return;
    if (mask_.isEmpty()) {
        emit maskedTextEdited(text());
        return;
    }
    // A change that did not come through the mask (input method, an editing shortcut of the
    // line edit): read the display back and show it in the mask's form.
    applyEdit(mask_.editFromDisplay(text()), cursorPosition(), true);
}

void MaskedLineEdit::typeChar(QChar ch) {
    // Backspace is checked before the mask, so it works with and without a mask.
    if (ch == u'\b') {
        backspace();
        return;
    }
    if (mask_.isEmpty()) {
        if (ch.isPrint())
            insert(QString(ch)); // replaces the selection; textChanged reports it
        return;
    }
    QString edit = edit_;
    int caret = cursorPosition();
    // With a selection, the caret moves to the selection's start and the selected positions are
    // unfilled before the character is placed.
    if (hasSelectedText()) {
        caret = selectionStart();
        mask_.clearRange(edit, caret, caret + int(selectedText().size()));
    }
    // type() returns the next caret, or -1 when the character neither fits the position nor
    // matches a later literal.
    const int next = mask_.type(edit, caret, ch);
    if (next < 0) {
        if (edit != edit_)
            applyEdit(edit, caret, true); // the selection was cleared all the same
        return;
    }
    applyEdit(edit, next, true);
}

void MaskedLineEdit::backspace() {
    if (mask_.isEmpty()) {
        QLineEdit::backspace();
        return;
    }
    QString edit = edit_;
    if (hasSelectedText()) {
        const int start = selectionStart();
        mask_.clearRange(edit, start, start + int(selectedText().size()));
        applyEdit(edit, start, true);
        return;
    }
    // prevEditable skips literals. With mask "99,99" holding "12,50" and the caret just after the
    // comma, Backspace unfills the 2, not the comma, and leaves the caret at 1.
    const int at = mask_.prevEditable(cursorPosition());
    if (at < 0)
        return;
    edit[at] = u' ';
    applyEdit(edit, at, true);
}

void MaskedLineEdit::deleteForward() {
    QString edit = edit_;
    const int caret = cursorPosition();
    if (hasSelectedText()) {
        const int start = selectionStart();
        mask_.clearRange(edit, start, start + int(selectedText().size()));
        applyEdit(edit, start, true);
        return;
    }
    // The caret does not move: the next editable position at or after it is unfilled. At the end
    // of the mask nothing happens.
    const int at = mask_.nextEditable(caret);
    if (at >= mask_.length())
        return;
    edit[at] = u' ';
    applyEdit(edit, caret, true);
}

void MaskedLineEdit::paste() {
    QString edit = edit_;
    int caret = cursorPosition();
    if (hasSelectedText()) {
        caret = selectionStart();
        mask_.clearRange(edit, caret, caret + int(selectedText().size()));
    }
    const QString clip = QGuiApplication::clipboard()->text();
    // Each clipboard character goes through the mask like a keystroke; refused ones are skipped
    // without moving the caret. Example with mask "!9999,99" and an empty field: pasting "12,50"
    // fills positions 0 and 1, the comma jumps the caret to 5, and 5 and 0 fill positions 5 and 6,
    // giving the text form "  12,50".
    for (QChar ch : clip) {
        const int next = mask_.type(edit, caret, ch);
        if (next >= 0)
            caret = next;
    }
    applyEdit(edit, caret, true);
}

bool MaskedLineEdit::event(QEvent* event) {
    // Keep the editing shortcuts for the mask even when a window has the same shortcut.
    if (!mask_.isEmpty() && event->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Accepting the override makes these keys arrive here as key presses, where
        // keyPressEvent() handles them through the mask, instead of triggering a window's
        // shortcut.
        if (ke == QKeySequence::Undo || ke == QKeySequence::Redo || ke == QKeySequence::Paste ||
            ke == QKeySequence::Cut) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void MaskedLineEdit::keyPressEvent(QKeyEvent* event) {
    if (mask_.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event == QKeySequence::Undo || event == QKeySequence::Redo) {
        event->accept(); // the mask keeps no undo history
        return;
    }
    if (event == QKeySequence::Paste) {
        paste();
        event->accept();
        return;
    }
    if (event == QKeySequence::Cut) {
        // Cut copies the selection and then unfills it through backspace().
        copy();
        backspace();
        event->accept();
        return;
    }
    // The keypad modifier is ignored, so keypad arrows and Delete act like the main ones.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (plain || mods == Qt::ShiftModifier) {
            backspace();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Delete:
        if (plain) {
            deleteForward();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Left:
        if (plain) {
            const int at = mask_.prevEditable(cursorPosition());
            // Left goes to the previous editable position, or to 0 when there is none.
            setCursorPosition(at < 0 ? 0 : at);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Right:
        if (plain) {
            const int caret = cursorPosition();
            // Right moves to the editable position after the one under the caret; at the end of
            // the mask the caret stays.
            setCursorPosition(caret >= mask_.length() ? caret : mask_.nextEditable(caret + 1));
            event->accept();
            return;
        }
        break;
    case Qt::Key_Home:
        if (plain) {
            setCursorPosition(mask_.nextEditable(0));
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    // Printable text typed without Ctrl, Alt or Meta goes through typeChar() one character at a
    // time. Everything else, such as End or shifted selection keys, is left to QLineEdit, and its
    // edits come back through onTextChanged().
    const QString typed = event->text();
    if (!typed.isEmpty() && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        typed[0].isPrint()) {
        for (QChar ch : typed)
            typeChar(ch);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace torgal
