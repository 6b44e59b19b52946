/*
 * Downloads images, decodes them into textures or sprites and can keep the raw bytes on disk under
 * a version mark. The cached calls first check the file name and the preference store, then use a
 * current file or download and store a new one. A file counts as current only while its stored
 * mark equals the hash passed in. Failed loads reach the error callback as text. The timeout and
 * the list of URLs in progress are shared by all calls.
 */
#include "qn/util/texture/TextureLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/PrivateFiles.h"
#include "qn/core/format/Format.h"
#include "qn/log/QNDebug.h"
#include "qn/persistence/SaveDataContext.h"

namespace QN
{
namespace
{

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

float timeoutSeconds = TextureLoader::DefaultTimeoutSeconds;

std::vector<std::string>& Loading()
{
    static std::vector<std::string> list;
    return list;
}

// Callbacks are the caller's code: a throw is logged and never skips the
// loader's own bookkeeping.
template <class F> void Guarded(const char* what, const std::string& url, F&& call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        Engine::Log::Error("TextureLoader {}: {} callback failed: {}", url, what, e.what());
    }
    catch (...)
    {
        Engine::Log::Error("TextureLoader {}: {} callback failed", url, what);
    }
}

void Fail(const TextureLoader::ErrorEvent& errorEvent, const std::string& url, const std::string& text)
{
    // A caller may leave the event out; calling an empty std::function would throw.
    if (errorEvent)
        Guarded("error", url, [&] { errorEvent(text); });
}

// The failure of a finished download, empty when its body is the image.
std::string DownloadFailure(const Engine::WebRequest& request)
{
    // A network error decides first, whatever the response code holds.
    if (request.IsNetworkError())
        return request.Error();
    if (request.ResponseCode() >= 400)
        return Format("HTTP {0} for {1}: the server did not send the image", request.ResponseCode(),
                      request.Url());
    return {};
}

// The image a finished download holds; none, after the error event has run,
// when the download failed or its body is not an image.
std::shared_ptr<Engine::Texture2D> DownloadedTexture(const Engine::WebRequest& request,
                                                     const std::string& url,
                                                     const TextureLoader::ErrorEvent& errorEvent)
{
    if (std::string failure = DownloadFailure(request); !failure.empty())
    {
        Fail(errorEvent, url, failure);
        return nullptr;
    }
    std::string error;
    auto texture = TextureLoader::GetTexture(request.Body(), error);
    if (!texture)
        Fail(errorEvent, url, error + " (" + url + ")");
    return texture;
}

void Complete(const TextureLoader::TextureEvent& completeEvent, const std::string& url,
              std::shared_ptr<Engine::Texture2D> texture)
{
    if (completeEvent)
        Guarded("complete", url, [&] { completeEvent(std::move(texture)); });
}

// Starts a texture download; `done` runs once it has finished, then the URL
// leaves the loading list.
void Download(const std::string& url, std::function<void(Engine::WebRequest&)> done)
{
    auto request = Engine::WebRequest::Get(url);
    request->SetTimeout(timeoutSeconds);
    request->SetMaxBodySize(TextureLoader::MaxImageBytes);
    // The URL is listed before the request is sent, so a completion that runs inside Send or Abort
    // finds it to remove.
    Loading().push_back(url);
    request->OnCompleted(
        [url, done = std::move(done)](Engine::WebRequest& finished)
        {
            // A callback that asks for the loading list still sees its own URL here.
            Guarded("download", url, [&] { done(finished); });
            auto& list = Loading();
            // Only the first match is erased: with the same URL loading twice, one entry stays
            // until the other download finishes.
            if (auto it = std::find(list.begin(), list.end(), url); it != list.end())
                list.erase(it);
        });
    try
    {
        request->Send();
    }
    catch (const std::exception& e)
    {
        // Not started: finish it as a failed transfer so the callbacks still run.
        Engine::Log::Error("TextureLoader {}: the download could not start: {}", url, e.what());
        request->Abort();
    }
}

Engine::PreferenceStore* Store(std::string& error)
{
    try
    {
        return &SaveDataContext::Store();
    }
    catch (const std::exception& e)
    {
        error = std::string("the texture cache needs the application's preference store: ") + e.what();
        return nullptr;
    }
}

// The stored mark and the file must both fit. With mark "v1" and hash "v2" the copy is stale; with
// an empty mark nothing is current, even when the hash is empty too.
bool IsValidCache(Engine::PreferenceStore& store, const std::string& fileName, const std::string& hash)
{
    const std::string mark = store.GetString(TextureLoader::CacheKey(fileName));
    // Passed so that a missing file or an unreadable folder gives a non-regular type instead of an
    // exception.
    std::error_code ec;
    // A link in the file's place is no cached copy.
    return !mark.empty() && mark == hash &&
           fs::symlink_status(TextureLoader::CacheFilePath(fileName), ec).type() == fs::file_type::regular;
}

// Replaces the cached file, then stores the version mark and flushes the
// store. Empty on success, else what failed.
std::string WriteCache(Engine::PreferenceStore& store, const std::string& fileName, const std::string& hash,
                       const Bytes& bytes)
{
    const fs::path file = TextureLoader::CacheFilePath(fileName);
    // A store opened read-only (another running copy has the data folder)
    // keeps nothing: the image is used, not cached.
    if (store.IsReadOnly())
        return {};
    try
    {
        // Links planted in the data folder are never followed, nor removed
        // through: the write fails instead and says so.
        const fs::path base = Engine::Application::PersistentDataPath();
        // Folders first, then the link check on the full path, then the write. Each step returns a
        // text only when it failed, and the first failure ends the work.
        if (std::string failed = Engine::Storage::CreateRealFolders(base, file.parent_path());
            !failed.empty())
            return "cannot store the cached image " + file.string() + ": " + failed;
        if (std::string link = Engine::Storage::CheckNoLinks(base, file); !link.empty())
            return "cannot store the cached image " + file.string() + ": " + link;
        if (std::string failed = Engine::Storage::WriteFileNoFollow(file, bytes); !failed.empty())
            return "cannot store the cached image " + file.string() + ": " + failed;
        // Stored only after the write succeeded, so a new hash never vouches for a file that was
        // not written. In the other order, a failed write could leave the old image passing as the
        // new version.
        store.SetString(TextureLoader::CacheKey(fileName), hash);
        store.Save();
    }
    catch (const std::exception& e)
    {
        return "cannot store the cached image " + file.string() + ": " + e.what();
    }
    return {};
}

bool ReadFile(const fs::path& file, Bytes& bytes, std::string& error)
{
    // Without the binary flag, platforms that translate line endings would alter the image bytes.
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        error = "cannot open the cached image " + file.string();
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        error = "cannot read the cached image " + file.string();
        return false;
    }
    return true;
}

