#pragma once
// A thin RAII layer over the SQLite C API: one connection, prepared
// statements with bound parameters, errors thrown with the file and the
// failing statement. Only parameterised SQL passes through here.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine::Storage
{

class SqliteError : public std::runtime_error
{
public:
    // `code` is SQLite's primary result code (SQLITE_CORRUPT, SQLITE_NOTADB,
    // …); 1 is SQLITE_ERROR, a failure of no particular kind.
    explicit SqliteError(const std::string& message, int code = 1)
        : std::runtime_error(message)
        , code(code)
    {
    }
    int Code() const { return code; }
    // The file is there but is not a readable database (damaged, truncated,
    // another kind of file), as opposed to a file that cannot be reached.
    bool IsDamagedFile() const;

private:
    int code;
};

class SqliteStatement
{
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, std::string_view sql, const std::filesystem::path& file);
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    // Parameters are numbered from 1, as in SQLite.
    void Bind(int index, std::string_view text);
    void Bind(int index, std::int64_t value);
    void Bind(int index, double value);

    // Steps once: true while a row is available, false when done.
    bool Step();
    // Runs to completion, then resets for the next use.
    void Run();
    void Reset();

    int ColumnType(int column) const;
    std::int64_t ColumnInt(int column) const;
    double ColumnDouble(int column) const;
    std::string ColumnText(int column) const;
    // The text without a copy, valid until the next Step, Reset or column read.
    std::string_view ColumnView(int column) const;

private:
    [[noreturn]] void Fail(int rc, std::string_view what) const;

    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::filesystem::path file;
};

class SqliteDatabase
{
public:
    enum class Access
    {
        ReadWrite, // created owner-only (0600) when absent; its side files follow that mode
        ReadOnly,  // never writes; a file in a read-only folder is read as it is
    };
    // Opens the database file.
    explicit SqliteDatabase(const std::filesystem::path& file, Access access = Access::ReadWrite);
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    ~SqliteDatabase();

    // Runs fixed SQL without parameters (schema, pragmas, transaction control).
    void Execute(std::string_view sql);
    SqliteStatement Prepare(std::string_view sql);
    const std::filesystem::path& File() const { return file; }

private:
    sqlite3* db = nullptr;
    std::filesystem::path file;
};

} // namespace Engine::Storage
