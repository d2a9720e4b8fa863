#pragma once
// The tables of an information base and of the program directory: names and field layouts as the
// program creates them, and the making of a new (empty or demo) information base.

#include "data/dbf_table.h"

#include <QDate>
#include <QList>
#include <QString>

namespace torgal::tables {

// Table names as the program spells them (files are matched without regard to case).
inline const QString kSheet = QStringLiteral("1.DBF");       // stock sheet
inline const QString kCatalogue = QStringLiteral("SPR.DBF"); // catalogue
inline const QString kPaidOut = QStringLiteral("spr2.DBF");  // paid-out list of the cash report
inline const QString kJournal = QStringLiteral("SPR3.DBF");  // event journal
inline const QString kDebts = QStringLiteral("spr6.DBF");    // debt notebook
inline const QString kPriceGroups = QStringLiteral("spr9.dbf");
inline const QString kBaseList = QStringLiteral("2.dbf");      // registered information bases
inline const QString kSenders = QStringLiteral("spr7.dbf");    // waybill senders
inline const QString kAddressees = QStringLiteral("spr8.dbf"); // waybill addressees

// Field layouts. The stock sheet in its current 16-field layout, and its two older layouts.
QList<FieldDef> sheetFields();
QList<FieldDef> sheetFields13();
QList<FieldDef> sheetFields15();
QList<FieldDef> catalogueFields();  // 11 fields, current widths
QList<IndexDef> catalogueIndexes(); // tag SORT on NAIM, descending
QList<FieldDef> paidOutFields();
QList<FieldDef> journalFields();
QList<FieldDef> debtFields();
QList<FieldDef> baseListFields();
QList<FieldDef> senderFields();
QList<FieldDef> addresseeFields();
QList<FieldDef> priceGroupFields();

// The name of the first registered base.
inline QString defaultBaseName() { return QStringLiteral("Информационная база #1"); }

// Creates the four required tables of an empty information base in `dir` (which must exist).
// Existing tables are left as they are.
void createEmptyBase(const QString& dir);

// Creates a demo information base in `dir` (made when missing): about forty products in the
// catalogue and one day's figures in the stock sheet, dated `day`.
void createDemoBase(const QString& dir, const QDate& day);

// Widths of the base list's fields: name and directory.
constexpr int kBaseNameWidth = 60;
constexpr int kBaseDirWidth = 100;

// Throws TableError naming the list of `programDir` when `name` or `dir` would not come back
// whole from 2.dbf: longer than its field or holding characters outside Windows-1251.
void checkBaseListEntry(const QString& programDir, const QString& name, const QString& dir);

// Registers a base in the program directory's list `2.dbf`, creating the list with the default
// first base when missing. Nothing happens when a base of that name is already registered.
// Returns true when a record was added. TableError, with nothing written, when the program
// directory, the name or the base's directory does not fit the list (checkBaseListEntry).
bool registerBase(const QString& programDir, const QString& name, const QString& baseDir);

} // namespace torgal::tables
