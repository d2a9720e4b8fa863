#pragma once
// The modal dialogs every window uses. The Qt implementation lives in platform/qt_dialogs.h;
// tests use a scripted double that records each text and answers from a queue.

#include <QString>
#include <optional>

namespace torgal {

enum class MsgKind { Error, Warning, Confirmation, Information };
enum class MsgButtons { Ok, OkCancel };
enum class Answer { Ok, Cancel };

// A colour as the settings files keep it: red in the lowest byte, then green, then blue; a
// negative value is a system colour (top bit set, its number in the lowest byte).
using WinColor = qint32;

struct FontSpec {
    QString face = QStringLiteral("Arial Cyr");
    int points = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    WinColor color = 0;
    bool operator==(const FontSpec&) const = default;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Message box of one of the four kinds, captioned "Ошибка", "Предупреждение",
    // "Подтверждение" or "Информация". Esc or the close box answer Cancel.
    virtual Answer message(MsgKind kind, const QString& text, MsgButtons buttons = MsgButtons::Ok) = 0;
    // Plain information box captioned with the program's title and one "OK".
    virtual void showMessage(const QString& text) = 0;
    // Input box: OK returns the typed text, Cancel returns `preset`.
    virtual QString inputBox(const QString& caption, const QString& prompt, const QString& preset) = 0;
    // The same for a secret: it starts empty and the typed characters are not shown. Nothing
    // when cancelled, so that an empty text confirmed with OK can be told from Cancel.
    virtual std::optional<QString> secretInputBox(const QString& caption, const QString& prompt) = 0;
    // File dialogs: nothing when cancelled. `filter` is in Qt's form ("Таблицы (*.dbf)").
    virtual std::optional<QString> openFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual std::optional<QString> saveFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual std::optional<WinColor> chooseColor(WinColor initial) = 0;
    virtual std::optional<FontSpec> chooseFont(const FontSpec& initial) = 0;

    // Shorthands.
    void error(const QString& text) { message(MsgKind::Error, text); }
    void warning(const QString& text) { message(MsgKind::Warning, text); }
    void information(const QString& text) { message(MsgKind::Information, text); }
    bool confirm(const QString& text) {
        return message(MsgKind::Confirmation, text, MsgButtons::OkCancel) == Answer::Ok;
    }
};

// The program's title, used as the caption of plain message boxes and of the application.
inline QString applicationTitle() { return QStringLiteral("Торгаль 1.5"); }

} // namespace torgal
