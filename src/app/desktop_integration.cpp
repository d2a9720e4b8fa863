/*
 * Writes the program's XDG desktop entries: a menu entry in the data home's applications folder
 * and a shortcut in the desktop folder named by user-dirs.dirs. Base folders come from the XDG
 * environment variables, falling back to folders under home. Both entries escape their values
 * through desktopEntryString, and the Exec line through desktopEntryExecArgument as well. Both
 * share installIcon, which copies the icon into the hicolor theme only when the bytes differ.
 * Entries are written whole with QSaveFile, then made executable. A folder or entry that cannot be
 * made throws FileError, while icon trouble only leaves out the Icon line.
 */
#include "app/desktop_integration.h"

#include "data/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace torgal {
namespace {

// An unset or relative variable gives home plus the fallback, so "data/x" gives
// "/home/u/.local/share"; an absolute "/srv//d/" is cleaned to "/srv/d".
QString xdgBase(const char* variable, const QString& fallback) {
    // Only an absolute value counts, as the XDG base directory rules say.
    const QString value = qEnvironmentVariable(variable);
    if (value.isEmpty() || QDir::isRelativePath(value))
        return QDir::homePath() + fallback;
    return QDir::cleanPath(value);
}

void makeFolder(const QString& dir) {
    // A true result from mkpath alone is not trusted: the path must also be a folder afterwards.
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir())
        throw FileError(QStringLiteral("Не удалось создать папку '%1'").arg(QDir::toNativeSeparators(dir)));
}

// Writes a desktop entry whole (temporary file and rename) and makes it executable.
void writeEntry(const QString& path, const QStringList& lines) {
    QSaveFile file(path);
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    // A short write or a failed commit throws before any rename, so an existing entry stays as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("Не удалось записать файл '%1'").arg(QDir::toNativeSeparators(path)));
    // Mode 0755: read, write and execute for the owner; read and execute for group and others.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

// The path is escaped twice, first as an Exec argument and then as a desktop entry string. For
// example, "/a$b" becomes "\"/a\\$b\"" and then "\"/a\\\\$b\"".
QString execLine(const QString& programFile) {
    return QStringLiteral("Exec=") +
           desktopEntryString(desktopEntryExecArgument(QFileInfo(programFile).absoluteFilePath()));
}

} // namespace

const QString XdgDesktopIntegration::kMenuEntryName = QStringLiteral("torgal.desktop");
const QString XdgDesktopIntegration::kShortcutName = QStringLiteral("Торгаль.desktop");

XdgDesktopIntegration::XdgDesktopIntegration(QString iconSource) : iconSource_(std::move(iconSource)) {}

QString XdgDesktopIntegration::dataHome() { return xdgBase("XDG_DATA_HOME", QStringLiteral("/.local/share")); }

QString XdgDesktopIntegration::configHome() { return xdgBase("XDG_CONFIG_HOME", QStringLiteral("/.config")); }

QString XdgDesktopIntegration::applicationsDir() { return dataHome() + QStringLiteral("/applications"); }

QString XdgDesktopIntegration::iconPath() {
    return dataHome() + QStringLiteral("/icons/hicolor/256x256/apps/torgal.png");
}

