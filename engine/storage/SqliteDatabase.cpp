/*
 * Wraps SQLite connections and prepared statements in owning objects and turns failing calls into
 * SqliteError. A SqliteDatabase opens the connection and sets its timeouts and commit hook.
 * Prepare hands out statements that borrow the raw connection pointer and carry the file path for
 * error texts. A statement is bound, stepped, read column by column and then reset before new
 * values are bound. Thrown codes are masked to SQLite's primary code, which IsDamagedFile relies
 * on.
 */
#include "engine/storage/SqliteDatabase.h"

#include "engine/storage/DataFolderSync.h"

#include <sqlite3.h>

#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "engine/storage/PrivateFiles.h"

namespace Engine::Storage
{
namespace
{
std::string Describe(const std::filesystem::path& file, std::string_view what, sqlite3* db, int rc)
{
    std::string message = file.string() + ": " + std::string(what) + ": ";
    // SQLite can fail without yielding a connection, so the text then comes from the result code
    // alone.
    message += db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return message;
}
// A path as the path part of a file: URI.
std::string Escape(const std::string& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes are read as unsigned so that non-ASCII ones index the table correctly. For example '?'
    // (0x3F) becomes "%3F", while '/' and a space pass through unchanged.
    for (const unsigned char c : path)
    {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f)
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
        else
            out += static_cast<char>(c);
    }
    return out;
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* db_, std::string_view sql, const std::filesystem::path& file_)
    : db(db_)
    , file(file_)
{
    // The length is passed explicitly because a view need not end in a null byte. On failure
    // SQLite leaves stmt null, so throwing from this constructor leaks nothing.
    int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                &stmt, nullptr);
    if (rc != SQLITE_OK)
        Fail(rc, "preparing \"" + std::string(sql) + "\"");
}

// The source is left with null pointers, so its destructor finalizes nothing.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db(std::exchange(other.db, nullptr))
    , stmt(std::exchange(other.stmt, nullptr))
    , file(std::move(other.file))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other)
    {
        // The statement held so far is released before its pointer is overwritten; finalizing null
        // does nothing.
        sqlite3_finalize(stmt);
        db = std::exchange(other.db, nullptr);
        stmt = std::exchange(other.stmt, nullptr);
        file = std::move(other.file);
    }
    return *this;
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(stmt);
}

void SqliteStatement::Bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before Step.
    // A view whose data pointer is null binds SQL NULL, not empty text.
    int rc = sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        Fail(rc, "binding a text parameter");
}

void SqliteStatement::Bind(int index, std::int64_t value)
{
    int rc = sqlite3_bind_int64(stmt, index, value);
    if (rc != SQLITE_OK)
        Fail(rc, "binding an integer parameter");
}

void SqliteStatement::Bind(int index, double value)
{
    int rc = sqlite3_bind_double(stmt, index, value);
    if (rc != SQLITE_OK)
        Fail(rc, "binding a real parameter");
}

bool SqliteStatement::Step()
{
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail(rc, std::string("running \"") + sqlite3_sql(stmt) + "\"");
}

// Discards rows and clears the bindings at the end, so parameters must be bound again before the
// next Run or they are NULL.
void SqliteStatement::Run()
{
    while (Step())
    {
    }
    Reset();
}

void SqliteStatement::Reset()
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

int SqliteStatement::ColumnType(int column) const
{
    return sqlite3_column_type(stmt, column);
}
std::int64_t SqliteStatement::ColumnInt(int column) const
{
    return sqlite3_column_int64(stmt, column);
}
double SqliteStatement::ColumnDouble(int column) const
{
    return sqlite3_column_double(stmt, column);
}

std::string SqliteStatement::ColumnText(int column) const
{
    // The text is fetched before its size, since that call may convert the value and change its
    // byte count. SQL NULL gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int size = sqlite3_column_bytes(stmt, column);
    return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

std::string_view SqliteStatement::ColumnView(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int size = sqlite3_column_bytes(stmt, column);
    return text != nullptr ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

bool SqliteError::IsDamagedFile() const
{
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

void SqliteStatement::Fail(int rc, std::string_view what) const
{
    // The message is taken before the reset, while the connection still describes this error. The
    // reset makes the statement usable again but keeps its bindings.
    std::string message = Describe(file, what, db, rc);
    if (stmt != nullptr)
        sqlite3_reset(stmt);
    // The low byte is the primary code: 267, an extended corruption code, becomes 11,
    // SQLITE_CORRUPT.
    throw SqliteError(message, rc & 0xff);
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file_, Access access)
    : file(file_)
{
    int rc = SQLITE_OK;
    if (access == Access::ReadWrite)
    {
        // SQLite gives its journal and WAL files the database file's mode, so
        // creating that file owner-only keeps all of them private.
        if (const int fd =
                ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, PrivateFileMode);
            fd >= 0)
            ::close(fd);
        rc = sqlite3_open_v2(file.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    else
    {
        // Opening reads nothing from the file yet, so the query below is what reveals whether it
        // can be read.
        rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        // In a folder that cannot be written the WAL index cannot be made, so
        // the first read fails; nobody can change the file there, and it is
        // read as unchanging instead.
        if (rc == SQLITE_OK)
            sqlite3_busy_timeout(db, 2000);
        if (rc == SQLITE_OK &&
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        {
            sqlite3_close_v2(db);
            db = nullptr;
            // Escaping keeps a '?' or '#' in the path from being taken as the start of the URI's
            // query or fragment.
            const std::string uri = "file:" + Escape(file.string()) + "?immutable=1";
            rc = sqlite3_open_v2(uri.c_str(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
        }
    }
    if (rc != SQLITE_OK)
    {
        // A failed open can still return a connection. Its message is copied first, then it is
        // closed here, because the destructor does not run when a constructor throws.
        std::string message = Describe(file, "cannot open the database", db, rc);
        sqlite3_close_v2(db);
        db = nullptr;
        throw SqliteError(message, rc & 0xff);
    }
    sqlite3_extended_result_codes(db, 1);
    // Another process (a tool reading the store) may hold a lock for a moment.
    sqlite3_busy_timeout(db, 2000);
    // Every commit (the save records, analytics) reaches the platform's data folder.
    sqlite3_commit_hook(
        db,
        [](void*)
        {
            // The hook's zero result lets the commit proceed; a nonzero one would turn it into a
            // rollback.
            DataFolderChanged();
            return 0;
        },
        nullptr);
}

SqliteDatabase::~SqliteDatabase()
{
    // With statements still unfinalized, SQLite postpones the actual close until the last of them
    // is gone.
    sqlite3_close_v2(db);
}

void SqliteDatabase::Execute(std::string_view sql)
{
    // sqlite3_exec needs a null-terminated string. It may hold several statements, and the first
    // failure stops the rest.
    std::string text(sql);
    char* error = nullptr;
    int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
    {
        std::string message =
            file.string() + ": running \"" + text + "\": " + (error != nullptr ? error : "");
        sqlite3_free(error);
        throw SqliteError(message, rc & 0xff);
    }
}

SqliteStatement SqliteDatabase::Prepare(std::string_view sql)
{
    return SqliteStatement(db, sql, file);
}

} // namespace Engine::Storage
