/*
 * Assembles the archive in memory with libzip: entries are added to a zip backed by a buffer
 * source, closing the zip writes them, and the finished bytes are read back from that source.
 */
#pragma once
// Writes zip archives with arbitrary entries, to build damaged or odd bundles.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <zip.h>

namespace BundleTest
{

inline std::vector<std::uint8_t> RawZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    // zip_close gives up the zip's reference to the source. This extra one keeps the buffer alive
    // for reading and is released by zip_source_free at the end.
    zip_source_keep(target);
    // The sources point into the caller's strings without copying them, and libzip reads them in
    // zip_close, so entries must stay unchanged until then.
    for (const auto& [name, content] : entries)
        zip_file_add(zip, name.c_str(), zip_source_buffer(zip, content.data(), content.size(), 0),
                     ZIP_FL_ENC_UTF_8);
    if (zip_close(zip) != 0)
        throw std::runtime_error("test zip could not be written");
    std::vector<std::uint8_t> bytes;
    zip_source_open(target);
    zip_source_seek(target, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(zip_source_tell(target)));
    zip_source_seek(target, 0, SEEK_SET);
    zip_source_read(target, bytes.data(), bytes.size());
    zip_source_close(target);
    zip_source_free(target);
    return bytes;
}

} // namespace BundleTest
