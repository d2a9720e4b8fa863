/*
 * A Dialogs double: each method records what was shown through record, then takes its answer from
 * its own queue. An empty queue gives a default: Ok for messages, the preset for input boxes, and
 * nothing for secret input, file, colour and font dialogs. Tests read back what was shown, the
 * presets and the starting folders afterwards.
 */
#include "support/scripted_dialogs.h"

namespace torgal::test {

void ScriptedDialogs::record(const ShownDialog& d) {
    shown_.append(d);
    if (onShown)
        onShown(d); // d, not shown_.last(): the hook may show dialogs of its own
}

Answer ScriptedDialogs::message(MsgKind kind, const QString& text, MsgButtons buttons) {
    // Indexed by MsgKind's integer value, so this order must follow MsgKind's enumerators.
    static const ShownDialog::Kind kinds[] = {ShownDialog::Error, ShownDialog::Warning, ShownDialog::Confirmation,
                                              ShownDialog::Information};
    record({kinds[static_cast<int>(kind)], text});
    // An answer is dequeued even for an Ok-only box, so a queued answer meant for a later
    // confirmation is used up here.
    const Answer a = answers_.isEmpty() ? Answer::Ok : answers_.dequeue();
    return buttons == MsgButtons::Ok ? Answer::Ok : a;
}

void ScriptedDialogs::showMessage(const QString& text) { record({ShownDialog::Plain, text}); }

QString ScriptedDialogs::inputBox(const QString& caption, const QString& prompt, const QString& preset) {
    inputPresets_ << preset;
    record({ShownDialog::Input, caption + QLatin1Char('|') + prompt});
    // A queued cancel (nullopt) also returns the preset, like an empty queue.
    const std::optional<QString> typed = inputs_.isEmpty() ? std::nullopt : inputs_.dequeue();
    return typed.value_or(preset);
}

std::optional<QString> ScriptedDialogs::secretInputBox(const QString& caption, const QString& prompt) {
    inputPresets_ << QString(); // a secret box always starts empty
    record({ShownDialog::Input, caption + QLatin1Char('|') + prompt});
    return inputs_.isEmpty() ? std::nullopt : inputs_.dequeue();
}

std::optional<QString> ScriptedDialogs::openFile(const QString& caption, const QString& dir, const QString&) {
    fileStarts_ << dir;
    record({ShownDialog::OpenFile, caption});
    return files_.isEmpty() ? std::nullopt : files_.dequeue();
}

std::optional<QString> ScriptedDialogs::saveFile(const QString& caption, const QString& dir, const QString&) {
    fileStarts_ << dir;
    record({ShownDialog::SaveFile, caption});
    return files_.isEmpty() ? std::nullopt : files_.dequeue();
}

std::optional<WinColor> ScriptedDialogs::chooseColor(WinColor initial) {
    colorPresets_ << initial;
    record(ShownDialog{ShownDialog::Color, QString()});
    return colors_.isEmpty() ? std::nullopt : colors_.dequeue();
}

std::optional<FontSpec> ScriptedDialogs::chooseFont(const FontSpec&) {
    record(ShownDialog{ShownDialog::Font, QString()});
    return fonts_.isEmpty() ? std::nullopt : fonts_.dequeue();
}

// Kinds up to Plain are Error, Warning, Confirmation, Information and Plain, by the enum's order;
// other dialogs are left out.
QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const ShownDialog& d : shown_)
        if (d.kind <= ShownDialog::Plain)
            out << d.text;
    return out;
}

} // namespace torgal::test
