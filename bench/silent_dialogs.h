/*
 * Implements Dialogs so benchmarks can drive the windows unattended: every message returns Ok,
 * showMessage does nothing, every dialog returning an optional returns empty as if cancelled, and
 * inputBox returns its preset.
 */
#pragma once
// Dialogs for the benchmarks: every question answered OK, every file dialog cancelled.

#include "data/dialogs.h"

namespace torgal::bench {

class SilentDialogs final : public Dialogs {
public:
    Answer message(MsgKind, const QString&, MsgButtons) override { return Answer::Ok; }
    void showMessage(const QString&) override {}
    // Returning the preset accepts whatever default the caller offered.
    QString inputBox(const QString&, const QString&, const QString& preset) override { return preset; }
    std::optional<QString> secretInputBox(const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<WinColor> chooseColor(WinColor) override { return {}; }
    std::optional<FontSpec> chooseFont(const FontSpec&) override { return {}; }
};

} // namespace torgal::bench
