/*
 * Serves asset and scene loads straight from the built-in resources, so no manifest, bundle queue
 * or cache takes part. Asset loads build one path and meet in LoadResources, which looks it up on
 * a later frame and, on a miss, schedules another try with a variant-suffixed path until the
 * variants run out. Two counters track the loads in flight and must rise and fall together. Scene
 * calls go to the engine's scene manager by scene name alone.
 */
#include "qn/assetbundle/AssetLoaderFromResources.h"

#include "engine/core/GameObject.h"
#include "qn/assetbundle/AssetBundleLog.h"
#include "qn/assetbundle/AssetLoader.h"
#include "qn/assetbundle/BuiltinResources.h"
#include "qn/assetbundle/LoaderInstance.h"

namespace QN::AssetBundle
{

AssetLoaderFromResources* AssetLoaderFromResources::CreateInstance()
{
    return CreateLoaderInstance(instance, FullName);
}

// Completes inside the call, since built-in resources need no manifest first.
void AssetLoaderFromResources::Initialize(Action completedEvent, ErrorEvent)
{
    if (completedEvent)
        completedEvent();
}

// Bundle and asset name become one path: "ui/icons" and "play" give "ui/icons/play". The
// auto-unload flag and retry handler are ignored.
void AssetLoaderFromResources::LoadAsset(const std::string& typeName, const std::string& assetBundleName,
                                         const std::string& assetName, bool,
                                         AssetCompletedEvent completedEvent, ErrorEvent errorEvent,
                                         RetryHandlingDelegate)
{
    LoadResources(typeName, assetBundleName + "/" + assetName, std::move(completedEvent),
                  std::move(errorEvent), 0);
}

void AssetLoaderFromResources::LoadMainAsset(const std::string& typeName, const std::string& assetBundleName,
                                             bool, AssetCompletedEvent completedEvent, ErrorEvent errorEvent,
                                             RetryHandlingDelegate)
{
    LoadResources(typeName, assetBundleName, std::move(completedEvent), std::move(errorEvent), 0);
}

// Each call makes one lookup attempt. With variants x and y, a missing "a/b" is tried as a/b,
// a.x/b, a/b.x, a/b, a.y/b, a/b.y and a/b, one per frame, before the error is reported.
void AssetLoaderFromResources::LoadResources(const std::string& typeName, const std::string& resourcePath,
                                             AssetCompletedEvent completedEvent, ErrorEvent errorEvent,
                                             std::size_t variantIndex)
{
    ++loadingCount;
    ++ownLoads;
    // The tick returns false on every path, so it runs once, and callbacks never fire inside the
    // load call. The strings are captured by copy because the caller's may be gone by then.
    WatchEveryFrame(
        [this, typeName, resourcePath, completedEvent, errorEvent, variantIndex]
        {
            // Both counts drop before any callback runs; a further variant attempt raises them
            // again through LoadResources.
            --loadingCount;
            --ownLoads;
            const auto asset = BuiltinResources::Load(resourcePath, typeName);
            if (asset)
            {
                if (completedEvent)
                    completedEvent(*asset);
                AssetBundleLog::Succeeded(resourcePath, nullptr, false);
                return false;
            }
            const auto& variants = AssetLoader::Variants();
            // This bound also keeps the variants.at call in NextVariantPath in range.
            if (variants && variantIndex < variants->size())
            {
                auto [path, index] = NextVariantPath(resourcePath, *variants, variantIndex);
                LoadResources(typeName, path, completedEvent, errorEvent, index);
                return false;
            }
            if (errorEvent)
                errorEvent(AssetBundleException(ErrorType::Null));
            AssetBundleLog::Error("Null", resourcePath, nullptr);
            return false;
        });
}

// Moves the variant suffix one segment to the right; at most one segment gains a suffix per call.
// Once the last segment has had its turn, the plain path comes back with the next index: "a/b.x"
// with index 0 gives "a/b" with index 1.
std::pair<std::string, std::size_t>
AssetLoaderFromResources::NextVariantPath(const std::string& resourcePath,
                                          const std::vector<std::string>& variants, std::size_t variantIndex)
{
    std::vector<std::string> segments;
    for (std::size_t start = 0;;)
    {
        const std::size_t slash = resourcePath.find('/', start);
        segments.push_back(
            resourcePath.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    std::vector<bool> hadSuffix(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i)
        hadSuffix[i] = segments[i].find('.') != std::string::npos;
    auto join = [&segments]
    {
        std::string path;
        for (std::size_t i = 0; i < segments.size(); ++i)
            path += (i == 0 ? "" : "/") + segments[i];
        return path;
    };
    for (std::size_t i = 0; i < segments.size(); ++i)
    {
        if (hadSuffix[i])
        {
            // Cuts from the first dot, so "a.x" becomes "a", and the next segment can take the
            // suffix.
            segments[i].erase(segments[i].find('.'));
            continue;
        }
        bool laterSuffix = false;
        for (std::size_t j = i + 1; j < segments.size(); ++j)
            laterSuffix = laterSuffix || hadSuffix[j];
        // A suffix further right means this segment has already had its turn.
        if (!laterSuffix)
        {
            segments[i] += "." + variants.at(variantIndex);
            return {join(), variantIndex};
        }
    }
    return {join(), variantIndex + 1};
}

void AssetLoaderFromResources::LoadScene(const std::string&, const std::string& sceneName,
                                         Engine::LoadSceneMode sceneMode, SceneCompletedEvent completedEvent,
                                         ErrorEvent errorEvent)
{
    // The wrapper turns a null scene into a call of errorEvent.
    StartSceneLoad(sceneName, sceneMode, NullSceneIsError(std::move(completedEvent), std::move(errorEvent)));
}

void AssetLoaderFromResources::UnloadScene(const std::string&, const std::string& sceneName,
                                           bool isUnloadScene, Action completedEvent)
{
    if (!isUnloadScene)
        return;
    Engine::Scene* scene = Engine::SceneManager::GetSceneByName(sceneName);
    // A scene that is not found counts as already unloaded, so completion is reported at once.
    if (scene == nullptr)
    {
        if (completedEvent)
            completedEvent();
        return;
    }
    Engine::SceneManager::UnloadSceneAsync(scene)->OnCompleted(
        [completedEvent]
        {
            if (completedEvent)
                completedEvent();
        });
}

// Nothing needs fetching: completion runs before the return, and callers get nullptr instead of a
// record to follow.
CachedAssetBundleData::Ptr AssetLoaderFromResources::Download(const std::string&, Action completedEvent,
                                                              ErrorEvent, RetryHandlingDelegate)
{
    if (completedEvent)
        completedEvent();
    return nullptr;
}

void AssetLoaderFromResources::Release()
{
    // The shared instance is cleared before the object it refers to is destroyed.
    instance.Reset();
    Engine::Destroy(GetGameObject());
}

void AssetLoaderFromResources::OnDestroy()
{
    // Loads of this loader that never finished no longer count.
    loadingCount -= ownLoads;
    // Zeroed so that these loads cannot be subtracted from the shared count twice.
    ownLoads = 0;
    AssetLoaderBase::OnDestroy();
}

} // namespace QN::AssetBundle
