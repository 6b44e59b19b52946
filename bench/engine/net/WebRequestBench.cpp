// WebRequest beside a bare libcurl easy transfer of the same file, and the
// per-frame cost of polling while transfers wait on the server. Each side
// makes one untimed transfer before timing, so neither meets a cold server or
// page cache; the stalled answers end when their requests are aborted, so the
// benchmarks may run in any order (--benchmark_enable_random_interleaving).
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include "engine/net/WebRequest.h"
#include "tests/engine/net/NetTestSupport.h"

namespace
{

// Times a 10 MB download three ways against one in-process server: plain libcurl, a WebRequest
// driven by polling, and a blocking WebRequest. A fourth benchmark keeps requests open on a
// stalled path and times the polling alone. The benchmarks call Served::Instance() before their
// timed loops, so starting the server is not measured. The downloads compare the body with
// FileSize, so a short transfer is reported as an error and not as a fast result.
constexpr std::size_t FileSize = 10 * 1024 * 1024;

struct Served
{
    Engine::Testing::TempFolder folder;
    Tools::AssetServer server{folder.Path()};
    Served()
    {
        folder.Write("big.bin", NetTest::PatternBytes(FileSize));
        folder.Write("stall.bin", "x");
        server.Stall("/stall.bin");
        server.Start();
    }
    static Served& Instance()
    {
        static Served served;
        return served;
    }
};

// The bare side's receiving buffer: like WebRequest, it reserves the whole
// body from Content-Length when the first bytes arrive.
struct BareBody
{
    CURL* Easy = nullptr;
    std::vector<std::uint8_t> Bytes;
};

size_t Append(char* data, size_t size, size_t count, void* user)
{
    auto& body = *static_cast<BareBody*>(user);
    // The buffer is empty only on the first call, so the length is asked for once. It stays -1
    // when the size is unknown, and the vector then grows as data arrives.
    if (body.Bytes.empty())
    {
        curl_off_t length = -1;
        if (curl_easy_getinfo(body.Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length > 0)
            body.Bytes.reserve(static_cast<std::size_t>(length));
    }
    body.Bytes.insert(body.Bytes.end(), data, data + size * count);
    // libcurl aborts the transfer if the callback returns any other number than the bytes it was
    // given.
    return size * count;
}

bool BareGet(const std::string& url)
{
    BareBody body;
    CURL* easy = curl_easy_init();
    body.Easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    const bool ok = curl_easy_perform(easy) == CURLE_OK && body.Bytes.size() == FileSize;
    curl_easy_cleanup(easy);
    benchmark::DoNotOptimize(body.Bytes.data());
    return ok;
}

bool PolledGet(const std::string& url)
{
    auto request = Engine::WebRequest::Get(url);
    request->Send();
    while (!request->IsDone())
    {
        Engine::WebRequest::PollAll(); // one frame
        Engine::WebRequest::Wait(1);
    }
    benchmark::DoNotOptimize(request->Body().data());
    return request->Error().empty() && request->Body().size() == FileSize;
}

void BM_BareCurlEasyGet10MB(benchmark::State& state)
{
    const std::string url = Served::Instance().server.BaseUrl() + "/big.bin";
    BareGet(url); // warm
    for (auto _ : state)
        if (!BareGet(url))
            state.SkipWithError("bare transfer failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize));
}
BENCHMARK(BM_BareCurlEasyGet10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WebRequestGet10MB(benchmark::State& state)
{
    const std::string url = Served::Instance().server.BaseUrl() + "/big.bin";
    PolledGet(url); // warm
    for (auto _ : state)
        if (!PolledGet(url))
            state.SkipWithError("WebRequest transfer failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize));
}
BENCHMARK(BM_WebRequestGet10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WebRequestBlockingGet10MB(benchmark::State& state)
{
    const std::string url = Served::Instance().server.BaseUrl() + "/big.bin";
    Engine::WebRequest::Get(url)->SendBlocking(); // warm
    for (auto _ : state)
    {
        auto request = Engine::WebRequest::Get(url);
        request->SendBlocking();
        if (!request->Error().empty() || request->Body().size() != FileSize)
            state.SkipWithError("WebRequest transfer failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize));
}
BENCHMARK(BM_WebRequestBlockingGet10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame's PollAll() while 8 requests wait on stalled answers.
void BM_IdlePollWith8InFlight(benchmark::State& state)
{
    const std::string url = Served::Instance().server.BaseUrl() + "/stall.bin";
    std::vector<std::shared_ptr<Engine::WebRequest>> requests;
    for (int i = 0; i < 8; ++i)
    {
        requests.push_back(Engine::WebRequest::Get(url));
        requests.back()->Send();
    }
    // Let the connections open and the headers arrive before measuring.
    for (int i = 0; i < 100; ++i)
    {
        Engine::WebRequest::PollAll();
        Engine::WebRequest::Wait(2);
    }
    for (auto _ : state)
        Engine::WebRequest::PollAll();
    // The count is taken over the whole class, so requests left from an earlier run would show up
    // here too.
    if (Engine::WebRequest::InFlightCount() != 8)
        state.SkipWithError("requests ended while measuring");
    // The benchmark library may call this function several times to settle the iteration count,
    // and each call expects exactly 8 requests in flight.
    for (auto& r : requests)
        r->Abort();
}
BENCHMARK(BM_IdlePollWith8InFlight)->Unit(benchmark::kMicrosecond);

} // namespace