// Returns empty when user-dirs.dirs cannot be read, has no usable XDG_DESKTOP_DIR, or names a
// folder that does not exist; addDesktopShortcut then makes no shortcut.
QString XdgDesktopIntegration::desktopDir() {
    QFile file(configHome() + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString dir = parseXdgUserDir(file.readAll(), "XDG_DESKTOP_DIR", QDir::homePath());
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return {};
    return dir;
}

void XdgDesktopIntegration::addMenuEntry(const QString& programFile, const QString& programDir) {
    const QString dir = applicationsDir();
    // Throws before anything is written when the applications folder cannot be made.
    makeFolder(dir);
    QStringList lines{QStringLiteral("[Desktop Entry]"),
                      QStringLiteral("Type=Application"),
                      QStringLiteral("Version=1.0"),
                      QStringLiteral("Name=") + desktopEntryString(QStringLiteral("Торгаль 1.5")),
                      execLine(programFile),
                      QStringLiteral("Path=") + desktopEntryString(programDir)};
    const QString icon = installIcon();
    if (!icon.isEmpty())
        lines << QStringLiteral("Icon=") + desktopEntryString(icon);
    lines << QStringLiteral("Terminal=false") << QStringLiteral("Categories=Office;");
    writeEntry(dir + u'/' + kMenuEntryName, lines);
}

QString XdgDesktopIntegration::addDesktopShortcut(const QString& programFile) {
    const QString dir = desktopDir();
    // No desktop folder is not an error: the empty path tells the caller no shortcut was made.
    if (dir.isEmpty())
        return {};
    QStringList lines{QStringLiteral("[Desktop Entry]"),
                      QStringLiteral("Type=Application"),
                      QStringLiteral("Version=1.0"),
                      QStringLiteral("Name=") + desktopEntryString(QStringLiteral("Торгаль")),
                      QStringLiteral("Comment=") + desktopEntryString(QStringLiteral("Запуск \"Торгаль\" 1.5")),
                      execLine(programFile)};
    const QString icon = installIcon();
    if (!icon.isEmpty())
        lines << QStringLiteral("Icon=") + desktopEntryString(icon);
    lines << QStringLiteral("Terminal=false");
    const QString path = dir + u'/' + kShortcutName;
    writeEntry(path, lines);
    return path;
}

// Returns the installed icon's path, or empty when there is no source, it cannot be read, or the
// copy fails.
QString XdgDesktopIntegration::installIcon() const {
    if (iconSource_.isEmpty())
        return {};
    QFile source(iconSource_);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = source.readAll();
    const QString target = iconPath();
    QFile existing(target);
    // An identical icon already in place is left untouched.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return target;
    // A missing icon only spoils the look of the entries, never their making.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return {};
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return {};
    return target;
}

// Reads lines of the form NAME="value", and the last valid line wins. With home "/home/u",
// XDG_DESKTOP_DIR="$HOME/Рабочий стол" gives "/home/u/Рабочий стол". A longer key that merely
// starts with NAME is skipped, because its rest does not begin with "=".
QString parseXdgUserDir(const QByteArray& userDirs, const char* name, const QString& home) {
    const QByteArray key(name);
    QString result;
    for (QByteArray line : userDirs.split('\n')) {
        line = line.trimmed();
        if (!line.startsWith(key))
            continue;
        QByteArray rest = line.mid(key.size()).trimmed();
        if (!rest.startsWith('='))
            continue;
        rest = rest.mid(1).trimmed();
        // At least the opening quote and one more byte are needed.
        if (rest.size() < 2 || !rest.startsWith('"'))
            continue;
        // The quoted value, with shell backslash escapes.
        QByteArray value;
        bool closed = false;
        for (qsizetype i = 1; i < rest.size(); ++i) {
            const char c = rest[i];
            // A backslash takes the next byte literally, so \" does not end the value.
            if (c == '\\' && i + 1 < rest.size()) {
                value += rest[++i];
            } else if (c == '"') {
                closed = true;
                break;
            } else {
                value += c;
            }
        }
        // A value whose closing quote is missing is skipped.
        if (!closed)
            continue;
        QString dir = QString::fromUtf8(value);
        // mid(5) drops "$HOME", so "$HOME" alone becomes home itself; any other relative value is
        // skipped.
        if (dir == QLatin1String("$HOME") || dir.startsWith(QLatin1String("$HOME/")))
            dir = home + dir.mid(5);
        else if (!dir.startsWith(u'/'))
            continue;
        result = QDir::cleanPath(dir);
    }
    // A folder set to the home folder itself is switched off.
    if (!result.isEmpty() && result == QDir::cleanPath(home))
        return {};
    return result;
}

// Escapes backslash, newline, tab and carriage return for a desktop entry value. Only the first
// leading space becomes \s, since later ones are no longer leading.
QString desktopEntryString(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    // Leading blanks would be taken for the blanks around "=".
    if (out.startsWith(u' '))
        out.replace(0, 1, QLatin1String("\\s"));
    return out;
}

QString desktopEntryExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=");
    QString text = argument;
    text.replace(u'%', QLatin1String("%%"));
    // An empty argument is quoted so that it stays a separate argument instead of vanishing.
    bool quote = text.isEmpty();
    for (const QChar c : text)
        if (reserved.contains(c))
            quote = true;
    if (!quote)
        return text;
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

} // namespace torgal
