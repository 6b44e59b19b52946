// A request expands into records exactly as the plain recursive reading of
// the loader's rules does: for a fresh bundle, every dependency (deepest
// first) is requested in turn with the requester's error callback, and each
// fresh dependency holds every one of its own. The reference below is that
// reading, run beside the loader on random graphs with shared dependencies,
// unloads and forced unloads in between: same records in the same order,
// same holds, same dependency records, same error callbacks.
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "qn/assetbundle/AssetLoaderBase.h"
#include "qn/assetbundle/CustomAssetBundleManifest.h"
#include "tests/qn/assetbundle/TransportFreeLoader.h"

namespace
{

namespace AB = QN::AssetBundle;

// The rules read literally: records, holds and waiters as plain lists.
struct Reference
{
    struct Record
    {
        std::string Name;
        std::vector<std::shared_ptr<Record>> Dependencies;
        int Count = 1;
        std::vector<int> Waiters; // request ids of the error callbacks, in order
    };
    using Ptr = std::shared_ptr<Record>;
    const AB::CustomAssetBundleManifest& manifest;
    std::vector<Ptr> list;

    Ptr Find(const std::string& name) const
    {
        for (const Ptr& r : list)
            if (r->Name == name)
                return r;
        return nullptr;
    }
    Ptr Request(const std::string& name, int requestId)
    {
        if (Ptr r = Find(name))
        {
            ++r->Count;
            r->Waiters.push_back(requestId);
            return r;
        }
        std::vector<Ptr> dependencies;
        for (const std::string& dependency : manifest.GetAllDependencies(name))
            dependencies.push_back(Request(dependency, requestId));
        auto r = std::make_shared<Record>(Record{name, std::move(dependencies), 1, {requestId}});
        list.push_back(r);
        return r;
    }
    std::vector<Ptr> Release(const Ptr& r, bool force)
    {
        std::vector<Ptr> released;
        if (r->Count <= 0)
            return released;
        if (--r->Count > 0 && !force)
            return released;
        r->Count = 0;
        for (const Ptr& d : r->Dependencies)
            for (const Ptr& more : Release(d, false))
                released.push_back(more);
        r->Waiters.clear();
        released.push_back(r);
        return released;
    }
    void Unload(const std::string& name, bool force)
    {
        if (Ptr r = Find(name))
            for (const Ptr& gone : Release(r, force))
                std::erase(list, gone);
    }
};

// Up to three dependencies each, on any earlier entry or (deep graphs, where
// a late bundle needs most of the others) on one of the `window` before it.
std::shared_ptr<AB::CustomAssetBundleManifest> RandomManifest(std::mt19937& random, int entries, int window)
{
    auto m = std::make_shared<AB::CustomAssetBundleManifest>();
    for (int i = 0; i < entries; ++i)
    {
        std::vector<std::string> deps;
        const int count = i == 0 ? 0 : std::uniform_int_distribution<int>(0, 3)(random);
        for (int k = 0; k < count; ++k)
        {
            const std::string d =
                "b" +
                std::to_string(std::uniform_int_distribution<int>(std::max(0, i - window), i - 1)(random));
            if (std::find(deps.begin(), deps.end(), d) == deps.end())
                deps.push_back(d);
        }
        m->Add("b" + std::to_string(i), deps, {}, 1, false);
    }
    return m;
}

TEST(RequestExpansionTest, RecordsHoldsAndCallbacksMatchTheRecursiveRules)
{
    for (std::uint32_t seed = 1; seed <= 40; ++seed)
    {
        std::mt19937 random(seed);
        constexpr int Entries = 60;
        const auto manifest = RandomManifest(random, Entries, seed % 2 == 0 ? Entries : 4);
        auto* loader = Engine::GameObject::Create("RequestExpansion")
                           ->AddComponent<AssetBundleTest::TransportFreeLoader>();
        loader->UseManifest(manifest);
        Reference reference{*manifest, {}};
        std::map<int, int> calls; // request id -> error callbacks received

        const auto pick = [&]
        { return "b" + std::to_string(std::uniform_int_distribution<int>(0, Entries - 1)(random)); };
        for (int step = 0; step < 12; ++step)
        {
            const std::string name = pick();
            const int kind = std::uniform_int_distribution<int>(0, 5)(random);
            if (kind == 0)
            {
                loader->Unload(name, false, false);
                reference.Unload(name, false);
            }
            else if (kind == 1)
            {
                loader->Unload(name, true, false);
                reference.Unload(name, true);
            }
            else
            {
                loader->Ask(name, [&calls, step](const AB::AssetBundleException&) { ++calls[step]; });
                reference.Request(name, step);
            }

            const auto& actual = loader->CachedAssetList();
            ASSERT_EQ(actual.size(), reference.list.size()) << "seed " << seed << " step " << step;
            auto expected = reference.list.begin();
            for (const auto& record : actual)
            {
                const auto& want = **expected++;
                ASSERT_EQ(record->AssetBundleName(), want.Name) << "seed " << seed << " step " << step;
                ASSERT_EQ(record->ReferenceCount(), want.Count) << want.Name << " seed " << seed;
                const auto dependencies = record->DependenciesAssets();
                ASSERT_EQ(dependencies.size(), want.Dependencies.size()) << want.Name << " seed " << seed;
                for (std::size_t i = 0; i < dependencies.size(); ++i)
                    ASSERT_EQ(dependencies[i]->AssetBundleName(), want.Dependencies[i]->Name) << want.Name;
            }
        }
        // Every waiter's error callback, as many times as it was registered.
        std::map<int, int> expectedCalls;
        for (const auto& record : reference.list)
            for (const int id : record->Waiters)
                ++expectedCalls[id];
        for (const auto& record : loader->CachedAssetList())
            record->Error(AB::AssetBundleException(AB::ErrorType::NotFound));
        EXPECT_EQ(calls, expectedCalls) << "seed " << seed;
        loader->Release();
        Engine::Destroy(loader->GetGameObject());
    }
}

} // namespace
