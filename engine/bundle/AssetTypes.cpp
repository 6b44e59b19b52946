/*
 * Keeps the table that links a type name to its C++ type, decoder and destroyer, and runs those
 * functions on stored assets. Registration, lookup, decoding and destruction all go through the
 * one map returned by Registry, which starts with Text and Bytes. Objects travel as void pointers
 * together with their type index, which the typed templates in the header use to get back to the
 * real type.
 */
#include "engine/bundle/AssetTypes.h"

#include <map>
#include <stdexcept>

#include "engine/bundle/RawAssets.h"

namespace Engine
{

namespace
{

struct Entry
{
    // type_index has no default constructor, so void stands in until a registration assigns the
    // real type; operator[] on the map needs a default Entry.
    std::type_index Type = typeid(void);
    std::function<std::shared_ptr<void>(const AssetSource&)> Decode;
    std::function<void(void*)> Destroy;
};

std::map<std::string, Entry, std::less<>>& Registry()
{
    // Built on first use, so a module can register from its own static initialiser without
    // depending on initialisation order. The map has no lock, so registration must not overlap
    // with lookups on other threads.
    static std::map<std::string, Entry, std::less<>> registry = []
    {
        std::map<std::string, Entry, std::less<>> r;
        r["Text"] = {typeid(TextAsset),
                     [](const AssetSource& s) -> std::shared_ptr<void> {
                         return std::make_shared<TextAsset>(std::string(s.Name),
                                                            std::string(s.Bytes.begin(), s.Bytes.end()));
                     },
                     [](void* p) { static_cast<TextAsset*>(p)->Destroy(); }};
        r["Bytes"] = {typeid(BytesAsset),
                      [](const AssetSource& s) -> std::shared_ptr<void>
                      {
                          return std::make_shared<BytesAsset>(
                              std::string(s.Name), std::vector<std::uint8_t>(s.Bytes.begin(), s.Bytes.end()));
                      },
                      [](void* p) { static_cast<BytesAsset*>(p)->Destroy(); }};
        return r;
    }();
    return registry;
}

} // namespace

void AssetTypes::RegisterErased(std::string typeName, std::type_index type,
                                std::function<std::shared_ptr<void>(const AssetSource&)> decode,
                                std::function<void(void*)> destroy)
{
    // A destroyer may be missing, since Destroy checks for it, but Decode calls the decoder
    // without a check.
    if (typeName.empty() || !decode)
        throw std::invalid_argument("an asset type needs a name and a decoder");
    Registry()[std::move(typeName)] = {type, std::move(decode), std::move(destroy)};
}

bool AssetTypes::IsRegistered(std::string_view typeName)
{
    return Registry().find(typeName) != Registry().end();
}

std::optional<std::string> AssetTypes::NameOfType(std::type_index type)
{
    // The map is sorted by name, so if one C++ type is registered as both "Notes" and "Text", the
    // answer is "Notes".
    for (const auto& [name, entry] : Registry())
        if (entry.Type == type)
            return name;
    return std::nullopt;
}

LoadedAsset AssetTypes::Decode(const AssetSource& source)
{
    const auto it = Registry().find(source.Type);
    const std::string where = "asset '" + std::string(source.Name) + "' in " + std::string(source.Origin);
    if (it == Registry().end())
        throw std::runtime_error(where + " has type '" + std::string(source.Type) +
                                 "', which no module has registered");
    std::shared_ptr<void> object;
    try
    {
        object = it->second.Decode(source);
    }
    catch (const std::exception& e)
    {
        // Decoder errors are rethrown with the asset, its origin and the type name in front, so
        // callers have one exception type to handle.
        throw std::runtime_error(where + " could not be read as " + it->first + ": " + e.what());
    }
    if (!object)
        throw std::runtime_error(where + " could not be read as " + it->first);
    return {std::move(object), it->second.Type, it->first};
}

void AssetTypes::Destroy(const LoadedAsset& asset)
{
    // Runs the destroyer on the object but releases no reference, so other holders still have a
    // valid pointer to an object that has been destroyed in the engine's sense.
    const auto it = Registry().find(asset.TypeName);
    if (it != Registry().end() && it->second.Destroy && asset.Object)
        it->second.Destroy(asset.Object.get());
}

} // namespace Engine
