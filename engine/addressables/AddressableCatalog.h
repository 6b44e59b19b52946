#pragma once
// The addressable catalogue: which asset lives under which address.
//
// <folder>/catalog.json:
//   {"assets": [{"address": "Sound/SE/click", "file": "Sound/SE/click.wav", "type": "AudioClip"}, ...]}
// `file` is relative to the catalogue's folder; `type` is a registered asset type name.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Engine
{

class AddressableCatalog
{
public:
    struct Entry
    {
        std::string Address;
        std::string File; // as written in the catalogue
        std::string Type;
    };

    // Reads and checks the catalogue; an error text (naming the file and the
    // entry) when it is unreadable, malformed or lists an address twice.
    static std::optional<AddressableCatalog> Load(const std::filesystem::path& catalogFile,
                                                  std::string& error);
    static std::optional<AddressableCatalog> Parse(std::string_view json, std::filesystem::path folder,
                                                   std::string origin, std::string& error);

    const std::filesystem::path& Folder() const { return folder; }
    const Entry* Find(std::string_view address) const;
    const std::map<std::string, Entry, std::less<>>& Entries() const { return entries; }
    // The file of an entry inside the folder, or nothing (with `error`) when the
    // name would lead outside it.
    std::optional<std::filesystem::path> ResolveFile(const Entry& entry, std::string& error) const;

private:
    std::filesystem::path folder;
    std::map<std::string, Entry, std::less<>> entries;
};

} // namespace Engine
