/*
 * Reads a JSON list of assets into a map from address to file and type. Load fetches the text and
 * Parse checks it; the first bad entry rejects the whole catalogue, so a caller gets either a
 * complete one or an error text. Find then looks up an entry, and ResolveFile turns its file name
 * into a path under the catalogue's folder.
 */
#include "engine/addressables/AddressableCatalog.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/core/EscapedText.h"
#include "engine/json/JsonUtility.h"

namespace Engine
{

std::optional<AddressableCatalog> AddressableCatalog::Load(const std::filesystem::path& catalogFile,
                                                           std::string& error)
{
    std::ifstream in(catalogFile, std::ios::binary);
    if (!in)
    {
        error = "addressable catalogue " + catalogFile.string() + " could not be opened";
        return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The catalogue's own folder becomes the base for its files; for a bare "catalog.json" it is
    // empty and the files resolve against the working directory.
    return Parse(text, catalogFile.parent_path(), catalogFile.string(), error);
}

std::optional<AddressableCatalog> AddressableCatalog::Parse(std::string_view json,
                                                            std::filesystem::path folder, std::string origin,
                                                            std::string& error)
{
    nlohmann::json doc;
    try
    {
        // Inside the try, so that an exception from this check is reported in the same way as a
        // parse error.
        JsonUtility::CheckNesting(json);
        doc = nlohmann::json::parse(json);
    }
    catch (const std::exception& e)
    {
        error = "addressable catalogue " + origin + " is not valid JSON: " + EscapedText(e.what());
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("assets") || !doc["assets"].is_array())
    {
        error = "addressable catalogue " + origin + " needs an \"assets\" list";
        return std::nullopt;
    }
    AddressableCatalog catalog;
    catalog.folder = std::move(folder);
    std::size_t position = 0;
    for (const auto& item : doc["assets"])
    {
        auto text = [&](const char* key) -> std::optional<std::string>
        {
            // The order matters: indexing a constant JSON value is valid only for an object that
            // has the key. Empty texts count as missing.
            if (!item.is_object() || !item.contains(key) || !item[key].is_string() ||
                item[key].get<std::string>().empty())
                return std::nullopt;
            return item[key].get<std::string>();
        };
        const auto address = text("address");
        const auto file = text("file");
        const auto type = text("type");
        if (!address || !file || !type)
        {
            // Entries are counted from 0, so the first one is reported as "entry 0"; its address
            // is added when that much could be read.
            error = "addressable catalogue " + origin + ": entry " + std::to_string(position) +
                    (address ? " ('" + *address + "')" : std::string()) +
                    " needs \"address\", \"file\" and \"type\" texts";
            return std::nullopt;
        }
        // emplace leaves an existing entry alone and returns false, which is how a repeated
        // address shows.
        if (!catalog.entries.emplace(*address, Entry{*address, *file, *type}).second)
        {
            error = "addressable catalogue " + origin + " lists address '" + *address + "' twice";
            return std::nullopt;
        }
        ++position;
    }
    return catalog;
}

const AddressableCatalog::Entry* AddressableCatalog::Find(std::string_view address) const
{
    // The map's transparent comparison takes the view without building a string. The returned
    // pointer leads into this catalogue and must not outlive it.
    const auto it = entries.find(address);
    return it == entries.end() ? nullptr : &it->second;
}

std::optional<std::filesystem::path> AddressableCatalog::ResolveFile(const Entry& entry,
                                                                     std::string& error) const
{
    // Works on the text of the path alone and does not check that the file exists. "a/../b.wav"
    // becomes "b.wav" and passes; "a/../../b.wav" becomes "../b.wav" and is refused.
    const std::filesystem::path relative = std::filesystem::path(entry.File).lexically_normal();
    // An absolute path must be refused here, because joining it to the folder below would discard
    // the folder.
    bool escapes = relative.is_absolute() || relative.empty();
    for (const auto& part : relative)
        escapes |= part == "..";
    if (escapes)
    {
        error =
            "address '" + entry.Address + "': file '" + entry.File + "' lies outside the addressables folder";
        return std::nullopt;
    }
    return folder / relative;
}

} // namespace Engine
