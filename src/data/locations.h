#pragma once
// Where things live: the program directory, the current information base and the two
// "Torg.ini" files. One object, passed down to every window.

#include <QString>

namespace torgal {

class Locations {
public:
    // The program directory: $TORGAL_HOME when set, else the stored `AppPath` when that directory
    // exists, else $XDG_DATA_HOME/torgal (~/.local/share/torgal). Never the executable's folder:
    // installed, it is read-only, and the menu entry starts the program without TORGAL_HOME.
    static QString defaultProgramDir();

    explicit Locations(QString programDir = defaultProgramDir());

    const QString& programDir() const { return programDir_; }
    void setProgramDir(const QString& dir);

    // Name of the chosen information base; empty when the chooser is not shown.
    const QString& baseName() const { return baseName_; }
    // Directory of the chosen base; the program directory until a base is chosen.
    const QString& baseDir() const { return baseDir_; }
    void setBase(const QString& name, const QString& dir);
    void clearBase();

    // "Torg.ini" of the program directory and of the base directory (the same file when
    // no base was chosen).
    QString programIni() const;
    QString baseIni() const;

    // A file of the program directory or of the base, matched without regard to case when it
    // exists (so "1.DBF" finds "1.dbf"); otherwise the name as given.
    QString programFile(const QString& name) const;
    QString baseFile(const QString& name) const;

private:
    QString programDir_;
    QString baseName_;
    QString baseDir_;
};

// The file `name` inside `dir`, matched without regard to case; `dir/name` when none matches.
QString findFileNoCase(const QString& dir, const QString& name);

} // namespace torgal
