#pragma once
// TextureLoader: downloads images by URL and hands them over as textures or
// sprites, optionally keeping a copy in the persistent data folder that is
// reused while the caller presents the same version string (hash).
//
//     QN::TextureLoader::LoadSpriteOnCache(url, "banner_01.png", "v3",
//         [](std::shared_ptr<QN::Sprite> s) { image->Sprite = s->texture; },
//         [](const std::string& error) { QN::QNDebug::LogError(error); });
//
// Cache: the file "<persistent data>/TextureCache/<fileName>" and, in the
// application's preference store (QN::SaveDataContext), a version mark under
// the key "TextureCache/<fileName>" holding `hash`. The folder and the key
// prefix keep a cache name from ever naming a store file or a save record;
// names are refused unless made of letters, digits, '.', '_' and '-'. With
// the store open read-only (another running copy holds the data folder)
// downloaded images are used but not cached. A copy is valid when the mark is not
// empty, equals `hash` and the file exists. The file is written before the mark, so an interrupted write only
// costs a new download.
//
// All operations return at once; results come through the callbacks on a
// later frame (downloads are polled by the frame loop), or before the call
// returns for a valid cached copy and for requests refused up front. Every
// callback may be empty. Failures reach `errorEvent` as text: transport
// errors, HTTP error statuses, data that is not an image, a cache file name
// that would leave the cache folder, a cache that cannot be read or written.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Texture2D.h"
#include "qn/core/SingletonClass.h"
#include "qn/util/texture/Sprite.h"

namespace QN
{

class TextureLoader : public SingletonClass<TextureLoader>
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::TextureLoader";
    // Image data shorter than this cannot hold the size of a PNG header.
    static constexpr std::size_t MinimumImageBytes = 24;

    using TextureEvent = std::function<void(std::shared_ptr<Engine::Texture2D>)>;
    using SpriteEvent = std::function<void(std::shared_ptr<Sprite>)>;
    using CompleteEvent = std::function<void()>;
    using ErrorEvent = std::function<void(const std::string&)>;

    static void LoadTextureOnCache(const std::string& filePath, const std::string& fileName,
                                   const std::string& hash, TextureEvent completeEvent,
                                   ErrorEvent errorEvent);
    static void LoadSpriteOnCache(const std::string& filePath, const std::string& fileName,
                                  const std::string& hash, SpriteEvent completeEvent, ErrorEvent errorEvent);
    // Always downloads; nothing is cached.
    static void LoadTexture(const std::string& filePath, TextureEvent completeEvent, ErrorEvent errorEvent);
    static void LoadSprite(const std::string& filePath, SpriteEvent completeEvent, ErrorEvent errorEvent);
    // Makes sure a valid cached copy exists and decodes nothing. With a valid
    // copy already there it returns without calling completeEvent.
    static void PreLoadTexture(const std::string& filePath, const std::string& fileName,
                               const std::string& hash, CompleteEvent completeEvent, ErrorEvent errorEvent);

    // Decodes PNG or JPEG data; nullptr with `error` saying why.
    static std::shared_ptr<Engine::Texture2D> GetTexture(std::span<const std::uint8_t> bytes,
                                                         std::string& error);

    // URLs of the downloads in progress, one entry per download.
    static const std::vector<std::string>& LoadingList();
    static bool IsLoading() { return !LoadingList().empty(); }

    static constexpr std::string_view CacheFolderName = "TextureCache";
    static constexpr std::string_view CacheKeyPrefix = "TextureCache/";
    static constexpr std::size_t MaxFileNameLength = 128;
    // Images larger than this are refused while they arrive.
    static constexpr std::size_t MaxImageBytes = 64u * 1024u * 1024u;
    static constexpr float DefaultTimeoutSeconds = 30.f;

    // Whole-download limit of every image: a silent or dripping server ends
    // the download with an error instead of keeping it in the loading list.
    static float TimeoutSeconds();
    static void SetTimeoutSeconds(float seconds); // <= 0: the default

    // "<persistent data>/TextureCache".
    static std::string CacheFolder();
    // "<persistent data>/TextureCache/<fileName>".
    static std::string CacheFilePath(const std::string& fileName);
    // The preference key of `fileName`'s version mark.
    static std::string CacheKey(const std::string& fileName);
    // Empty when `fileName` is an acceptable cache name; otherwise why not.
    static std::string CheckFileName(const std::string& fileName);
};

} // namespace QN
