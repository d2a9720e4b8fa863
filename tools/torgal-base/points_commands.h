#pragma once
// The central database's commands of torgal-base:
//   publish BASE-DIR      publishes the base's archived days not yet published ([Publish] of its
//                         Torg.ini); exit 0 when none remain, 1 with the reason otherwise
//   points DATABASE (--csv|--html|--pdf) OUT [--from ДД.ММ.ГГГГ] [--to ДД.ММ.ГГГГ] [--stock]
//                         the takings across points (or, with --stock, each point's latest
//                         remainders) as CSV, HTML or PDF (the fallback page)
// Both return the process's exit status: 0 done, 1 an error (its message on standard error).
// Wrong arguments throw UsageError.

#include <QStringList>

namespace torgal::tool {

int publishCommand(const QStringList& args); // the arguments after "publish"
int pointsCommand(const QStringList& args);  // the arguments after "points"
// The usage lines of the two commands.
const char* pointsUsage();
// Whether the command draws (needs a QGuiApplication): points … --pdf.
bool pointsCommandDraws(int argc, char** argv);

} // namespace torgal::tool
