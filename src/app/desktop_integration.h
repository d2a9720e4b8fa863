#pragma once
// The desktop's part of the first start: an entry in the desktop's application menu and a
// shortcut on the user's desktop. The freedesktop implementation only writes files, so it lives
// with the window-free code.

#include <QString>

namespace torgal {

class DesktopIntegration {
public:
    virtual ~DesktopIntegration() = default;
    // The program's entry in the application menu, started in `programDir`. Throws on failure.
    virtual void addMenuEntry(const QString& programFile, const QString& programDir) = 0;
    // A shortcut to the program on the user's desktop. Returns the file made, or an empty text
    // when the user has no desktop folder. Throws FileError when the file cannot be written.
    virtual QString addDesktopShortcut(const QString& programFile) = 0;
};

// Desktop entry files (freedesktop.org): "torgal.desktop" in $XDG_DATA_HOME/applications and
// "Торгаль.desktop" in the desktop folder named by $XDG_CONFIG_HOME/user-dirs.dirs. Both are
// UTF-8 and executable, since file managers do not start untrusted desktop files otherwise.
class XdgDesktopIntegration final : public DesktopIntegration {
public:
    static const QString kMenuEntryName; // "torgal.desktop"
    static const QString kShortcutName;  // "Торгаль.desktop"

    // `iconSource`: a picture file (a Qt resource path will do) installed as the entries' icon
    // under $XDG_DATA_HOME/icons; empty for entries without an icon.
    explicit XdgDesktopIntegration(QString iconSource = {});

    void addMenuEntry(const QString& programFile, const QString& programDir) override;
    QString addDesktopShortcut(const QString& programFile) override;

    // $XDG_DATA_HOME (absolute only), else ~/.local/share.
    static QString dataHome();
    // $XDG_CONFIG_HOME (absolute only), else ~/.config.
    static QString configHome();
    static QString applicationsDir();
    // Where the icon is installed.
    static QString iconPath();
    // The user's desktop folder, or an empty text when the user-dirs file does not name one,
    // names the home folder itself (the desktop is switched off) or the folder does not exist.
    static QString desktopDir();

private:
    // Installs the icon when needed; the path to put in the entries, empty when there is none.
    QString installIcon() const;
    QString iconSource_;
};

// The folder `name` (e.g. "XDG_DESKTOP_DIR") of a user-dirs.dirs text: a quoted "$HOME/..." or
// absolute path, the last line of that name winning. Empty when it names none.
QString parseXdgUserDir(const QByteArray& userDirs, const char* name, const QString& home);

// Texts of desktop entry files: a string value with its escapes, and one Exec argument quoted
// when it needs to be.
QString desktopEntryString(const QString& value);
QString desktopEntryExecArgument(const QString& argument);

} // namespace torgal
