/*
 * Tracks loaded assets in three maps keyed by address: the first object, a reference count, and
 * one release callback per finished load. Load in the header fills them through Remember and then
 * IncrementReferenceCount. Release counts down and, at zero or when forced, goes through
 * ReleaseObject, which ReleaseAll also uses for each remembered address.
 */
#include "quorl/assets/AddressablesLoader.h"

namespace Quorl::Common
{

void AddressablesLoader::IncrementReferenceCount(const std::string& resourceName)
{
    ++referenceCounterDict[resourceName];
}

std::optional<int> AddressablesLoader::ReferenceCount(const std::string& resourceName) const
{
    const auto it = referenceCounterDict.find(resourceName);
    if (it == referenceCounterDict.end())
        return std::nullopt;
    return it->second;
}

void AddressablesLoader::Release(const std::string& resourceName, bool isForceRelease)
{
    if (!isForceRelease)
    {
        const auto counter = referenceCounterDict.find(resourceName);
        if (counter == referenceCounterDict.end())
            return;
        // After two finished loads the count is 2: the first Release leaves 1 and returns, the
        // second reaches 0 and goes on to ReleaseObject. The entry itself stays in the map at 0.
        --counter->second;
        if (counter->second > 0)
            return;
    }
    ReleaseObject(resourceName);
}

void AddressablesLoader::ReleaseAll()
{
    while (!loadedDict.empty())
    {
        // Must be a copy: ReleaseObject still looks up handleReleases by this name after erasing
        // the entry that owns the key.
        const std::string name = loadedDict.begin()->first; // the entry goes in ReleaseObject
        ReleaseObject(name);
    }
    loadedDict.clear();
    referenceCounterDict.clear();
    handleReleases.clear();
}

std::string AddressablesLoader::GetDebugLogs() const
{
    std::string text = "[LoadedData]\n";
    for (const auto& [address, object] : loadedDict)
        text += address + "\n";
    text += "\n[ReferenceCount]\n";
    for (const auto& [address, count] : referenceCounterDict)
        text += address + " : " + std::to_string(count) + "\n";
    return text;
}

void AddressablesLoader::Remember(const std::string& resourceName, std::shared_ptr<void> object,
                                  std::function<void()> release)
{
    // An address already present keeps its object, while the callback is always appended: three
    // loads give one object and three releases.
    loadedDict.try_emplace(resourceName, std::move(object));
    handleReleases[resourceName].push_back(std::move(release));
}

void AddressablesLoader::ReleaseObject(const std::string& resourceName)
{
    const auto loaded = loadedDict.find(resourceName);
    if (loaded == loadedDict.end())
        return;
    loadedDict.erase(loaded);
    // Every request made for the address is handed back, so the addressable
    // system forgets the object as well.
    if (const auto handles = handleReleases.find(resourceName); handles != handleReleases.end())
    {
        // Moved out and erased before the callbacks run, so the loop doesn't depend on the map
        // entry if a release changes the map.
        auto releases = std::move(handles->second);
        handleReleases.erase(handles);
        for (auto& release : releases)
            release();
    }
}

} // namespace Quorl::Common
