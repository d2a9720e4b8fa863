#pragma once
// The catalogue's commands of torgal-base:
//   html BASE-DIR --catalogue OUT.html   the catalogue page, dated by the print parameters' date
//   import BASE-DIR SOURCE --append|--replace --map name=FIELD[,price=…,unit=…,capacity=…,
//          maker=…,tag1=…,tag2=…]        the import window's import, without the window
// Both return the process's exit status: 0 done, 1 an error (its message on standard error),
// 2 wrong arguments.

#include <QStringList>

namespace torgal {
class BaseLock;
}

namespace torgal::tool {

// Every command that writes a base first locks it against a running copy of the program (which
// would overwrite what is written here with its own copy), then completes or undoes a save a kill
// interrupted and removes the leftovers, as the program does when it opens the base
// (recoverBase). False, with the reason on standard error, when the base is locked.
bool lockBase(BaseLock& lock, const QString& dir);

int catalogueHtmlCommand(const QStringList& args); // the arguments after "html"
int importCommand(const QStringList& args);        // the arguments after "import"

} // namespace torgal::tool
