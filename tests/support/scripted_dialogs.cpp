#include "support/scripted_dialogs.h"

namespace torgal::test {

Answer ScriptedDialogs::message(MsgKind kind, const QString& text, MsgButtons buttons) {
    static const ShownDialog::Kind kinds[] = {ShownDialog::Error, ShownDialog::Warning, ShownDialog::Confirmation,
                                              ShownDialog::Information};
    shown_.append({kinds[static_cast<int>(kind)], text});
    const Answer a = answers_.isEmpty() ? Answer::Ok : answers_.dequeue();
    return buttons == MsgButtons::Ok ? Answer::Ok : a;
}

void ScriptedDialogs::showMessage(const QString& text) {
    shown_.append({ShownDialog::Plain, text});
}

QString ScriptedDialogs::inputBox(const QString& caption, const QString& prompt, const QString& preset) {
    shown_.append({ShownDialog::Input, caption + QLatin1Char('|') + prompt});
    return inputs_.isEmpty() ? preset : inputs_.dequeue();
}

std::optional<QString> ScriptedDialogs::openFile(const QString& caption, const QString&, const QString&) {
    shown_.append({ShownDialog::OpenFile, caption});
    return files_.isEmpty() ? std::nullopt : files_.dequeue();
}

std::optional<QString> ScriptedDialogs::saveFile(const QString& caption, const QString&, const QString&) {
    shown_.append({ShownDialog::SaveFile, caption});
    return files_.isEmpty() ? std::nullopt : files_.dequeue();
}

std::optional<WinColor> ScriptedDialogs::chooseColor(WinColor) {
    shown_.append(ShownDialog{ShownDialog::Color, QString()});
    return colors_.isEmpty() ? std::nullopt : colors_.dequeue();
}

std::optional<FontSpec> ScriptedDialogs::chooseFont(const FontSpec&) {
    shown_.append(ShownDialog{ShownDialog::Font, QString()});
    return fonts_.isEmpty() ? std::nullopt : fonts_.dequeue();
}

QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const ShownDialog& d : shown_)
        if (d.kind <= ShownDialog::Plain)
            out << d.text;
    return out;
}

} // namespace torgal::test
