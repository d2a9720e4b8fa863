#pragma once
// The names the printing house proposes and completes in its save dialogs.

#include "data/clock.h"
#include "data/locations.h"

#include <QFileInfo>
#include <QString>

namespace torgal {

// Today as "dd_mm_yy" in the base directory (the program directory when no base is open), with
// `extension` appended (may be empty).
inline QString proposedReportName(const Locations& locations, const Clock& clock, const QString& extension = {}) {
    const QString& base = locations.baseDir();
    return (base.isEmpty() ? locations.programDir() : base) + u'/' +
           clock.today().toString(QStringLiteral("dd_MM_yy")) + extension;
}

// The file name the preview proposes for a report of today: "dd_MM_yy" and the extension.
inline QString proposedReportFile(const Clock& clock, const QString& extension = {}) {
    return clock.today().toString(QStringLiteral("dd_MM_yy")) + extension;
}

// A name typed without an extension gets `extension`; one with any extension stays as typed.
inline QString withDefaultExtension(const QString& path, const QString& extension) {
    return QFileInfo(path).fileName().contains(u'.') ? path : path + extension;
}

} // namespace torgal
