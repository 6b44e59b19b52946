/*
 * Collects assets and scenes in memory and turns them into the bytes of one zip archive with a
 * JSON index. The Add methods store each item and return the builder, so calls can be chained.
 * Build then numbers the items, writes the index that ties names to entries, and has libzip
 * assemble the archive in a memory buffer. Since Build leaves the stored items as they are, it can
 * run again after more have been added.
 */
#include "engine/bundle/AssetBundleBuilder.h"

#include <stdexcept>

#include <nlohmann/json.hpp>
#include <zip.h>

#include "engine/bundle/AssetBundle.h"

namespace Engine
{

AssetBundleBuilder::AssetBundleBuilder(std::string bundleName)
    : bundleName(std::move(bundleName))
{
}

// Name and type together form the key: "icon" as Text and "icon" as Bytes can sit side by side,
// while a second "icon" as Text throws and leaves the list unchanged.
AssetBundleBuilder& AssetBundleBuilder::AddAsset(std::string name, std::string type,
                                                 std::vector<std::uint8_t> bytes)
{
    if (name.empty() || type.empty())
        throw std::invalid_argument("a bundle asset needs a name and a type");
    for (const auto& item : assets)
        if (item.Name == name && item.Type == type)
            throw std::invalid_argument("bundle " + bundleName + " already has asset '" + name +
                                        "' of type " + type);
    assets.push_back({std::move(name), std::move(type), std::move(bytes)});
    return *this;
}

AssetBundleBuilder& AssetBundleBuilder::AddText(std::string name, std::string_view text)
{
    return AddAsset(std::move(name), "Text", std::vector<std::uint8_t>(text.begin(), text.end()));
}

AssetBundleBuilder& AssetBundleBuilder::AddScene(std::string name, std::string_view sceneDocument)
{
    for (const auto& item : scenes)
        if (item.Name == name)
            throw std::invalid_argument("bundle " + bundleName + " already has scene '" + name + "'");
    scenes.push_back(
        {std::move(name), {}, std::vector<std::uint8_t>(sceneDocument.begin(), sceneDocument.end())});
    return *this;
}

std::vector<std::uint8_t> AssetBundleBuilder::Build() const
{
    nlohmann::json index = {
        {"name", bundleName}, {"assets", nlohmann::json::array()}, {"scenes", nlohmann::json::array()}};
    // These pointers refer to the byte vectors held in assets and scenes, which must stay in place
    // until zip_close has read them.
    std::vector<std::pair<std::string, const std::vector<std::uint8_t>*>> entries;
    for (std::size_t i = 0; i < assets.size(); ++i)
    {
        // The position gives the entry name, so the third asset is stored as "assets/2" whatever
        // it is called.
        const std::string entry = "assets/" + std::to_string(i);
        index["assets"].push_back({{"name", assets[i].Name}, {"type", assets[i].Type}, {"entry", entry}});
        entries.emplace_back(entry, &assets[i].Bytes);
    }
    for (std::size_t i = 0; i < scenes.size(); ++i)
    {
        const std::string entry = "scenes/" + std::to_string(i);
        index["scenes"].push_back({{"name", scenes[i].Name}, {"entry", entry}});
        entries.emplace_back(entry, &scenes[i].Bytes);
    }
    const std::string indexText = index.dump(1);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target)
        throw std::runtime_error(std::string("bundle archive could not be created: ") +
                                 zip_error_strerror(&error));
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!zip)
    {
        // A failed open does not take over the source, so it is freed here; after a successful
        // open the archive owns it.
        zip_source_free(target);
        throw std::runtime_error(std::string("bundle archive could not be created: ") +
                                 zip_error_strerror(&error));
    }
    zip_source_keep(target); // keep the written bytes after zip_close
    auto add = [&](const std::string& entry, const void* data, std::size_t size)
    {
        // The final 0 tells libzip not to free the data. The data is not copied either: it is read
        // during zip_close, so indexText and the item bytes must outlive that call.
        zip_source_t* source = zip_source_buffer(zip, data, size, 0);
        if (!source || zip_file_add(zip, entry.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0)
        {
            // zip_file_add takes ownership of the source only when it succeeds.
            if (source)
                zip_source_free(source);
            // The message belongs to the archive, so it is copied before zip_discard frees it.
            const std::string text = zip_strerror(zip);
            zip_discard(zip);
            zip_source_free(target);
            throw std::runtime_error("bundle entry " + entry + " could not be added: " + text);
        }
    };
    add(std::string(AssetBundle::IndexEntry), indexText.data(), indexText.size());
    for (const auto& [entry, bytes] : entries)
        add(entry, bytes->data(), bytes->size());
    // The archive is really written here. A failed close leaves it open, hence the discard below.
    if (zip_close(zip) != 0)
    {
        const std::string text = zip_strerror(zip);
        zip_discard(zip);
        zip_source_free(target);
        throw std::runtime_error("bundle archive could not be written: " + text);
    }

    std::vector<std::uint8_t> result;
    if (zip_source_open(target) == 0)
    {
        // The position after seeking to the end is the archive size; the second seek goes back to
        // the start for reading.
        zip_source_seek(target, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        if (size > 0)
        {
            result.resize(static_cast<std::size_t>(size));
            const zip_int64_t read = zip_source_read(target, result.data(), result.size());
            // A short read empties the result, so it ends in the same exception as a source that
            // could not be opened.
            if (read != size)
                result.clear();
        }
        zip_source_close(target);
    }
    zip_source_free(target);
    if (result.empty())
        throw std::runtime_error("bundle archive could not be read back after writing");
    return result;
}

} // namespace Engine
