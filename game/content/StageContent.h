#pragma once
// Game content under content/Stages/: stage templates, the stage list,
// colour sets, ball looks and tuning records, loaded by name:
//
//   StageContent::Load<BallDataList>("BallDataList")   content/Stages/BallDataList.json
//   StageContent::Load<Engine::Prefab>("Stage001")     content/Stages/Stage001.prefab.json
//
// Loads are cached for the run. A record may check itself after reading with
// `std::string Validate() const` (empty when fine); a complaint fails the load
// with a message naming the file. Names are relative paths without '..'.
//
// In a prefab a field holding such a name is a ContentReference<T>, declared
// with ContentField: prefab loading then fails on a name that does not load.
#include <concepts>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/assets/AssetLoadError.h"
#include "engine/assets/AssetReference.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/json/JsonUtility.h"

namespace Quorl::Game
{

template <class T>
concept SelfValidating = requires(const T& t)
{
    {
        t.Validate()
        } -> std::convertible_to<std::string>;
};

struct StageContent
{
    // <content directory>/Stages.
    static std::filesystem::path Directory();
    static std::filesystem::path RecordFile(std::string_view name);
    static std::filesystem::path PrefabFile(std::string_view name);

    // Nullptr with the error logged (or returned in `error`).
    template <class T> static std::shared_ptr<T> Load(std::string_view name)
    {
        std::string error;
        auto asset = Load<T>(name, error);
        if (!asset)
            LogError(error);
        return asset;
    }
    template <class T> static std::shared_ptr<T> Load(std::string_view name, std::string& error);

    // Forgets every cached item (tests, content reload).
    static void ClearCache();

private:
    static std::shared_ptr<void> Cached(std::type_index type, std::string_view name);
    static void Store(std::type_index type, std::string_view name, std::shared_ptr<void> asset);
    static void LogError(const std::string& error);
};

template <class T> std::shared_ptr<T> StageContent::Load(std::string_view name, std::string& error)
{
    try
    {
        const std::type_index type(typeid(T));
        if (auto cached = Cached(type, name))
            return std::static_pointer_cast<T>(cached);
        std::shared_ptr<T> asset;
        if constexpr (std::is_same_v<T, Engine::Prefab>)
        {
            asset = Engine::Prefab::FromFile(PrefabFile(name));
        }
        else
        {
            const auto file = RecordFile(name);
            asset = std::make_shared<T>();
            try
            {
                Engine::JsonUtility::FromJsonOverwrite(Engine::Resources::ReadFile(file), *asset);
            }
            catch (const Engine::JsonError& e)
            {
                throw Engine::AssetLoadError(file.string() + ": " + e.what());
            }
            if constexpr (SelfValidating<T>)
            {
                if (std::string complaint = asset->Validate(); !complaint.empty())
                    throw Engine::AssetLoadError(file.string() + ": " + complaint);
            }
        }
        Store(type, name, asset);
        return asset;
    }
    catch (const Engine::AssetLoadError& e)
    {
        error = e.what();
        return nullptr;
    }
}

// A serialised name of game content, loaded on first use.
template <class T> class ContentReference
{
public:
    ContentReference() = default;
    explicit ContentReference(std::string name)
        : Name(std::move(name))
    {
    }

    std::string Name;

    // Nullptr when empty or when it does not load (logged).
    T* Get() const
    {
        if (!tried || loadedName != Name)
        {
            asset = Name.empty() ? nullptr : StageContent::Load<T>(Name);
            loadedName = Name;
            tried = true;
        }
        return asset.get();
    }
    // Like Get, with the error in `error` instead of the log.
    T* Get(std::string& error) const
    {
        if (Name.empty())
        {
            error = "no content named";
            return nullptr;
        }
        asset = StageContent::Load<T>(Name, error);
        loadedName = Name;
        tried = true;
        return asset.get();
    }
    explicit operator bool() const { return !Name.empty(); }

    // Uses an already loaded item (tests, tools).
    void Set(std::shared_ptr<T> value, std::string name = {})
    {
        asset = std::move(value);
        Name = name.empty() ? std::string("(set)") : std::move(name);
        loadedName = Name;
        tried = true;
    }

private:
    mutable std::shared_ptr<T> asset;
    mutable std::string loadedName;
    mutable bool tried = false;
};

template <class T>
void ContentField(Engine::FieldVisitor& visitor, std::string_view name, ContentReference<T>& reference)
{
    visitor.Field(name, reference.Name);
    if (auto* checker = dynamic_cast<Engine::AssetReferenceChecker*>(&visitor))
    {
        checker->CheckAsset(name, reference.Name,
                            [](const std::string& contentName)
                            {
                                std::string error;
                                StageContent::Load<T>(contentName, error);
                                return error;
                            });
    }
}

} // namespace Quorl::Game