// Checks shared by the cached operations; false after reporting the refusal.
Engine::PreferenceStore* PrepareCache(const std::string& url, const std::string& fileName,
                                      const TextureLoader::ErrorEvent& errorEvent)
{
    // The name becomes part of a path and of a store key, so it is checked before either is built.
    if (std::string refused = TextureLoader::CheckFileName(fileName); !refused.empty())
    {
        Fail(errorEvent, url, refused);
        return nullptr;
    }
    std::string error;
    Engine::PreferenceStore* store = Store(error);
    if (store == nullptr)
        Fail(errorEvent, url, error);
    return store;
}

TextureLoader::TextureEvent ToSpriteEvent(TextureLoader::SpriteEvent completeEvent)
{
    // An empty sprite event must stay an empty texture event. Wrapping it would give a callable
    // that Complete takes for a real one, and running it would throw.
    if (!completeEvent)
        return {};
    return [completeEvent = std::move(completeEvent)](std::shared_ptr<Engine::Texture2D> texture)
    { completeEvent(Sprite::Create(std::move(texture))); };
}

} // namespace

float TextureLoader::TimeoutSeconds()
{
    return timeoutSeconds;
}

void TextureLoader::SetTimeoutSeconds(float seconds)
{
    // Zero, negative values and NaN all fail this test and restore the default; 0.5 is kept.
    timeoutSeconds = seconds > 0.f ? seconds : DefaultTimeoutSeconds;
}

