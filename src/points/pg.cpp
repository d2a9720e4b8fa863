/*
 * Wraps libpq for the publishing code: it checks a connection string without echoing it, opens a
 * connection, runs parameterised statements and converts numbers between the program's
 * decimal-comma texts and the server's dot form. Connection checks the string with conninfoProblem
 * before connecting and keeps a cancel handle made right after the connection succeeds. Each
 * statement's PGresult is handed to a Result, which clears it when it goes out of scope.
 * Parameters become UTF-8 byte arrays that must outlive the PQexecParams call. A failed status
 * becomes a DatabaseError that carries libpq's trimmed message.
 */
#include "points/pg.h"

#include "data/formats.h"

#include <libpq-fe.h>

#include <vector>

namespace torgal::points {

namespace {

// Trims the whitespace around a libpq message so it can sit inside a longer Russian sentence.
QString libpqText(const char* message) { return QString::fromUtf8(message).trimmed(); }

// Keywords that say where the connection goes, in the order they are shown.
constexpr const char* kTargetKeys[] = {"service", "host", "hostaddr", "port", "dbname"};

// Owns the array that PQconninfoParse returns and frees it on every way out, including the early
// returns in conninfoProblem and targetText.
struct Options {
    PQconninfoOption* list = nullptr;
    ~Options() {
        if (list)
            PQconninfoFree(list);
    }
};

} // namespace

QString storedPasswordText() {
    return QStringLiteral("В строке подключения к базе данных записан пароль. Пароль не хранится в Torg.ini: "
                          "уберите его из строки и запишите в файл ~/.pgpass (или в файл, названный в "
                          "переменной PGPASSFILE, или в файл служб pg_service.conf).");
}

// The string is parsed by libpq itself, so the key=value and URI forms are judged by the same
// rules the connection uses. A password given either way shows up in the parsed list under the
// keyword password.
std::optional<QString> conninfoProblem(const QString& conninfo) {
    if (conninfo.trimmed().isEmpty())
        return QStringLiteral("Не задана строка подключения к базе данных.");
    Options options;
    char* error = nullptr;
    options.list = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options.list) {
        // libpq's reason may quote the string (and a password in it): only its kind is shown.
        if (error)
            PQfreemem(error);
        return QStringLiteral("Строка подключения к базе данных записана неверно: нужны пары ключ=значение "
                              "(host=… dbname=… user=…) или адрес postgresql://…");
    }
    // The parsed array ends with an entry whose keyword is null. A password keyword with an empty
    // value is not counted as stored.
    for (PQconninfoOption* o = options.list; o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val)
            return storedPasswordText();
    return std::nullopt;
}

QString targetText(const QString& conninfo) {
    Options options;
    char* error = nullptr;
    options.list = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    // The parse error text is freed at once because it is never shown here.
    if (error)
        PQfreemem(error);
    if (!options.list)
        return QStringLiteral("(строка подключения с ошибкой)");
    QStringList parts;
    // Keys are listed in kTargetKeys order, not in the order of the string, and user and password
    // are never among them. For example, "dbname=shop host=db1 user=u" gives "host=db1
    // dbname=shop".
    for (const char* key : kTargetKeys)
        for (PQconninfoOption* o = options.list; o->keyword; ++o)
            if (qstrcmp(o->keyword, key) == 0 && o->val && *o->val)
                parts << QString::fromLatin1(key) + QLatin1Char('=') + QString::fromUtf8(o->val);
    return parts.isEmpty() ? QStringLiteral("(по умолчанию libpq)") : parts.join(QLatin1Char(' '));
}

// ---- Result

Result::Result(pg_result* res) : res_(res) {}
Result::~Result() {
    if (res_)
        PQclear(res_);
}
Result::Result(Result&& other) noexcept : res_(other.res_) { other.res_ = nullptr; }
// A move leaves the source empty, so only one Result ever clears a given PGresult. Assignment
// frees its own old result before taking the other's.
Result& Result::operator=(Result&& other) noexcept {
    if (this != &other) {
        if (res_)
            PQclear(res_);
        res_ = other.res_;
        other.res_ = nullptr;
    }
    return *this;
}
// A default-constructed or moved-from Result reports 0 rows and columns and every cell as null, so
// its accessors can be called without a check.
int Result::rows() const { return res_ ? PQntuples(res_) : 0; }
int Result::columns() const { return res_ ? PQnfields(res_) : 0; }
bool Result::isNull(int row, int column) const { return !res_ || PQgetisnull(res_, row, column); }
QString Result::text(int row, int column) const {
    if (isNull(row, column))
        return {};
    return QString::fromUtf8(PQgetvalue(res_, row, column), PQgetlength(res_, row, column));
}
// PQcmdTuples gives an empty text for commands that report no count, and that becomes 0.
qint64 Result::affected() const {
    const char* n = res_ ? PQcmdTuples(res_) : "";
    return *n ? QByteArray(n).toLongLong() : 0;
}

// ---- Connection

