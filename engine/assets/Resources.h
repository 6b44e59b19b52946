#pragma once
// Built-in resources loaded by name from content/Resources:
//   Resources::Load<TextAsset>("Texts/Credits")     <name>.txt, .json, .csv or .bytes
//   Resources::Load<GameConfig>("GameConfig")       a record (Visit field list) from <name>.json
//   Resources::Load<Prefab>("PopupManager")         a template from <name>.prefab.json
// Names use "/" between folders and stay inside the resources folder. Loads
// are cached for the run: the same name gives the same object. A missing or
// bad resource gives nullptr and logs the error naming the file; the
// overloads with `error` report it there instead.
#include "engine/assets/AssetLoadError.h"
#include "engine/core/FieldVisitor.h"
#include "engine/json/JsonUtility.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace Engine
{

class Prefab;

struct TextAsset
{
    std::string Name;
    std::string Text;
};

struct Resources
{
    // The content folder (holding Resources/ and Scenes/). Default: the
    // QUORL_CONTENT_DIR environment variable, else "content" in the working
    // directory. The application sets it from its data path.
    static void SetContentDirectory(std::filesystem::path directory);
    static std::filesystem::path ContentDirectory();
    static std::filesystem::path ResourcesDirectory();

    template <class T> static std::shared_ptr<T> Load(std::string_view name)
    {
        std::string error;
        auto asset = Load<T>(name, error);
        if (!asset)
            LogError(error);
        return asset;
    }

    template <class T> static std::shared_ptr<T> Load(std::string_view name, std::string& error);

    // The file a resource of that kind would be read from (checked name).
    static std::filesystem::path RecordFile(std::string_view name);
    static std::filesystem::path PrefabFile(std::string_view name);

    // Forgets every cached resource (tests, content reload).
    static void ClearCache();

    // Reads a whole file; throws AssetLoadError naming it.
    static std::string ReadFile(const std::filesystem::path& file);

private:
    static void CheckName(std::string_view name);
    static std::shared_ptr<void> Cached(std::type_index type, std::string_view name);
    static void Store(std::type_index type, std::string_view name, std::shared_ptr<void> asset);
    static std::shared_ptr<TextAsset> LoadTextAsset(std::string_view name);
    static std::shared_ptr<Prefab> LoadPrefab(std::string_view name);
    static void LogError(const std::string& error);

    template <Visitable T> static std::shared_ptr<T> LoadRecord(std::string_view name)
    {
        auto file = RecordFile(name);
        auto record = std::make_shared<T>();
        try
        {
            JsonUtility::FromJsonOverwrite(ReadFile(file), *record);
        }
        catch (const JsonError& e)
        {
            throw AssetLoadError(file.string() + ": " + e.what());
        }
        return record;
    }
};

template <class T> std::shared_ptr<T> Resources::Load(std::string_view name, std::string& error)
{
    try
    {
        std::type_index type(typeid(T));
        if (auto cached = Cached(type, name))
            return std::static_pointer_cast<T>(cached);
        std::shared_ptr<T> asset;
        if constexpr (std::is_same_v<T, TextAsset>)
            asset = LoadTextAsset(name);
        else if constexpr (std::is_same_v<T, Prefab>)
            asset = LoadPrefab(name);
        else
        {
            static_assert(Visitable<T>, "Resources::Load: a TextAsset, a Prefab or a record with Visit");
            CheckName(name);
            asset = LoadRecord<T>(name);
        }
        Store(type, name, asset);
        return asset;
    }
    catch (const AssetLoadError& e)
    {
        error = e.what();
        return nullptr;
    }
}

} // namespace Engine
