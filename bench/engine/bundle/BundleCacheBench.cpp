// Serving a bundle from the bundle cache beside reading the cached file directly.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <random>

#include "engine/bundle/AssetBundleBuilder.h"
#include "engine/bundle/BundleCache.h"
#include "engine/bundle/BundleRequest.h"
#include "engine/bundle/RawAssets.h"
#include "tests/engine/net/NetTestSupport.h"

namespace
{

// Set-up shared by the benchmarks below: a local server, a cache filled by one download and the
// path of the cached file. Members are built in declaration order, so both folders exist before
// the server and the cache take their paths, and they outlive them on destruction.
struct Cached
{
    Engine::Testing::TempFolder served;
    Engine::Testing::TempFolder persistent;
    Tools::AssetServer server{served.Path()};
    Engine::BundleCache cache{persistent.Path()};
    Engine::Hash128 version = Engine::Hash128::Compute(std::string_view("bench"));
    std::string url;
    std::filesystem::path file;

    Cached()
    {
        // 16 assets of 256 KiB of noise: about 4 MiB on disk, as compression cannot shrink it.
        Engine::AssetBundleBuilder builder("stage");
        // The fixed seed gives the same noise in each run, which keeps results comparable.
        std::mt19937 random(7);
        for (int i = 0; i < 16; ++i)
        {
            std::string noise(256 * 1024, '\0');
            for (auto& ch : noise)
                ch = static_cast<char>(random());
            // The first asset shares the bundle's name, "stage"; the others are "part1" to
            // "part15".
            builder.AddText(i == 0 ? "stage" : "part" + std::to_string(i), noise);
        }
        const auto bytes = builder.Build();
        served.Write("stage", std::string(bytes.begin(), bytes.end()));
        server.Start();
        url = server.BaseUrl() + "/stage";
        // This download fills the cache. The cached file is looked up only after the request is
        // done, since the result is dereferenced unchecked.
        auto first = Engine::BundleRequest::Web(url, version, cache);
        NetTest::PumpUntil([&] { return first->IsDone(); });
        file = *cache.CachedFile(url, version);
        // Forgets the filling download, so that a later count above zero means a load went to the
        // server.
        server.ClearLog();
    }
    static Cached& Instance()
    {
        // Built by whichever benchmark runs first, before its timed loop starts.
        static Cached cached;
        return cached;
    }
};

// The baseline: each iteration opens the file and copies all its bytes into memory, without
// interpreting them.
void BM_ReadCachedFileDirectly(benchmark::State& state)
{
    auto& c = Cached::Instance();
    for (auto _ : state)
    {
        std::ifstream in(c.file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(c.file));
}
BENCHMARK(BM_ReadCachedFileDirectly)->Unit(benchmark::kMicrosecond);

void BM_BundleRequestCacheHit(benchmark::State& state)
{
    auto& c = Cached::Instance();
    for (auto _ : state)
    {
        auto request = Engine::BundleRequest::Web(c.url, c.version, c.cache);
        while (!request->IsDone())
        {
            // Polling in this loop takes the place of the game's frames, so the time includes any
            // waiting between polls.
            Engine::WebRequest::PollAll();
            Engine::WebRequest::Wait(1);
        }
        // Both are checked, as a hit whose bundle failed to open would otherwise be timed as a
        // success.
        if (!request->FromCache() || !request->Bundle())
            state.SkipWithError("not served from the cache");
        benchmark::DoNotOptimize(request->Bundle().get());
    }
    if (c.server.RequestCount("/stage") != 0)
        state.SkipWithError("a cached load reached the server");
}
BENCHMARK(BM_BundleRequestCacheHit)->Unit(benchmark::kMicrosecond);

// Repeats the cache hit and also loads the main asset, so the difference from
// BM_BundleRequestCacheHit is the cost of that load.
void BM_BundleRequestCacheHitAndMainAsset(benchmark::State& state)
{
    auto& c = Cached::Instance();
    for (auto _ : state)
    {
        auto request = Engine::BundleRequest::Web(c.url, c.version, c.cache);
        while (!request->IsDone())
        {
            Engine::WebRequest::PollAll();
            Engine::WebRequest::Wait(1);
        }
        // The text is null without a bundle too, so the check below catches either failure.
        auto text = request->Bundle() ? request->Bundle()->LoadMainAsset<Engine::TextAsset>() : nullptr;
        if (!text)
            state.SkipWithError("main asset missing");
        benchmark::DoNotOptimize(text.get());
    }
}
BENCHMARK(BM_BundleRequestCacheHitAndMainAsset)->Unit(benchmark::kMicrosecond);

} // namespace
