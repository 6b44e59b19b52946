// Reading a 100,000-entry manifest beside the bare zlib inflate of the same
// file, and the loader's per-frame queue step over 1,000 loaded records.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/AssetBundleBuilder.h"
#include "engine/core/GameObject.h"
#include "framework/assetbundle/AssetLoaderBase.h"
#include "framework/assetbundle/CustomAssetBundleManifest.h"
#include "framework/config/BasicConfig.h"

namespace
{

namespace AB = QN::AssetBundle;
// Measures manifest reading against plain decompression, and a loader's queue step, with Google
// Benchmark. One synthetic manifest is serialized on first use and kept, so the two read
// benchmarks work on identical bytes and count items by the same number of entries, which makes
// their rates comparable. The queue benchmark does not use that file: it puts finished records
// straight into a loader's list and then times only the step. Setup stands before each timing loop
// and is not measured.
constexpr int Entries = 100'000;

// The initializer of a function-local static builds the bytes, so the first caller pays for them
// and later callers get the same vector. Fetch them before the timing loop, as a first call inside
// it would be timed as well.
const std::vector<std::uint8_t>& ManifestFile()
{
    static const std::vector<std::uint8_t> bytes = []
    {
        AB::CustomAssetBundleManifest m;
        for (int i = 0; i < Entries; ++i)
        {
            // Dependencies name only earlier entries, so the graph has no cycle. Entry 25 depends
            // on item24 in group2 and item14 in group1; entries 1 to 10 have one dependency and
            // entry 0 has none.
            std::vector<std::string> deps;
            if (i > 0)
                deps.push_back("bundles/group" + std::to_string((i - 1) / 10) + "/item" +
                               std::to_string(i - 1));
            if (i > 10)
                deps.push_back("bundles/group" + std::to_string((i - 11) / 10) + "/item" +
                               std::to_string(i - 11));
            m.Add("bundles/group" + std::to_string(i / 10) + "/item" + std::to_string(i), std::move(deps),
                  AB::BundleHash::Compute(std::to_string(i)), 1000 + i, i % 2 == 0);
        }
        return m.Serialize();
    }();
    return bytes;
}

// Installs a config with debug mode off through a static setter. The previous one is not put back,
// so the setting outlasts the benchmark that called this.
void QuietLog()
{
    auto config = std::make_shared<QN::BasicConfig>();
    config->SetIsDebugMode(false);
    QN::BasicConfig::SetInstance(config);
}

void BM_ReadManifest(benchmark::State& state)
{
    QuietLog();
    const auto& bytes = ManifestFile();
    for (auto _ : state)
    {
        auto m = std::make_unique<AB::CustomAssetBundleManifest>(bytes);
        benchmark::DoNotOptimize(m->InfoDic().size());
        state.PauseTiming(); // freeing the entries is not part of reading
        m.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Entries);
    state.SetLabel("entries/s");
}
BENCHMARK(BM_ReadManifest)->Unit(benchmark::kMillisecond);

// zlib alone: gzip inflate of the same file into a buffer of the right size.
void BM_ZlibInflateOnly(benchmark::State& state)
{
    const auto& bytes = ManifestFile();
    std::size_t size = 0;
    {
        z_stream s{};
        // 31 is 15 + 16: the largest window, plus 16 to make zlib expect a gzip header and
        // trailer.
        inflateInit2(&s, 31);
        // This untimed pass only finds the inflated size. The 64 MiB probe has to hold the whole
        // output, because total_out counts the bytes actually written.
        std::vector<std::uint8_t> probe(64u << 20);
        s.next_in = const_cast<Bytef*>(bytes.data());
        s.avail_in = static_cast<uInt>(bytes.size());
        s.next_out = probe.data();
        s.avail_out = static_cast<uInt>(probe.size());
        inflate(&s, Z_FINISH);
        size = s.total_out;
        inflateEnd(&s);
    }
    // Allocated and zero-filled before the loop and reused in it, so the timed passes include
    // neither the allocation nor the first touch of its pages.
    std::vector<std::uint8_t> out(size);
    for (auto _ : state)
    {
        z_stream s{};
        inflateInit2(&s, 31);
        s.next_in = const_cast<Bytef*>(bytes.data());
        s.avail_in = static_cast<uInt>(bytes.size());
        s.next_out = out.data();
        s.avail_out = static_cast<uInt>(out.size());
        benchmark::DoNotOptimize(inflate(&s, Z_FINISH));
        inflateEnd(&s);
    }
    state.SetItemsProcessed(state.iterations() * Entries);
}
BENCHMARK(BM_ZlibInflateOnly)->Unit(benchmark::kMillisecond);

// A loader whose transports are never used: the bench drives only the queue step.
class QueueLoader : public AB::AssetLoaderBase
{
public:
    // Builds each record by hand and marks it loaded with a small in-memory bundle, so no transfer
    // is needed. The manifest can stay empty because the records do not come from requests.
    void Fill(int records)
    {
        assetBundleManifest = std::make_shared<AB::CustomAssetBundleManifest>();
        StartRequest();
        for (int i = 0; i < records; ++i)
        {
            const std::string name = "bundle" + std::to_string(i);
            auto record = std::make_shared<AB::CachedAssetBundleData>(name, nullptr, nullptr, nullptr);
            record->LoadCompleted(Engine::AssetBundle::LoadFromMemory(
                                      Engine::AssetBundleBuilder(name).AddText(name, "x").Build(), name)
                                      .Bundle);
            cachedAssetList.push_back(record);
        }
    }
    void LoadAsset(const std::string&, const std::string&, const std::string&, bool, AB::AssetCompletedEvent,
                   AB::ErrorEvent, AB::RetryHandlingDelegate) override
    {
    }
    void LoadMainAsset(const std::string&, const std::string&, bool, AB::AssetCompletedEvent, AB::ErrorEvent,
                       AB::RetryHandlingDelegate) override
    {
    }
    void LoadScene(const std::string&, const std::string&, Engine::LoadSceneMode, AB::SceneCompletedEvent,
                   AB::ErrorEvent) override
    {
    }

protected:
    void LoadManifest(const std::string&, AB::BundleCompletedEvent, AB::ErrorEvent) override {}
    void LoadCustomManifest(const std::string&, AB::ManifestCompletedEvent, AB::ErrorEvent) override {}
    void LoadBundle(const AB::CachedAssetBundleData::Ptr&, AB::BundleCompletedEvent, AB::ErrorEvent) override
    {
    }
};

void BM_QueueStep1000Records(benchmark::State& state)
{
    auto* loader = Engine::GameObject::Create("QueueBench")->AddComponent<QueueLoader>();
    loader->Fill(1000);
    for (auto _ : state)
        loader->StepQueue();
    state.SetLabel("1,000 loaded records, nothing to start");
}
BENCHMARK(BM_QueueStep1000Records)->Unit(benchmark::kMicrosecond);

} // namespace
