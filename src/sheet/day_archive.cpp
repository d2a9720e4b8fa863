/*
 * Keeps closed days as dated folders under the base's archive folder and puts them back.
 * ArchiveDay builds each folder under a hidden .part name. It fills the folder through the report
 * writers, with copies of the base's files and a day.ini made by summaryText, syncs it, and only
 * then renames it to the name nextFolderName chose. ListDays and ReadDay find folders through
 * parseFolderName, sort them newest first and read only day.ini through parseSummary.
 * ApplyRetention drops the oldest folders in that order, and RestoreDayFiles copies the tables
 * back and merges the listed cash keys into the base's Torg.ini.
 */
#include "sheet/day_archive.h"

#include "data/atomic_file.h"
#include "data/base_tables.h"
#include "data/codec.h"
#include "data/errors.h"
#include "data/formats.h"
#include "data/ini_file.h"
#include "data/locations.h"
#include "data/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace torgal::archive {

namespace {

// The summary inside each day folder; it is the only file ListDays and ReadDay parse, never the
// tables.
const QString kSummary = QStringLiteral("day.ini");
const QString kIni = QStringLiteral("Torg.ini");
// Every temporary folder ends in this suffix: the folder ArchiveDay is writing and the folder
// ApplyRetention is removing, so removeLeftovers clears either kind.
const QString kPartSuffix = QStringLiteral(".part");

QString toNative(const QString& path) { return QDir::toNativeSeparators(path); }

// Every failure of ArchiveDay ends here, so the message always names the folder and the reason.
[[noreturn]] void failArchive(const QString& folder, const QString& why) {
    throw FileError(QStringLiteral("Не удалось сохранить день в архив «%1»: %2").arg(toNative(folder), why));
}

// Turns a false from syncFolder into a FileError whose reason is the errno text as it stands right
// after that call.
void syncFolderOrFail(const QString& dir) {
    if (!syncFolder(dir))
        throw FileError(
            QStringLiteral("Не удалось записать папку «%1»: %2").arg(toNative(dir), systemErrorText(errno)));
}

// Reads the whole file into memory; a failed open and an error left after readAll both throw, so a
// failed read never passes as the file's content.
QByteArray readWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(toNative(path), f.errorString()));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(toNative(path), f.errorString()));
    return bytes;
}

// A file of `dir` by extension (the first in name order).
QString fileWithSuffix(const QString& dir, const QString& suffix) {
    // No match gives an empty string, which ReadDay keeps as "no report".
    const QStringList names = QDir(dir).entryList({QStringLiteral("*") + suffix}, QDir::Files, QDir::Name);
    return names.isEmpty() ? QString() : QDir(dir).filePath(names.first());
}

// Any reason other than Restore is written as NewDay; parseSummary reads it back the same way.
QString reasonText(Reason reason) {
    return reason == Reason::Restore ? QStringLiteral("Restore") : QStringLiteral("NewDay");
}

// Temporary folders of archivings that did not finish.
void removeLeftovers(const QString& dir) {
    // QDir::Hidden is needed because the names start with a dot; the pattern matches both
    // ".<name>.part" of ArchiveDay and ".<name>.gone.part" of ApplyRetention.
    const QStringList parts =
        QDir(dir).entryList({QStringLiteral(".*") + kPartSuffix}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : parts)
        QDir(QDir(dir).filePath(name)).removeRecursively();
}

} // namespace

// Torg.ini is listed with the tables, but RestoreDayFiles skips it when copying and merges only
// its cash keys.
QStringList copiedFiles() { return {tables::kSheet, tables::kPaidOut, tables::kDebts, kIni}; }

QString archiveDir(const QString& baseDir) { return QDir(baseDir).filePath(QStringLiteral("archive")); }