const std::vector<std::string>& TextureLoader::LoadingList()
{
    // Hands out the live list, not a copy: it changes as downloads start and finish, which can
    // invalidate iterators into it.
    return Loading();
}

std::string TextureLoader::CacheFolder()
{
    return Format("{0}/{1}", Engine::Application::PersistentDataPath(), CacheFolderName);
}

std::string TextureLoader::CacheFilePath(const std::string& fileName)
{
    return Format("{0}/{1}", CacheFolder(), fileName);
}

std::string TextureLoader::CacheKey(const std::string& fileName)
{
    // The mark is kept per file name, not per URL: two URLs given the same file name share one
    // cached copy, and only the hash tells them apart.
    return std::string(CacheKeyPrefix) + fileName;
}

std::string TextureLoader::CheckFileName(const std::string& fileName)
{
    const bool allowedCharacters = std::all_of(fileName.begin(), fileName.end(),
                                               [](char c)
                                               {
                                                   return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                                          (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                                                          c == '-';
                                               });
    // Emptiness is tested before front(), which is undefined on an empty string. "a..b" passes
    // while ".a" and "a/b" do not, so an accepted name holds no separator and is never "." or
    // "..".
    if (!fileName.empty() && fileName.size() <= MaxFileNameLength && fileName.front() != '.' &&
        allowedCharacters)
        return {};
    return Format("cache file name \"{0}\" is refused: use 1 to {1} letters, digits, '.', '_' or '-', "
                  "not starting with '.'",
                  fileName, MaxFileNameLength);
}

std::shared_ptr<Engine::Texture2D> TextureLoader::GetTexture(std::span<const std::uint8_t> bytes,
                                                             std::string& error)
{
    // An empty body ends here too, with its size in the message rather than a decoder error.
    if (bytes.size() < MinimumImageBytes)
    {
        error = Format("image data of {0} bytes is too short: an image needs at least {1}", bytes.size(),
                       MinimumImageBytes);
        return nullptr;
    }
    // The decoder sets the final size and format from the data itself, so a
    // header size (which only PNG data holds at bytes 16-23) is not trusted
    // for an allocation beforehand.
    std::string decodeError;
    auto texture = Engine::Texture2D::FromBytes(bytes, "TextureLoader", &decodeError);
    if (!texture)
        error = "image data does not decode: " + decodeError;
    return texture;
}

void TextureLoader::LoadTexture(const std::string& filePath, TextureEvent completeEvent,
                                ErrorEvent errorEvent)
{
    // The lambda owns copies of the URL and the callbacks because the download may finish after
    // this call has returned.
    Download(filePath,
             [filePath, completeEvent = std::move(completeEvent),
              errorEvent = std::move(errorEvent)](Engine::WebRequest& request)
             {
                 // On failure the error event has already run inside DownloadedTexture, so at most
                 // one of the two events is called.
                 if (auto texture = DownloadedTexture(request, filePath, errorEvent))
                     Complete(completeEvent, filePath, std::move(texture));
             });
}

void TextureLoader::LoadSprite(const std::string& filePath, SpriteEvent completeEvent, ErrorEvent errorEvent)
{
    LoadTexture(filePath, ToSpriteEvent(std::move(completeEvent)), std::move(errorEvent));
}

void TextureLoader::LoadTextureOnCache(const std::string& filePath, const std::string& fileName,
                                       const std::string& hash, TextureEvent completeEvent,
                                       ErrorEvent errorEvent)
{
    Engine::PreferenceStore* store = PrepareCache(filePath, fileName, errorEvent);
    // Null means the failure has already been reported, so returning is enough.
    if (store == nullptr)
        return;
    const std::string file = CacheFilePath(fileName);
    // This branch finishes within the call, so the callbacks run before LoadTextureOnCache
    // returns.
    if (IsValidCache(*store, fileName, hash))
    {
        Bytes bytes;
        std::string error;
        std::shared_ptr<Engine::Texture2D> texture;
        if (ReadFile(file, bytes, error))
            texture = GetTexture(bytes, error);
        // A current file that cannot be read or decoded is reported, and no download starts in its
        // place.
        if (!texture)
            return Fail(errorEvent, filePath, error + " (" + file + ")");
        Complete(completeEvent, filePath, std::move(texture));
        QNDebug::LogFormat("Read: {0}", file);
        return;
    }
    Download(filePath,
             [filePath, fileName, hash, completeEvent = std::move(completeEvent),
              errorEvent = std::move(errorEvent)](Engine::WebRequest& request)
             {
                 // Data that is not an image is not cached.
                 auto texture = DownloadedTexture(request, filePath, errorEvent);
                 if (!texture)
                     return;
                 std::string error;
                 // The store is fetched again once the download has ended; the pointer from the
                 // start of the call is not carried across the wait.
                 Engine::PreferenceStore* cacheStore = Store(error);
                 if (cacheStore == nullptr)
                     return Fail(errorEvent, filePath, error);
                 // Writing comes before completion, so a failed write reports an error even though
                 // the image decoded. The downloaded bytes are stored, not the decoded texture,
                 // and a later cached load passes them through GetTexture again.
                 if (std::string failed = WriteCache(*cacheStore, fileName, hash, request.Body());
                     !failed.empty())
                     return Fail(errorEvent, filePath, failed);
                 Complete(completeEvent, filePath, std::move(texture));
             });
}

void TextureLoader::LoadSpriteOnCache(const std::string& filePath, const std::string& fileName,
                                      const std::string& hash, SpriteEvent completeEvent,
                                      ErrorEvent errorEvent)
{
    // Uses the same files and marks as the texture variant, so either call can use a copy the
    // other one stored.
    LoadTextureOnCache(filePath, fileName, hash, ToSpriteEvent(std::move(completeEvent)),
                       std::move(errorEvent));
}

void TextureLoader::PreLoadTexture(const std::string& filePath, const std::string& fileName,
                                   const std::string& hash, CompleteEvent completeEvent,
                                   ErrorEvent errorEvent)
{
    Engine::PreferenceStore* store = PrepareCache(filePath, fileName, errorEvent);
    // A null store was already reported. A current copy needs no work, and the call then returns
    // without running either event.
    if (store == nullptr || IsValidCache(*store, fileName, hash))
        return;
    Download(filePath,
             [filePath, fileName, hash, completeEvent = std::move(completeEvent),
              errorEvent = std::move(errorEvent)](Engine::WebRequest& request)
             {
                 if (std::string failure = DownloadFailure(request); !failure.empty())
                     return Fail(errorEvent, filePath, failure);
                 const auto& body = request.Body();
                 // Nothing is decoded here, only the length is checked; decoding happens when a
                 // cached load reads the file.
                 if (body.size() < MinimumImageBytes)
                     return Fail(
                         errorEvent, filePath,
                         Format("image data of {0} bytes is too short: an image needs at least {1} ({2})",
                                body.size(), MinimumImageBytes, filePath));
                 std::string error;
                 Engine::PreferenceStore* cacheStore = Store(error);
                 if (cacheStore == nullptr)
                     return Fail(errorEvent, filePath, error);
                 // With a read-only store WriteCache returns empty without writing, so the
                 // complete event still runs.
                 if (std::string failed = WriteCache(*cacheStore, fileName, hash, body); !failed.empty())
                     return Fail(errorEvent, filePath, failed);
                 if (completeEvent)
                     Guarded("complete", filePath, [&] { completeEvent(); });
             });
}

} // namespace QN
