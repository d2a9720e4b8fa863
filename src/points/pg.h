#pragma once
// The PostgreSQL connection of the publishing: libpq behind a small RAII layer. Every statement
// goes through PQexecParams with its values as parameters (texts, sent as UTF-8), never spliced
// into the SQL text; results come back as texts.
//
// The connection string is the seller's `[Publish] Database`: libpq's key=value form or a URI.
// A password written into it is refused (it would sit in Torg.ini in the clear): libpq's own
// ~/.pgpass, PGPASSFILE or a service file hold it instead, and sslmode and the other keys are
// passed to libpq as they stand. Messages never repeat the connection string itself.

#include "data/errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace torgal::points {

// A failure of the connection or of a statement. The text is Russian and names what failed.
class DatabaseError : public Error {
public:
    using Error::Error;
};

// Why `conninfo` cannot be used, or nothing when it can: empty, not parseable by libpq, or
// holding a password (as `password=` or inside a URI). Never echoes the string.
std::optional<QString> conninfoProblem(const QString& conninfo);

// The message shown for a connection string that holds a password.
QString storedPasswordText();

// Where the connection goes, without user or secrets: "host=… port=… dbname=…" (the keys given,
// service included), for messages, the journal and the published marks.
QString targetText(const QString& conninfo);

// One parameter: a text, or SQL NULL.
using Param = std::optional<QString>;

class Result {
public:
    Result() = default;
    explicit Result(pg_result* res);
    ~Result();
    Result(Result&& other) noexcept;
    Result& operator=(Result&& other) noexcept;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int rows() const;
    int columns() const;
    bool isNull(int row, int column) const;
    QString text(int row, int column) const; // empty for NULL
    // Rows affected by an INSERT / UPDATE / DELETE.
    qint64 affected() const;

private:
    pg_result* res_ = nullptr;
};

class Connection {
public:
    // Connects with `conninfo` (checked by conninfoProblem first). The program adds a connect
    // timeout of 10 seconds and its application name, which the string may override. Throws
    // DatabaseError with libpq's reason.
    explicit Connection(const QString& conninfo);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // One statement with its parameters ($1, $2 …). Throws DatabaseError naming `what`.
    Result exec(const char* sql, const QList<Param>& params = {}) const;

    // Runs `work` between BEGIN and COMMIT; any exception rolls back and is rethrown.
    template <typename F> auto transaction(F&& work) const {
        exec("BEGIN");
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                exec("COMMIT");
            } else {
                auto value = work();
                exec("COMMIT");
                return value;
            }
        } catch (...) {
            rollbackQuietly();
            throw;
        }
    }

    // Asks the server to stop the statement running now (from another thread). Safe to call at
    // any time; does nothing when nothing runs.
    void cancel();

    QString serverVersion() const;
    QString user() const;
    QString database() const;

private:
    void rollbackQuietly() const noexcept;

    pg_conn* conn_ = nullptr;
    pg_cancel* cancel_ = nullptr;
    mutable std::mutex cancelMutex_;
};

// A PostgreSQL array literal of texts ("{\"a\",NULL}"), for unnest($1::text[]) with many rows in
// one parameter. Every element is quoted, '"' and '\' escaped; a nullopt element is NULL.
QString arrayLiteral(const QList<Param>& values);

// A number as our texts show it ("12,50", "-3", "1,5E-7") in the form the server reads ("12.50");
// nothing for a text that is no number (an empty cell).
Param numberParam(const QString& text);
// A number the server sent ("12.50", "-3") in our form with `digits` decimals (-1: general).
QString numberText(const QString& serverText, int digits);

} // namespace torgal::points