bool parseFolderName(const QString& name, QDate& date, int& sequence) {
    // YYYY-MM-DD or YYYY-MM-DD-N with N >= 2
    if (name.size() < 10 || name.at(4) != QLatin1Char('-') || name.at(7) != QLatin1Char('-'))
        return false;
    // isDigit also accepts digits of other scripts, so code points above '9' are rejected to allow
    // ASCII digits only; fromString then rejects impossible calendar dates.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!name.at(i).isDigit() || name.at(i).unicode() > '9')
            return false;
    const QDate d = QDate::fromString(name.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return false;
    int seq = 1;
    if (name.size() > 10) {
        // A suffix needs the dash and one to five digits (total length 12 to 16), so the sequence
        // stays below 100000 and cannot overflow an int.
        if (name.at(10) != QLatin1Char('-') || name.size() == 11 || name.size() > 16)
            return false;
        seq = 0;
        for (int i = 11; i < name.size(); ++i) {
            if (!name.at(i).isDigit() || name.at(i).unicode() > '9')
                return false;
            seq = seq * 10 + (name.at(i).unicode() - '0');
        }
        // Rejects "-1" and leading zeros such as "-02", so each sequence has one spelling; a
        // suffix "-12" gives 1*10+2 = 12.
        if (seq < 2 || name.at(11) == QLatin1Char('0'))
            return false;
    }
    date = d;
    sequence = seq;
    return true;
}

QString nextFolderName(const QString& dir, const QDate& date) {
    const QString base = date.toString(QStringLiteral("yyyy-MM-dd"));
    QDir d(dir);
    // Names are taken also when only a temporary folder of that name exists: two programs never
    // share a base (the lock file), and a leftover is removed before the name is chosen.
    if (!d.exists(base))
        return base;
    // The first free number from 2 is taken: with the base and "-2" taken, the result is "-3"; a
    // gap left by a removed folder is reused.
    for (int n = 2;; ++n) {
        const QString name = base + QLatin1Char('-') + QString::number(n);
        if (!d.exists(name))
            return name;
    }
}

QByteArray summaryText(const DaySummary& s) {
    // Lines end in CR LF and the text is stored in cp1251; parseSummary trims each line, so either
    // line ending reads back.
    const QString nl = QStringLiteral("\r\n");
    QString text = QStringLiteral("[Day]") + nl;
    text += QStringLiteral("Date=") + fmt::shortDate(s.date) + nl;
    text += QStringLiteral("Takings=") + s.takings + nl;
    text += QStringLiteral("Remainder=") + s.remainder + nl;
    text += QStringLiteral("HandOver=") + s.handOver + nl;
    text += QStringLiteral("Reason=") + reasonText(s.reason) + nl;
    // Restored is written only when non-empty, so a NewDay summary has six lines counting the
    // [Day] heading.
    if (!s.restored.isEmpty())
        text += QStringLiteral("Restored=") + s.restored + nl;
    return cp1251::encode(text);
}

DaySummary parseSummary(const QByteArray& bytes) {
    DaySummary s;
    const QString text = cp1251::decode(bytes);
    // Lines are split on LF and trimmed, which drops the CR. Lines without '=' or starting with
    // it, such as the [Day] heading, are skipped. Keys match case-insensitively, unknown keys are
    // ignored, and a repeated key keeps its last value.
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QStringView key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed().toString();
        auto is = [&](const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        if (is("Date"))
            fmt::tryToDate(value, s.date);
        else if (is("Takings"))
            s.takings = value;
        else if (is("Remainder"))
            s.remainder = value;
        else if (is("HandOver"))
            s.handOver = value;
        else if (is("Reason"))
            s.reason =
                value.compare(QLatin1String("Restore"), Qt::CaseInsensitive) == 0 ? Reason::Restore : Reason::NewDay;
        else if (is("Restored"))
            s.restored = value;
    }
    return s;
}

QString ArchiveDay(const QString& baseDir, const DaySummary& summary, const ReportWriters& writers) {
    const QString dir = archiveDir(baseDir);
    if (!QDir().mkpath(dir))
        failArchive(dir, QStringLiteral("папку нельзя создать"));
    // Leftovers go before the name is chosen, so a stale .part folder never sits beside the new
    // one.
    removeLeftovers(dir);

    const QString name = nextFolderName(dir, summary.date);
    const QString target = QDir(dir).filePath(name);
    const QString part = QDir(dir).filePath(QLatin1Char('.') + name + kPartSuffix);
    // mkdir fails on an existing folder, so a temporary folder of the same name is cleared first.
    QDir(part).removeRecursively();
    if (!QDir().mkdir(part))
        failArchive(target, QStringLiteral("папку нельзя создать"));

    try {
        // Report files are named by the summary's date as two-digit day, month and year joined by
        // underscores.
        const QString stem = summary.date.toString(QStringLiteral("dd_MM_yy"));
        if (writers.sheet)
            writers.sheet(QDir(part).filePath(stem + QStringLiteral(".mrp")));
        if (writers.cash)
            writers.cash(QDir(part).filePath(stem + QStringLiteral(".crp")));
        // Each base file is looked up without regard to case but stored under copiedFiles'
        // spelling; a missing file is skipped, not an error.
        for (const QString& file : copiedFiles()) {
            const QString source = findFileNoCase(baseDir, file);
            if (!QFileInfo(source).isFile())
                continue;
            replaceFile(QDir(part).filePath(file), readWhole(source));
        }
        replaceFile(QDir(part).filePath(kSummary), summaryText(summary));
        // The folder's contents are synced before the rename, so a folder under its final name is
        // whole; the archive folder is synced after it, so the rename itself reaches the disk.
        syncFolderOrFail(part);
        // A rename failure throws with the errno text; the catch below rewraps it with the
        // target's name.
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
            throw FileError(systemErrorText(errno));
        syncFolderOrFail(dir);
    } catch (const Error& e) {
        QDir(part).removeRecursively();
        failArchive(target, e.text());
    }
    return target;
}

QString ArchiveClosingDay(const Locations& locations, const DaySummary& summary, const ReportWriters& writers) {
    const QString folder = ArchiveDay(locations.baseDir(), summary, writers);
    const IniFile ini = settings::fileFor(locations, settings::archive::Days);
    // Without the settings file the default of [Archive] Days applies; the list of removed names
    // is not used.
    const int keep = ini.exists() ? settings::read(ini, settings::archive::Days) : settings::archive::Days.def;
    ApplyRetention(archiveDir(locations.baseDir()), keep);
    return folder;
}

QStringList ApplyRetention(const QString& dir, int keep) {
    QStringList removed;
    // A keep of zero or less keeps everything, so such a setting never empties the archive.
    if (keep <= 0)
        return removed;
    const QList<ArchivedDay> days = ListDays(dir);
    // ListDays is newest first, so the indices from keep on are the oldest: with 5 days and keep
    // 3, the folders at indices 3 and 4 go.
    for (qsizetype i = keep; i < days.size(); ++i) {
        // The folder leaves its final name first, so an interrupted removal never shows a part-day.
        const QString doomed =
            QDir(dir).filePath(QLatin1Char('.') + days[i].name + QStringLiteral(".gone") + kPartSuffix);
        // A folder that cannot be renamed stays and is not reported; one renamed but not fully
        // removed ends in .part and is cleared by the next removeLeftovers.
        if (QDir().rename(days[i].path, doomed)) {
            QDir(doomed).removeRecursively();
            removed << days[i].name;
        }
    }
    return removed;
}

ArchivedDay ReadDay(const QString& folder) {
    ArchivedDay day;
    day.path = folder;
    day.name = QFileInfo(folder).fileName();
    QDate date;
    int seq = 1;
    // The name supplies the date and sequence first, so a folder without day.ini still shows its
    // date; a name that does not parse leaves both at their defaults.
    if (parseFolderName(day.name, date, seq)) {
        day.sequence = seq;
        day.summary.date = date;
    }
    QFile f(QDir(folder).filePath(kSummary));
    if (f.open(QIODevice::ReadOnly)) {
        // day.ini replaces the whole summary; the name's date is put back only when day.ini gives
        // no valid date.
        day.summary = parseSummary(f.readAll());
        if (!day.summary.date.isValid())
            day.summary.date = date;
    }
    day.sheetReport = fileWithSuffix(folder, QStringLiteral(".mrp"));
    day.cashReport = fileWithSuffix(folder, QStringLiteral(".crp"));
    return day;
}

QList<ArchivedDay> ListDays(const QString& dir) {
    QList<ArchivedDay> days;
    // Only folders whose names parse are listed; the dot-named temporary folders fail
    // parseFolderName.
    const QStringList names = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        QDate date;
        int seq = 1;
        if (!parseFolderName(name, date, seq))
            continue;
        ArchivedDay day = ReadDay(QDir(dir).filePath(name));
        day.sequence = seq;
        days << day;
    }
    // The comparator parses both names again: the later date comes first, then the higher
    // sequence, so "-3" sorts before "-2" and "-2" before the plain date.
    std::sort(days.begin(), days.end(), [](const ArchivedDay& a, const ArchivedDay& b) {
        QDate da, db;
        int sa = 1, sb = 1;
        parseFolderName(a.name, da, sa);
        parseFolderName(b.name, db, sb);
        return da != db ? da > db : sa > sb;
    });
    return days;
}

