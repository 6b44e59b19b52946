#pragma once
// A serialised reference to a built-in resource by name, loaded on first use:
//
//   Engine::AssetReference<PlayerBallSettings> settings;
//   void Visit(Engine::FieldVisitor& v) override { Engine::AssetField(v, "settings", settings); }
//   ... settings.Get()->mass
//
// In JSON it is the resource name (a string; empty for none). Prefab loading
// checks that a named resource loads, so a misspelt name is a load error.
#include "engine/assets/Resources.h"
#include "engine/core/FieldVisitor.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine
{

template <class T> class AssetReference
{
public:
    AssetReference() = default;
    explicit AssetReference(std::string name)
        : Name(std::move(name))
    {
    }

    std::string Name;

    // Nullptr when empty or when the resource does not load (logged once
    // per name).
    T* Get() const
    {
        if (!tried || loadedName != Name)
        {
            asset = Name.empty() ? nullptr : Resources::Load<T>(Name);
            loadedName = Name;
            tried = true;
        }
        return asset.get();
    }
    explicit operator bool() const { return !Name.empty(); }

private:
    mutable std::shared_ptr<T> asset;
    mutable std::string loadedName;
    mutable bool tried = false;
};

// Implemented by readers that check asset names while reading (prefabs).
class AssetReferenceChecker
{
public:
    virtual ~AssetReferenceChecker() = default;
    // `load` tries the resource and returns the error, empty when it loads.
    virtual void CheckAsset(std::string_view field, const std::string& assetName,
                            std::string (*load)(const std::string&)) = 0;
};

template <class T> void AssetField(FieldVisitor& visitor, std::string_view name, AssetReference<T>& reference)
{
    visitor.Field(name, reference.Name);
    if (auto* checker = dynamic_cast<AssetReferenceChecker*>(&visitor))
    {
        checker->CheckAsset(name, reference.Name,
                            [](const std::string& assetName)
                            {
                                std::string error;
                                Resources::Load<T>(assetName, error);
                                return error;
                            });
    }
}

} // namespace Engine
