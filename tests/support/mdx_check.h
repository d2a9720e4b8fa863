#pragma once
// Checks dBase IV production indexes (.MDX) against their tables, for the tests, the crash test
// and the fuzz harnesses: every tag's tree and its keys against the records.

#include "data/mdx_index.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace torgal {

// --- checking ---------------------------------------------------------------------------------

struct MdxCheckOptions {
    // Equal keys must follow in ascending record numbers (true of every file written here; an
    // index maintained record by record by other programs may order edited records otherwise).
    bool tiesInRecordOrder = true;
    // When not empty, the data file name stored in the index must be this (case ignored).
    QString dataFileName;
};

// Checks an index against the table file it belongs to (both whole, as bytes): the file header
// and tag table, every tag's tree (page bounds, node shape, all leaves at one depth, interior
// keys bounding their subtrees, key order by the tag's direction) and its contents (every record
// of the table, deleted ones included as dBase keeps them, present exactly once with the key
// equal to the record's field bytes, no other keys). Returns the problems found (Russian texts);
// an empty list means the index is valid.
QStringList validateMdx(QByteArrayView mdx, QByteArrayView dbf, const MdxCheckOptions& options = {});

// Checks the table file and its production index on disk: the flag in the table's header must
// match the presence of the index file, and a present index must pass validateMdx (with the
// table's base name as the data file name). Empty when all is well.
QStringList checkProductionIndex(const QString& dbfPath, MdxCheckOptions options = {});

} // namespace torgal
