#pragma once
// Dialogs on Qt widgets: message boxes with the Russian captions and buttons, input box,
// file, colour and font dialogs.
//
// Every box belongs to the window that asks, i.e. the active window (a modal editor, the find
// window): the window manager keeps it in front of that window and gives that window the focus
// back when the box closes. Only with no window active (the program in the tray) does a box
// belong to the program's main window, the parent given here.

#include "data/dialogs.h"

class QWidget;

namespace torgal {

class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    Answer message(MsgKind kind, const QString& text, MsgButtons buttons = MsgButtons::Ok) override;
    void showMessage(const QString& text) override;
    QString inputBox(const QString& caption, const QString& prompt, const QString& preset) override;
    std::optional<QString> secretInputBox(const QString& caption, const QString& prompt) override;
    std::optional<QString> openFile(const QString& caption, const QString& dir, const QString& filter) override;
    std::optional<QString> saveFile(const QString& caption, const QString& dir, const QString& filter) override;
    std::optional<WinColor> chooseColor(WinColor initial) override;
    std::optional<FontSpec> chooseFont(const FontSpec& initial) override;

private:
    QWidget* owner() const;

    QWidget* parent_;
};

// Caption of a message box of the given kind.
QString messageCaption(MsgKind kind);

} // namespace torgal
