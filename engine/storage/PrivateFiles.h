#pragma once
// The user's data on the desktop: owner-only folders and files, written
// without following links. The data folder holds the save records and the
// key-value store, so no other local user may read them, and no link planted
// in a cache folder may redirect a write (or a removal) elsewhere.
//
// A platform whose data does not live in a file system (the browser) has
// its own storage and does not use these.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace Engine::Storage
{

inline constexpr unsigned PrivateFolderMode = 0700;
inline constexpr unsigned PrivateFileMode = 0600;

// Creates `folder` (and missing parents) owner-only, then tightens `folder`
// and everything below it to owner-only (folders 0700, files 0600) without
// following links. Empty on success, else what failed.
std::string MakePrivateFolder(const std::filesystem::path& folder);

// Empty when `path` and every folder between `base` and it is not a symbolic
// link; otherwise a text naming the link. `base` itself may be one (a user's
// data folder kept on another disk). Missing parts are fine: they will be
// created as real folders.
std::string CheckNoLinks(const std::filesystem::path& base, const std::filesystem::path& path);

// Creates every missing folder from `base` down to `folder`, owner-only,
// refusing any part that is a link. Empty on success, else why not.
std::string CreateRealFolders(const std::filesystem::path& base, const std::filesystem::path& folder);

// Writes `bytes` to `file` (created 0600, replaced when it is a regular file),
// refusing to open a link in its place (O_NOFOLLOW). With `durable` the data
// is on disk when it returns. Empty on success, else what failed.
std::string WriteFileNoFollow(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                              bool durable = false);

} // namespace Engine::Storage
