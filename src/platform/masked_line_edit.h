#pragma once
// MaskedLineEdit: a line edit with the old toolkit's edit masks (see EditMask), used as the grids'
// cell editor and for the masked fields of dialogs. QLineEdit's own input masks behave
// differently (no "!" alignment, no text with blanks), so the mask is applied here.
//
// With a mask the widget shows the display form ("5___,__"); maskedText() is the text form
// ("   5,  "). Typing overwrites the position under the caret and skips literals; Backspace and
// Delete unfill positions; typing a literal jumps past it. Without a mask it is a plain line edit
// and maskedText() is its text.
//
// maskedTextEdited() is emitted after every change the user makes (typing, deleting, pasting,
// typeChar()), never for setMaskedText().

#include "platform/masked_text.h"

#include <QLineEdit>

namespace torgal {

class MaskedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedLineEdit(QWidget* parent = nullptr);

    // "" switches the mask off. The current text is kept (fitted into the new mask).
    void setEditMask(const QString& definition);
    QString editMask() const { return mask_.definition(); }
    const EditMask& mask() const { return mask_; }

    QString maskedText() const;
    void setMaskedText(const QString& text);
    // Every required position of the mask is filled (always true without a mask).
    bool isComplete() const;

    // Applies one character as if the user typed it (replacing the selection), or a Backspace
    // for u'\b'. Refused characters change nothing.
    void typeChar(QChar ch);

signals:
    void maskedTextEdited(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyEdit(const QString& edit, int caret, bool byUser);
    void backspace();
    void deleteForward();
    void paste();
    void onTextChanged();

    EditMask mask_;
    QString edit_; // one character per mask position, ' ' when unfilled
    bool programmatic_ = false;
};

} // namespace torgal
