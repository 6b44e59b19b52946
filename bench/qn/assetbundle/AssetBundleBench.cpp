// The asset-bundle framework beside the bare library calls, in one run:
// - reading a manifest of 10k, 100k and 1M entries with random dependencies
//   (as a real build makes) and with cache-friendly neighbours, each beside
//   the bare zlib inflate of the same file into a fresh buffer of the right
//   size;
// - registering a request whose bundle needs about 1,300 and 3,000 others
//   (time, and the memory the records hold afterwards);
// - the loader's per-frame queue step over 1,000 loaded records.
#include <cstdint>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/AssetBundleBuilder.h"
#include "engine/core/GameObject.h"
#include "qn/assetbundle/AssetLoaderBase.h"
#include "qn/assetbundle/CustomAssetBundleManifest.h"
#include "qn/config/BasicConfig.h"
#include "tests/qn/assetbundle/TransportFreeLoader.h"

namespace
{

namespace AB = QN::AssetBundle;

std::string NameOf(int i)
{
    return "bundles/group" + std::to_string(i / 10) + "/item" + std::to_string(i);
}

enum class Shape
{
    Random,     // 0 to 4 dependencies on random earlier entries
    Neighbours, // the one and the eleventh before: cache-friendly
};

AB::CustomAssetBundleManifest Build(int entries, Shape shape, std::uint32_t seed = 17)
{
    std::mt19937 random(seed);
    AB::CustomAssetBundleManifest m;
    for (int i = 0; i < entries; ++i)
    {
        std::vector<std::string> deps;
        if (shape == Shape::Neighbours)
        {
            if (i > 0)
                deps.push_back(NameOf(i - 1));
            if (i > 10)
                deps.push_back(NameOf(i - 11));
        }
        else if (i > 0)
        {
            const int count = std::uniform_int_distribution<int>(0, 4)(random);
            for (int k = 0; k < count; ++k)
            {
                const std::string dependency = NameOf(std::uniform_int_distribution<int>(0, i - 1)(random));
                if (std::find(deps.begin(), deps.end(), dependency) == deps.end())
                    deps.push_back(dependency);
            }
        }
        m.Add(NameOf(i), std::move(deps), AB::BundleHash::Compute(std::to_string(i)), 1000 + i, i % 2 == 0);
    }
    return m;
}

const std::vector<std::uint8_t>& ManifestFile(int entries, Shape shape)
{
    static std::map<std::pair<int, Shape>, std::vector<std::uint8_t>> files;
    auto& bytes = files[{entries, shape}];
    if (bytes.empty())
        bytes = Build(entries, shape).Serialize();
    return bytes;
}

void QuietLog()
{
    auto config = std::make_shared<QN::BasicConfig>();
    config->SetIsDebugMode(false);
    QN::BasicConfig::SetInstance(config);
}

template <Shape S> void BM_ReadManifest(benchmark::State& state)
{
    QuietLog();
    const int entries = static_cast<int>(state.range(0));
    const auto& bytes = ManifestFile(entries, S);
    for (auto _ : state)
    {
        auto m = std::make_unique<AB::CustomAssetBundleManifest>(bytes);
        benchmark::DoNotOptimize(m->InfoDic().size());
        state.PauseTiming(); // freeing the entries is not part of reading
        m.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * entries);
    state.counters["ns/entry"] =
        benchmark::Counter(static_cast<double>(state.iterations() * entries),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// zlib alone: gzip inflate of the same file into a buffer of the right size,
// a fresh one per read as the reader's own (its pages are first touched by the
// inflate, as the reader's are; freeing it is outside the clock on both sides).
template <Shape S> void BM_ZlibInflateOnly(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    const auto& bytes = ManifestFile(entries, S);
    std::size_t size = 0;
    {
        z_stream s{};
        inflateInit2(&s, 31);
        std::vector<std::uint8_t> probe(256u << 20);
        s.next_in = const_cast<Bytef*>(bytes.data());
        s.avail_in = static_cast<uInt>(bytes.size());
        s.next_out = probe.data();
        s.avail_out = static_cast<uInt>(probe.size());
        inflate(&s, Z_FINISH);
        size = s.total_out;
        inflateEnd(&s);
    }
    for (auto _ : state)
    {
        auto out = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        z_stream s{};
        inflateInit2(&s, 31);
        s.next_in = const_cast<Bytef*>(bytes.data());
        s.avail_in = static_cast<uInt>(bytes.size());
        s.next_out = out.get();
        s.avail_out = static_cast<uInt>(size);
        benchmark::DoNotOptimize(inflate(&s, Z_FINISH));
        inflateEnd(&s);
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * entries);
    state.counters["ns/entry"] =
        benchmark::Counter(static_cast<double>(state.iterations() * entries),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The first dependency walk over a freshly read manifest: a cycle search over
// every entry, as `qn bundle inspect` and the loader's first request make.
template <Shape S> void BM_FirstWalkAfterRead(benchmark::State& state)
{
    QuietLog();
    const int entries = static_cast<int>(state.range(0));
    const auto& bytes = ManifestFile(entries, S);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto m = std::make_unique<AB::CustomAssetBundleManifest>(bytes);
        state.ResumeTiming();
        benchmark::DoNotOptimize(m->FindCycle().size());
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["ns/entry"] =
        benchmark::Counter(static_cast<double>(state.iterations() * entries),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

#define MANIFEST_SIZES ->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)
BENCHMARK_TEMPLATE(BM_FirstWalkAfterRead, Shape::Random) MANIFEST_SIZES;
BENCHMARK_TEMPLATE(BM_ReadManifest, Shape::Random) MANIFEST_SIZES;
BENCHMARK_TEMPLATE(BM_ZlibInflateOnly, Shape::Random) MANIFEST_SIZES;
BENCHMARK_TEMPLATE(BM_ReadManifest, Shape::Neighbours) MANIFEST_SIZES;
BENCHMARK_TEMPLATE(BM_ZlibInflateOnly, Shape::Neighbours) MANIFEST_SIZES;

// The bench drives the loader's queue and requests only.
class QueueLoader : public AssetBundleTest::TransportFreeLoader
{
public:
    void Fill(int records)
    {
        UseManifest(std::make_shared<AB::CustomAssetBundleManifest>());
        StartRequest();
        for (int i = 0; i < records; ++i)
        {
            const std::string name = "bundle" + std::to_string(i);
            auto record = std::make_shared<AB::CachedAssetBundleData>(name, nullptr, nullptr, nullptr);
            record->LoadCompleted(Engine::AssetBundle::LoadFromMemory(
                                      Engine::AssetBundleBuilder(name).AddText(name, "x").Build(), name)
                                      .Bundle);
            AppendRecord(record);
        }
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

// A random manifest of 4,000 entries and the entry
// whose dependencies number closest to `wanted`.
struct RequestCase
{
    std::shared_ptr<AB::CustomAssetBundleManifest> Manifest;
    std::string Bundle;
    std::size_t Dependencies = 0;
};

const RequestCase& CaseNeeding(std::size_t wanted)
{
    static std::map<std::size_t, RequestCase> cases;
    auto& c = cases[wanted];
    if (c.Manifest)
        return c;
    // Two dependencies among the 50 entries before: a deep graph, in which a
    // late bundle needs almost everything before it (the hard case: every
    // dependency's own request holds its whole closure).
    std::mt19937 random(5);
    auto m = std::make_shared<AB::CustomAssetBundleManifest>();
    constexpr int Entries = 4'000;
    for (int i = 0; i < Entries; ++i)
    {
        std::vector<std::string> deps;
        for (int k = 0; i > 0 && k < 2; ++k)
        {
            const std::string dependency =
                NameOf(std::uniform_int_distribution<int>(std::max(0, i - 50), i - 1)(random));
            if (std::find(deps.begin(), deps.end(), dependency) == deps.end())
                deps.push_back(dependency);
        }
        m->Add(NameOf(i), std::move(deps), AB::BundleHash::Compute(std::to_string(i)), 1000, false);
    }
    AB::CustomAssetBundleManifest::DependencyWalk walk(*m);
    std::vector<std::uint32_t> all;
    std::size_t best = SIZE_MAX;
    for (std::uint32_t i = 0; i < Entries; ++i)
    {
        walk.From(i, all);
        const std::size_t distance = all.size() > wanted ? all.size() - wanted : wanted - all.size();
        if (distance < best)
        {
            best = distance;
            c.Bundle = m->InfoDic().at(i).first;
            c.Dependencies = all.size();
        }
    }
    c.Manifest = std::move(m);
    return c;
}

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Registering the request of a bundle before its first transfer: every
// dependency gets its record and holds, in the order the queue loads them.
void BM_RegisterRequest(benchmark::State& state)
{
    QuietLog();
    const RequestCase& c = CaseNeeding(static_cast<std::size_t>(state.range(0)));
    auto* loader = Engine::GameObject::Create("RequestBench")->AddComponent<QueueLoader>();
    loader->UseManifest(c.Manifest);
    double heldBytes = 0;
    for (auto _ : state)
    {
        const std::size_t before = HeapInUse();
        auto record = loader->Ask(c.Bundle, [](const AB::AssetBundleException&) {});
        state.PauseTiming();
        heldBytes = static_cast<double>(HeapInUse() - before);
        benchmark::DoNotOptimize(record);
        record.reset();
        loader->Release();
        loader->UseManifest(c.Manifest);
        state.ResumeTiming();
    }
    state.counters["dependencies"] = static_cast<double>(c.Dependencies);
    state.counters["held MiB"] = heldBytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_RegisterRequest)->Arg(1'324)->Arg(2'999)->Unit(benchmark::kMillisecond);

} // namespace
