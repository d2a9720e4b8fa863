#pragma once
// The central database's tables, made and upgraded by the program itself. They live in the
// schema "torgal"; torgal.version holds the number of the last step applied, and each start of
// a publishing or a report applies the steps above it, one transaction for all, under an
// advisory lock, so points that start together never upgrade twice.
//
//   points      one row per point: id, name (unique)
//   days        one row per point and closed day (primary key point_id, day): the archive folder
//               it came from and its sequence, the sheet's five totals, the cash figures
//   sheet_rows  the day's sheet, one row per product line (point_id, day, line)
//   paid_out    the day's paid-out list (point_id, day, line)
//   debts       the day's debt notebook (point_id, day, line)
// A day's lines belong to its days row (ON DELETE CASCADE). Indexes: the keys, days by date for
// reports over a period, points by name.
//
// When the connecting role is a member of the database's owner, the tables are made as that
// owner, so every point's role (members of one owner role) can write them.

namespace torgal::points {

class Connection;

// The schema version this program writes.
inline constexpr int kSchemaVersion = 1;

// Brings the schema up to kSchemaVersion. Throws DatabaseError, also when the database holds a
// newer schema than this program knows.
void ensureSchema(const Connection& db);

} // namespace torgal::points