void RestoreDayFiles(const QString& folder, const QString& baseDir) {
    // The day's tables and its cash keys come back as one: a kill leaves the base as it was.
    FileGroup group(baseDir);
    for (const QString& file : copiedFiles()) {
        // Torg.ini is not copied over the base's file; only the cash keys below are merged, so its
        // other settings stay.
        if (file == kIni)
            continue;
        const QString source = QDir(folder).filePath(file);
        if (!QFileInfo(source).isFile())
            continue;
        // The archived bytes replace the base file found without regard to case.
        replaceFile(findFileNoCase(baseDir, file), readWhole(source), FileKind::Table);
    }

    const QString archivedIni = QDir(folder).filePath(kIni);
    // Without an archived Torg.ini, the tables alone are committed.
    if (!QFileInfo(archivedIni).isFile()) {
        group.commit();
        return;
    }
    const IniFile from(archivedIni);
    const IniFile to(findFileNoCase(baseDir, kIni));
    IniFile::Batch batch = to.batch();
    for (const settings::KeyName& key :
         {settings::cash::SumLast.name, settings::cash::PolNew.name, settings::cash::PakNew.name,
          settings::cash::PosNew.name, settings::cash::PolPrix.name, settings::cash::PolRasx.name,
          settings::cash::PakPrix.name, settings::cash::PakRasx.name, settings::cash::PosRasx.name,
          settings::cash::PosOst.name, settings::cash::PolOst.name, settings::cash::PakOst.name}) {
        // A key absent from the archived file leaves the base's value unchanged; an empty batch is
        // not committed.
        if (from.hasKey(key.section(), key.key()))
            batch.writeString(key.section(), key.key(), from.readString(key.section(), key.key()));
    }
    if (!batch.isEmpty())
        batch.commit();
    group.commit();
}

} // namespace torgal::archive
