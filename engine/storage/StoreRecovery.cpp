#include "engine/storage/StoreRecovery.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

namespace Engine
{
namespace
{

namespace fs = std::filesystem;

// SQLite's files beside a database: its write-ahead log, the log's index and
// the rollback journal. A log left behind would be replayed into a fresh
// store of the same name, so they move with the database.
constexpr std::array<const char*, 3> SideFileSuffixes = {"-wal", "-shm", "-journal"};
// The store and its side files, the store last.
constexpr std::array<const char*, 4> StoreFileSuffixes = {"-wal", "-shm", "-journal", ""};
// Stores above this size are moved as they are after the open attempt
// instead of from a copy taken before it (a preference store is a few KB).
constexpr std::uintmax_t SnapshotLimit = 64u << 20;

fs::path WithSuffix(const fs::path& file, const std::string& suffix)
{
    return fs::path(file.string() + suffix);
}

bool Taken(const fs::path& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// The first "<file>.damaged", "<file>.damaged.2", … free for the file and
// each of its side files.
fs::path FreeKeptName(const fs::path& file)
{
    for (int n = 1;; ++n)
    {
        const fs::path candidate = WithSuffix(file, n == 1 ? ".damaged" : ".damaged." + std::to_string(n));
        bool free = !Taken(candidate);
        for (const char* suffix : SideFileSuffixes)
            free = free && !Taken(WithSuffix(candidate, suffix));
        if (free)
            return candidate;
    }
}

// The bytes of one file as they were before SQLite touched them: a failed
// open may still delete a log it cannot use or write a header field.
struct Snapshot
{
    fs::path Path;
    std::string Bytes;
};

std::optional<Snapshot> Take(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > SnapshotLimit || ec)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return Snapshot{path, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

[[noreturn]] void CannotKeep(const fs::path& from, const fs::path& to, const std::string& why)
{
    throw PreferenceStoreError(from.string() + ": the damaged store cannot be moved aside to " + to.string() +
                               ": " + why);
}

void Move(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        CannotKeep(from, to, ec.message());
}

// Writes the bytes taken before the open attempt to `to`, then removes `from`.
void Restore(const Snapshot& snapshot, const fs::path& to)
{
    {
        std::ofstream out(to, std::ios::binary | std::ios::trunc);
        out.write(snapshot.Bytes.data(), static_cast<std::streamsize>(snapshot.Bytes.size()));
        out.close();
        if (!out)
            CannotKeep(snapshot.Path, to, "writing the copy failed");
    }
    std::error_code ec;
    fs::remove(snapshot.Path, ec);
    if (ec)
        CannotKeep(snapshot.Path, to, ec.message());
}

} // namespace

OpenedPreferenceStore OpenPreferenceStore(const fs::path& file)
{
    std::vector<Snapshot> before;
    for (const char* suffix : StoreFileSuffixes)
        if (auto snapshot = Take(WithSuffix(file, suffix)))
            before.push_back(std::move(*snapshot));

    OpenedPreferenceStore opened;
    try
    {
        opened.Store = std::make_unique<PreferenceStore>(file);
        return opened;
    }
    catch (const PreferenceStoreError& e)
    {
        if (!e.IsDamagedFile())
            throw;
        opened.Cause = e.what();
    }

    // The files as they were before the attempt; a folder or an oversized
    // file is renamed as it is. A failure part way throws before a fresh
    // store is opened, so no side file is ever paired with the wrong database.
    opened.KeptAs = FreeKeptName(file);
    for (const char* suffix : StoreFileSuffixes)
    {
        const fs::path path = WithSuffix(file, suffix);
        const fs::path kept = WithSuffix(opened.KeptAs, suffix);
        auto snapshot =
            std::find_if(before.begin(), before.end(), [&](const Snapshot& s) { return s.Path == path; });
        if (snapshot != before.end())
            Restore(*snapshot, kept);
        else if (Taken(path))
            Move(path, kept);
    }
    try
    {
        opened.Store = std::make_unique<PreferenceStore>(file);
    }
    catch (const PreferenceStoreError& e)
    {
        throw PreferenceStoreError(std::string(e.what()) + " (a damaged store was kept as " +
                                   opened.KeptAs.string() + ": " + opened.Cause + ")");
    }
    return opened;
}

} // namespace Engine
