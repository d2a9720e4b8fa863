#pragma once
// A Dialogs double for tests: records every dialog with its text and answers from queues.
// An unexpected confirmation answers OK; an unexpected input box returns its preset.

#include "data/dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>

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
    std::optional<QString> openFile(const QString& caption, const QString& dir, const QString& filter) override;
    std::optional<QString> saveFile(const QString& caption, const QString& dir, const QString& filter) override;
    std::optional<WinColor> chooseColor(WinColor initial) override;
    std::optional<FontSpec> chooseFont(const FontSpec& initial) override;

    // Answers for the next dialogs of each sort, used in order.
    void answer(Answer a) { answers_.enqueue(a); }
    void input(const QString& text) { inputs_.enqueue(text); }
    void file(std::optional<QString> path) { files_.enqueue(path); }
    void color(std::optional<WinColor> c) { colors_.enqueue(c); }
    void font(std::optional<FontSpec> f) { fonts_.enqueue(f); }

    const QList<ShownDialog>& shown() const { return shown_; }
    // Texts of every message box shown, in order.
    QStringList texts() const;
    QString lastText() const { return shown_.isEmpty() ? QString() : shown_.last().text; }
    void clear() { shown_.clear(); }

private:
    QList<ShownDialog> shown_;
    QQueue<Answer> answers_;
    QQueue<QString> inputs_;
    QQueue<std::optional<QString>> files_;
    QQueue<std::optional<WinColor>> colors_;
    QQueue<std::optional<FontSpec>> fonts_;
};

} // namespace torgal::test