Connection::Connection(const QString& conninfo) {
    if (const auto problem = conninfoProblem(conninfo))
        throw DatabaseError(*problem);
    // info must stay alive until PQconnectdbParams returns, because values points into it.
    const QByteArray info = conninfo.toUtf8();
    // Keywords are taken in order and a later one wins: the timeout and the name come before the
    // seller's string, so it may set its own; the encoding comes after, as the program needs it.
    const char* keywords[] = {"connect_timeout", "application_name", "dbname", "client_encoding", nullptr};
    const char* values[] = {"10", "torgal", info.constData(), "UTF8", nullptr};
    // With expand_dbname set to 1, libpq reads the dbname value as a whole connection string or
    // URI and spreads its keys in place. That is how the seller's string lands between the two
    // defaults and client_encoding.
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (!conn_)
        throw DatabaseError(QStringLiteral("Не удалось подключиться к базе данных: не хватает памяти."));
    // A connection object comes back even when connecting fails, so it is finished here before the
    // throw. The message names only targetText, never the string itself.
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString why = libpqText(PQerrorMessage(conn_));
        PQfinish(conn_);
        conn_ = nullptr;
        throw DatabaseError(
            QStringLiteral("Не удалось подключиться к базе данных (%1): %2").arg(targetText(conninfo), why));
    }
    // The cancel handle is made once, here, so a cancel() from another thread needs only the mutex
    // and never touches conn_.
    cancel_ = PQgetCancel(conn_);
}

Connection::~Connection() {
    {
        // The handle is freed under the mutex so that a cancel() running on another thread cannot
        // use it while it is being released.
        std::lock_guard lock(cancelMutex_);
        if (cancel_)
            PQfreeCancel(cancel_);
        cancel_ = nullptr;
    }
    if (conn_)
        PQfinish(conn_);
}

void Connection::cancel() {
    std::lock_guard lock(cancelMutex_);
    if (!cancel_)
        return;
    // PQcancel writes any error into this buffer, which is not reported. A cancel that fails
    // simply lets the statement run on.
    char buf[256];
    PQcancel(cancel_, buf, sizeof buf);
}

Result Connection::exec(const char* sql, const QList<Param>& params) const {
    // Both vectors are reserved for the full parameter count. values points into bytes, which must
    // stay alive until PQexecParams returns.
    std::vector<QByteArray> bytes;
    std::vector<const char*> values;
    bytes.reserve(std::size_t(params.size()));
    values.reserve(std::size_t(params.size()));
    for (const Param& p : params) {
        if (p) {
            bytes.push_back(p->toUtf8());
            values.push_back(bytes.back().constData());
        } else {
            // A nullopt parameter is sent as a null pointer, which libpq passes as SQL NULL.
            values.push_back(nullptr);
        }
    }
    // No types or formats are given, so every parameter goes as text and the server takes its type
    // from the casts in the SQL. The final 0 asks for the results as text.
    PGresult* raw = PQexecParams(conn_, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    // The result is wrapped before its status is checked, so it is cleared even when the throw
    // below leaves the function.
    Result result(raw);
    // A null result counts as a fatal error, and its reason is then taken from the connection
    // instead of the result.
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString why = libpqText(raw ? PQresultErrorMessage(raw) : PQerrorMessage(conn_));
        throw DatabaseError(QStringLiteral("Ошибка базы данных: %1").arg(why));
    }
    return result;
}

void Connection::rollbackQuietly() const noexcept {
    // The outcome is dropped: this runs inside a catch that is about to rethrow the original
    // exception.
    PGresult* r = PQexec(conn_, "ROLLBACK");
    if (r)
        PQclear(r);
}

QString Connection::serverVersion() const {
    // PQserverVersion gives the version as one integer; for example, 160002 becomes "16.2".
    const int v = PQserverVersion(conn_);
    return QStringLiteral("%1.%2").arg(v / 10000).arg(v % 10000);
}
QString Connection::user() const { return QString::fromUtf8(PQuser(conn_)); }
QString Connection::database() const { return QString::fromUtf8(PQdb(conn_)); }

// ---- texts

QString arrayLiteral(const QList<Param>& values) {
    QString out;
    // Reserves about eight characters per element, plus the two braces.
    out.reserve(values.size() * 8 + 2);
    out += QLatin1Char('{');
    bool first = true;
    for (const Param& v : values) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        if (!v) {
            // NULL is written without quotes so the server reads a null element; a text "NULL"
            // gets quoted below and stays a text.
            out += QStringLiteral("NULL");
            continue;
        }
        out += QLatin1Char('"');
        // Inside the quotes only '"' and '\' need a backslash. For example, a"b becomes "a\"b".
        for (QChar c : *v) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    }
    out += QLatin1Char('}');
    return out;
}

Param numberParam(const QString& text) {
    long double value = 0;
    // The text goes through fmt's parser, so anything the program accepts as a number comes out
    // normalised. An empty or non-numeric text becomes SQL NULL.
    if (text.trimmed().isEmpty() || !fmt::tryToNumber(text, value))
        return std::nullopt;
    QString s = fmt::general(value);
    // The program's decimal comma becomes the dot the server reads.
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}

QString numberText(const QString& serverText, int digits) {
    if (serverText.isEmpty())
        return {};
    QString s = serverText;
    // The server's dot is swapped for the program's comma before parsing. A text that still does
    // not parse is returned unchanged rather than lost.
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    long double value = 0;
    if (!fmt::tryToNumber(s, value))
        return serverText;
    return digits < 0 ? fmt::general(value) : fmt::fixed(value, digits);
}

} // namespace torgal::points
