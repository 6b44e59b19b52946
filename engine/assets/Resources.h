#pragma once
// Built-in resources loaded by name from content/Resources:
//   Resources::Load<TextAsset>("Texts/Credits")     <name>.txt, .json, .csv or .bytes
//   Resources::Load<GameConfig>("GameConfig")       a record (Visit field list) from <name>.json
//   Resources::Load<Prefab>("PopupManager")         a template from <name>.prefab.json
// and, the same way, from another folder of the content directory:
//   Resources::LoadFrom<Prefab>("Stages", "Stage001")   content/Stages/Stage001.prefab.json
// Names and folders use "/" between folders and stay inside their folder. Loads
// are cached for the run: the same folder and name give the same object. A
// record with `std::string Validate() const` is checked after reading; a
// complaint fails the load. A missing or bad resource gives nullptr and logs
// the error naming the file; the overloads with `error` report it there instead.
#include "engine/assets/AssetLoadError.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/FieldVisitor.h"
#include "engine/json/JsonUtility.h"

#include <concepts>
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

// A record that checks itself after reading: empty when fine, else what is wrong.
template <class T>
concept SelfValidating = requires(const T& t)
{
    {
        t.Validate()
        } -> std::convertible_to<std::string>;
};

struct Resources
{
    // The folder Load reads from.
    static constexpr std::string_view DefaultFolder = "Resources";

    // The content folder (holding Resources/ and Scenes/). Default: the
    // QUORL_CONTENT_DIR environment variable, else "content" in the working
    // directory. The application sets it from its data path.
    static void SetContentDirectory(std::filesystem::path directory);
    static std::filesystem::path ContentDirectory();
    static std::filesystem::path ResourcesDirectory();
    // <content directory>/<folder> (checked folder name, e.g. "Stages").
    static std::filesystem::path FolderDirectory(std::string_view folder);

    template <class T> static std::shared_ptr<T> Load(std::string_view name)
    {
        return LoadFrom<T>(DefaultFolder, name);
    }
    template <class T> static std::shared_ptr<T> Load(std::string_view name, std::string& error)
    {
        return LoadFrom<T>(DefaultFolder, name, error);
    }

    template <class T> static std::shared_ptr<T> LoadFrom(std::string_view folder, std::string_view name)
    {
        std::string error;
        auto asset = LoadFrom<T>(folder, name, error);
        if (!asset)
            LogError(error);
        return asset;
    }
    template <class T>
    static std::shared_ptr<T> LoadFrom(std::string_view folder, std::string_view name, std::string& error);

    // The file a resource of that kind would be read from (checked names).
    static std::filesystem::path RecordFile(std::string_view name) { return RecordFile(DefaultFolder, name); }
    static std::filesystem::path PrefabFile(std::string_view name) { return PrefabFile(DefaultFolder, name); }
    static std::filesystem::path RecordFile(std::string_view folder, std::string_view name);
    static std::filesystem::path PrefabFile(std::string_view folder, std::string_view name);

    // Forgets every cached resource (tests, content reload).
    static void ClearCache();

    // Reads a whole file; throws AssetLoadError naming it.
    static std::string ReadFile(const std::filesystem::path& file);

    // Logs a load failure the way the loads above do ("Resources: <error>").
    static void LogError(const std::string& error);

private:
    static std::shared_ptr<void> Cached(std::type_index type, std::string_view folder, std::string_view name);
    static void Store(std::type_index type, std::string_view folder, std::string_view name,
                      std::shared_ptr<void> asset);
    static std::shared_ptr<TextAsset> LoadTextAsset(std::string_view folder, std::string_view name);
    static std::shared_ptr<Prefab> LoadPrefab(std::string_view folder, std::string_view name);

    template <Visitable T>
    static std::shared_ptr<T> LoadRecord(std::string_view folder, std::string_view name)
    {
        auto file = RecordFile(folder, name);
        auto record = std::make_shared<T>();
        try
        {
            JsonUtility::FromJsonOverwrite(ReadFile(file), *record);
        }
        catch (const JsonError& e)
        {
            throw AssetLoadError(file.string() + ": " + e.what());
        }
        if constexpr (SelfValidating<T>)
        {
            if (std::string complaint = record->Validate(); !complaint.empty())
                throw AssetLoadError(file.string() + ": " + complaint);
        }
        return record;
    }
};

template <class T>
std::shared_ptr<T> Resources::LoadFrom(std::string_view folder, std::string_view name, std::string& error)
{
    try
    {
        std::type_index type(typeid(T));
        if (auto cached = Cached(type, folder, name))
            return std::static_pointer_cast<T>(cached);
        std::shared_ptr<T> asset;
        if constexpr (std::is_same_v<T, TextAsset>)
            asset = LoadTextAsset(folder, name);
        else if constexpr (std::is_same_v<T, Prefab>)
            asset = LoadPrefab(folder, name);
        else
        {
            static_assert(Visitable<T>, "Resources::Load: a TextAsset, a Prefab or a record with Visit");
            asset = LoadRecord<T>(folder, name);
        }
        Store(type, folder, name, asset);
        return asset;
    }
    catch (const AssetLoadError& e)
    {
        error = e.what();
        return nullptr;
    }
}

} // namespace Engine
