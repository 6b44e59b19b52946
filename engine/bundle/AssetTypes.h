#pragma once
// How stored bytes become an asset of a type.
//
// Bundles and the addressable catalogue store assets as bytes with a type name
// ("Text", "Bytes", "Texture2D", "AudioClip", "Prefab", config record names, ...).
// The module that owns a type registers a decoder for it once; loaders then ask
// for a C++ type and get the object the decoder made. A decoder reports bad
// data by throwing std::exception with a message; loaders turn that into an
// error value naming the asset.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>

namespace Engine
{

// One stored asset handed to a decoder.
struct AssetSource
{
    std::string_view Name; // asset name in its bundle, or the address
    std::string_view Type; // registered type name
    std::span<const std::uint8_t> Bytes;
    std::string_view Origin; // the bundle or file it came from, for messages

    // The last "/" part of the name ("Sound/SE/click" -> "click"): the name
    // a decoded object takes.
    std::string_view ShortName() const
    {
        const auto slash = Name.rfind('/');
        return slash == std::string_view::npos ? Name : Name.substr(slash + 1);
    }
};

// A decoded asset of a registered type.
struct LoadedAsset
{
    std::shared_ptr<void> Object;
    std::type_index Type = typeid(void);
    std::string TypeName;
};

class AssetTypes
{
public:
    template <class T> using Decoder = std::function<std::shared_ptr<T>(const AssetSource&)>;
    // Run when the owner of loaded objects destroys them (a bundle unloaded with its objects).
    template <class T> using Destroyer = std::function<void(T&)>;

    // Registers (or replaces) the decoder of `typeName`; T is the C++ type it makes.
    template <class T>
    static void Register(std::string typeName, Decoder<T> decode, Destroyer<T> destroy = {})
    {
        RegisterErased(
            std::move(typeName), typeid(T),
            [decode = std::move(decode)](const AssetSource& source) -> std::shared_ptr<void>
            { return decode(source); },
            destroy ? std::function<void(void*)>([destroy](void* p) { destroy(*static_cast<T*>(p)); })
                    : std::function<void(void*)>());
    }

    static bool IsRegistered(std::string_view typeName);
    // The type name registered for T, if any.
    template <class T> static std::optional<std::string> NameOf() { return NameOfType(typeid(T)); }
    static std::optional<std::string> NameOfType(std::type_index type);

    // Decodes with the registered decoder; throws std::runtime_error naming the
    // asset, its origin and what failed (unknown type, decoder error).
    static LoadedAsset Decode(const AssetSource& source);
    static void Destroy(const LoadedAsset& asset);

    template <class T> static std::shared_ptr<T> As(const LoadedAsset& asset)
    {
        if (asset.Type != std::type_index(typeid(T)))
            return nullptr;
        return std::static_pointer_cast<T>(asset.Object);
    }

private:
    static void RegisterErased(std::string typeName, std::type_index type,
                               std::function<std::shared_ptr<void>(const AssetSource&)> decode,
                               std::function<void(void*)> destroy);
};

} // namespace Engine
