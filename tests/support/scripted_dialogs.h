#pragma once
// A Dialogs double for tests: records every dialog with its text and answers from queues.
// An unexpected confirmation answers OK; an unexpected input box is cancelled (returns its preset).
// onShown, when set, runs for every dialog once it is recorded and before it answers, i.e. while
// the dialog would be up.

#include "data/dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

namespace torgal::test {

struct ShownDialog {
    enum Kind { Error, Warning, Confirmation, Information, Plain, Input, OpenFile, SaveFile, Color, Font };
    Kind kind;
    QString text; // message text, or the prompt / caption of the other dialogs
};

class ScriptedDialogs final : public Dialogs {
public:
    Answer message(MsgKind kind, const QString& text, MsgButtons buttons = MsgButtons::Ok) override;
    void showMessage(const QString& text) override;
    QString inputBox(const QString& caption, const QString& prompt, const QString& preset) override;
    std::optional<QString> secretInputBox(const QString& caption, const QString& prompt) override;
    std::optional<QString> openFile(const QString& caption, const QString& dir, const QString& filter) override;
    std::optional<QString> saveFile(const QString& caption, const QString& dir, const QString& filter) override;
    std::optional<WinColor> chooseColor(WinColor initial) override;
    std::optional<FontSpec> chooseFont(const FontSpec& initial) override;

    // Answers for the next dialogs of each sort, used in order.
    void answer(Answer a) { answers_.enqueue(a); }
    void input(const QString& text) { inputs_.enqueue(text); }
    void cancelInput() { inputs_.enqueue(std::nullopt); } // the next input box is cancelled
    void file(std::optional<QString> path) { files_.enqueue(path); }
    void color(std::optional<WinColor> c) { colors_.enqueue(c); }
    void font(std::optional<FontSpec> f) { fonts_.enqueue(f); }

    std::function<void(const ShownDialog&)> onShown;

    const QList<ShownDialog>& shown() const { return shown_; }
    // Texts of every message box shown, in order.
    QStringList texts() const;
    QString lastText() const { return shown_.isEmpty() ? QString() : shown_.last().text; }
    // The preset of every input box and the starting colour of every colour dialog, in order.
    const QStringList& inputPresets() const { return inputPresets_; }
    const QList<WinColor>& colorPresets() const { return colorPresets_; }
    // Where every open and save dialog started (its folder, or the file name it proposed), in order.
    const QStringList& fileStarts() const { return fileStarts_; }
    // Forgets every dialog recorded so far, presets included; queued answers stay.
    void clear() {
        shown_.clear();
        inputPresets_.clear();
        colorPresets_.clear();
        fileStarts_.clear();
    }

private:
    void record(const ShownDialog& d);

    QList<ShownDialog> shown_;
    QStringList inputPresets_;
    QList<WinColor> colorPresets_;
    QStringList fileStarts_;
    QQueue<Answer> answers_;
    QQueue<std::optional<QString>> inputs_; // nothing: Cancel
    QQueue<std::optional<QString>> files_;
    QQueue<std::optional<WinColor>> colors_;
    QQueue<std::optional<FontSpec>> fonts_;
};

} // namespace torgal::test
