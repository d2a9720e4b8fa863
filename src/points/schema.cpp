/*
 * Brings the central database's torgal schema up to kSchemaVersion. A quick look without a lock
 * returns when the stored version matches, and refuses a newer one. Otherwise one transaction
 * takes an advisory lock, acts as the database owner's role when the user is a member of it, and
 * makes the schema and the version table if they are absent. It then reads the version again under
 * the lock and applies the step-1 tables before it records version 1. A point that waited on the
 * lock therefore finds the step already recorded and applies nothing.
 */
#include "points/schema.h"

#include "points/pg.h"

namespace torgal::points {

namespace {

// The key of the advisory lock held while the schema is checked ("torgal" in ASCII).
constexpr const char* kLockKey = "116111114103097108";

// Step 1: the first tables.
constexpr const char* kStep1[] = {
    "CREATE TABLE torgal.points ("
    " id serial PRIMARY KEY,"
    " name text NOT NULL UNIQUE)",

    "CREATE TABLE torgal.days ("
    " point_id integer NOT NULL REFERENCES torgal.points(id) ON DELETE CASCADE,"
    " day date NOT NULL,"
    " archive text NOT NULL,"
    " sequence integer NOT NULL DEFAULT 1,"
    " published timestamptz NOT NULL DEFAULT now(),"
    " report_date text, weekday text, seller text,"
    " opening numeric, incoming numeric, sold numeric, remainder numeric, outgoing numeric,"
    " takings numeric, paid_out_total numeric, hand_over numeric,"
    " bottle_count numeric, bottle_price numeric, bottle_sum numeric, salary_percent numeric,"
    " paid_out_list_total numeric, repayments numeric, new_debts numeric,"
    " polymer_should numeric, pack_should numeric,"
    " polymer_start numeric, pack_start numeric, bottles_start numeric,"
    " polymer_in numeric, polymer_out numeric, pack_in numeric, pack_out numeric,"
    " bottles_out numeric, polymer_end numeric, pack_end numeric, bottles_end numeric,"
    " PRIMARY KEY (point_id, day))",

    "CREATE INDEX days_by_day ON torgal.days (day, point_id)",

    "CREATE TABLE torgal.sheet_rows ("
    " point_id integer NOT NULL, day date NOT NULL, line integer NOT NULL,"
    " code numeric, name text NOT NULL, price numeric,"
    " opening_qty numeric, opening_sum numeric, incoming_qty numeric, incoming_sum numeric,"
    " outgoing_qty numeric, outgoing_sum numeric, sold_qty numeric, sold_sum numeric,"
    " remainder_qty numeric, remainder_sum numeric,"
    " PRIMARY KEY (point_id, day, line),"
    " FOREIGN KEY (point_id, day) REFERENCES torgal.days (point_id, day) ON DELETE CASCADE)",

    "CREATE TABLE torgal.paid_out ("
    " point_id integer NOT NULL, day date NOT NULL, line integer NOT NULL,"
    " amount numeric, note text NOT NULL,"
    " PRIMARY KEY (point_id, day, line),"
    " FOREIGN KEY (point_id, day) REFERENCES torgal.days (point_id, day) ON DELETE CASCADE)",

    "CREATE TABLE torgal.debts ("
    " point_id integer NOT NULL, day date NOT NULL, line integer NOT NULL,"
    " amount numeric, remainder numeric, received numeric, received_today numeric,"
    " note text NOT NULL, given text NOT NULL,"
    " PRIMARY KEY (point_id, day, line),"
    " FOREIGN KEY (point_id, day) REFERENCES torgal.days (point_id, day) ON DELETE CASCADE)",
};

// max over an empty table gives NULL, which counts as 0, so a version table just made means that
// no step has been applied yet.
int storedVersion(const Connection& db) {
    const Result r = db.exec("SELECT max(version) FROM torgal.version");
    return r.isNull(0, 0) ? 0 : r.text(0, 0).toInt();
}

} // namespace

void ensureSchema(const Connection& db) {
    // The quick look first: a schema that is up to date needs no lock and no transaction.
    const Result exists = db.exec("SELECT to_regclass('torgal.version') IS NOT NULL");
    // to_regclass gives NULL for a missing table, so the text is "t" only when torgal.version
    // exists; a first start goes straight to the locked path, which makes it.
    if (exists.text(0, 0) == u"t") {
        const int version = storedVersion(db);
        if (version == kSchemaVersion)
            return;
        // A newer schema is refused before anything is changed or locked.
        if (version > kSchemaVersion)
            throw DatabaseError(
                QStringLiteral("Схема базы данных новее этой программы (версия %1, программа знает %2): "
                               "обновите программу.")
                    .arg(version)
                    .arg(kSchemaVersion));
    }
    // The quick look above can be out of date by now, so everything that writes happens in this
    // one transaction, after the lock.
    db.transaction([&] {
        // A transaction-level advisory lock is released when the transaction ends; a second point
        // starting at the same time waits here until the first one has finished.
        db.exec("SELECT pg_advisory_xact_lock($1::bigint)", {QString::fromLatin1(kLockKey)});
        // Objects belong to the database's owner when this role may act as it.
        const Result owner = db.exec("SELECT r.rolname FROM pg_database d JOIN pg_roles r ON r.oid = d.datdba"
                                     " WHERE d.datname = current_database() AND r.rolname <> current_user"
                                     " AND pg_has_role(current_user, d.datdba, 'MEMBER')");
        // There is exactly one row only when another role owns the database and the current user
        // is a member of it. set_config with true as its last argument sets the role for this
        // transaction only, so the objects made below belong to that owner.
        if (owner.rows() == 1)
            db.exec("SELECT set_config('role', $1, true)", {owner.text(0, 0)});
        db.exec("CREATE SCHEMA IF NOT EXISTS torgal");
        db.exec("CREATE TABLE IF NOT EXISTS torgal.version (version integer NOT NULL,"
                " applied timestamptz NOT NULL DEFAULT now())");
        // Read again under the lock: another point may have applied the steps between the quick
        // look and the lock, and then this check skips them.
        const int version = storedVersion(db);
        if (version > kSchemaVersion)
            throw DatabaseError(
                QStringLiteral("Схема базы данных новее этой программы (версия %1): обновите программу.").arg(version));
        // The statements run in kStep1's order because days references points, and the three line
        // tables reference days.
        if (version < 1) {
            for (const char* sql : kStep1)
                db.exec(sql);
            db.exec("INSERT INTO torgal.version (version) VALUES ($1::integer)", {QStringLiteral("1")});
        }
    });
}

} // namespace torgal::points
