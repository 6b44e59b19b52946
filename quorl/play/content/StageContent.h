#pragma once
// Game content under content/Stages/: stage templates, the stage list,
// colour sets, ball looks and tuning records, loaded by name:
//
//   StageContent::Load<BallDataList>("BallDataList")   content/Stages/BallDataList.json
//   StageContent::Load<Engine::Prefab>("Stage001")     content/Stages/Stage001.prefab.json
//
// A front over Engine::Resources for the "Stages" folder: the same name rules
// (relative paths without '..'), cache and record Validate() check.
//
// In a prefab a field holding such a name is a ContentReference<T>, declared
// with ContentField: prefab loading then fails on a name that does not load.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/AssetReference.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"

namespace Quorl::Game
{

struct StageContent
{
    static constexpr std::string_view Folder = "Stages";

    // <content directory>/Stages and the files a name would be read from (checked names).
    static std::filesystem::path Directory();
    static std::filesystem::path RecordFile(std::string_view name);
    static std::filesystem::path PrefabFile(std::string_view name);

    // Nullptr with the error logged (or returned in `error`).
    template <class T> static std::shared_ptr<T> Load(std::string_view name)
    {
        return Engine::Resources::LoadFrom<T>(Folder, name);
    }
    template <class T> static std::shared_ptr<T> Load(std::string_view name, std::string& error)
    {
        return Engine::Resources::LoadFrom<T>(Folder, name, error);
    }

    // Forgets every cached resource, stage content included (tests, content reload).
    static void ClearCache();
};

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
