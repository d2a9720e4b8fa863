#pragma once
// dBase IV production indexes (.MDX): the writer that builds a whole index file from a table's
// records and the reader of its tag list (the checker of whole files is test support:
// tests/support/mdx_check.h).
//
// The writer keeps tags whose expression is a single character field (the catalogue's SORT tag
// on NAIM); numeric and date keys, calculated expressions, unique and filtered tags are refused.
// The program never reads through an index: it only keeps the file in step with the table so
// that other dBase programs, which do read through it, find it up to date.
//
// Layout of a file written here (every pointer in the file counts 512-byte pages; a block, the
// unit of tag headers and tree nodes, is 2 pages = 1024 bytes):
//   pages 0-3   file header, tag table at byte 544 (one 32-byte entry per tag)
//   next        one block per tag: the tag header
//   next        per tag: its leaves in key order, then each interior level, the root last
// Nothing is free and nothing is left over: the file is exactly as long as its page count says.

#include "data/dbf_table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace torgal {

// The live records of a table, exactly as written to the data file: `count` records of `length`
// bytes each (deletion flag first), one after another. Record k (1-based) of the file is the
// k-th record here.
struct MdxRecords {
    const char* data = nullptr;
    int count = 0;
    int length = 0;
};

// File-level facts of an index being built.
struct MdxFileFacts {
    QString dataFileName;   // base name of the table file, without extension
    unsigned char ldid = 0; // the table's language driver byte (header byte 29)
    QDate created;          // kept from the file being replaced; today for a new one
    QDate updated;
};

// Why these tags cannot be kept by this writer (Russian text), or an empty text when they can:
// 1 to 47 tags with valid, distinct names, each expression the name of a character field.
QString mdxTagsProblem(const QList<FieldDef>& fields, const QList<IndexDef>& tags);

// The whole .MDX file for the records. TableError (naming the data file) when the tags cannot
// be kept (see mdxTagsProblem).
QByteArray buildMdx(const QList<FieldDef>& fields, const MdxRecords& records, const QList<IndexDef>& tags,
                    const MdxFileFacts& facts);

// --- reading ----------------------------------------------------------------------------------

struct MdxTagInfo {
    QString name;
    QString expression;
    char keyType = 0; // 'C', 'N' or 'D'
    bool descending = false;
    bool unique = false;   // unique or distinct
    bool filtered = false; // has a FOR condition
    int keyLength = 0;
    int maxKeys = 0;
    int itemLength = 0;
    quint32 headerPage = 0;
    quint32 rootPage = 0;
};

struct MdxInfo {
    int version = 0;
    QString dataFileName;
    unsigned char ldid = 0;
    int blockPages = 0; // pages per block
    quint32 pages = 0;  // page count from the header
    QDate created;
    QDate updated;
    QList<MdxTagInfo> tags;
};

// Reads `size` bytes at `offset`; returns fewer (or none) past the end of the file.
using MdxReadAt = std::function<QByteArray(qint64 offset, int size)>;

// The header and tag list of a dBase IV production index (version 2). TableError naming `file`
// when it is not one (too short, other version, tag table or tag headers out of bounds).
MdxInfo readMdxInfo(const MdxReadAt& readAt, qint64 fileSize, const QString& file);
MdxInfo readMdxInfo(QByteArrayView bytes, const QString& file);
MdxInfo readMdxFile(const QString& path); // reads only the header and the tag headers

// The tags of an index this writer can keep for a table with these fields, as index
// definitions; an empty list and the reason in `problem` when it cannot keep them all.
QList<IndexDef> maintainableTags(const MdxInfo& info, const QList<FieldDef>& fields, QString* problem);

// The production index of the table at `dbfPath`: the existing file named like the table with
// extension .mdx in any case, or the name a new one gets (extension upper-case unless the
// table's extension is all lower-case: SPR.DBF -> SPR.MDX, spr.dbf -> spr.mdx).
QString productionIndexPath(const QString& dbfPath);
// The existing production index file, or an empty text when there is none.
QString findProductionIndex(const QString& dbfPath);

// Whether the index holds exactly the keys of the table file (both whole, as bytes): every tag a
// character field's key, one key per record of the file (deleted ones included, as dBase keeps
// them) equal to the record's field bytes, and no other. One pass over the leaves, without the
// shape and order checks of validateMdx: the quick test made when a table is opened, which finds
// an index left beside a table it no longer belongs to. False for an index that cannot be read.
bool mdxMatchesTable(QByteArrayView mdx, QByteArrayView dbf);

} // namespace torgal
