// Encode + decode of a 4 KB request/response through the client's pipelines,
// beside the bare primitives (OpenSSL AES-256-CBC, zlib gzip/gunzip,
// HMAC-SHA256, Base64) composed directly; and a three-command handshake
// against the reference game server on loopback.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <zlib.h>

#include "engine/core/testing/FrameRunner.h"
#include "engine/net/WebRequest.h"
#include "engine/storage/PreferenceStore.h"
#include "qn/config/BasicConfig.h"
#include "qn/network/Commands.h"
#include "qn/network/NetworkManager.h"
#include "qn/persistence/SaveDataContext.h"
#include "tools/gameserver/GameServer.h"

using namespace QN::Network;

namespace
{
// 40 characters long. AES-256 reads just the first 32 as its key, while BareHmac signs with all
// 40.
const std::string Key = "0123456789abcdef0123456789ABCDEFwxyz!@#$";

// A request record with a 4 KB payload.
class BigApi : public CommandBase::ApiBase
{
public:
    BigApi()
    {
        // Appends until at least 4000 characters are there: "item0,", "item7919,", "item5831," and
        // so on. An entry has at most 10 characters, so the payload ends between 4000 and 4009.
        // The numbers vary but are the same on every run, which keeps the compression work
        // repeatable.
        for (int i = 0; payload.size() < 4000; ++i)
            payload += "item" + std::to_string(i * 7919 % 10007) + ",";
    }
    void Visit(Engine::FieldVisitor& v) override
    {
        // The base record's fields are visited first, so they take part in the JSON along with the
        // payload.
        ApiBase::Visit(v);
        v.Field("payload", payload);
    }
    std::string payload;
};
// Request and response share one record type, which lets the benchmarks read an encoded request
// back as if it were the reply.
class BigCommand : public ApiCommand<BigApi, NoUserData, NoExtraData>
{
public:
    std::string ApiName() const override { return "bench/big"; }
};

void Prepare()
{
    // Runs once per process. A later call does not bring back this network config after
    // BM_Handshake has installed its own.
    static bool done = false;
    if (done)
        return;
    done = true;
    auto basic = std::make_shared<QN::BasicConfig>();
    basic->SetEncryptHashKey("bench-record-key-0123");
    QN::BasicConfig::SetInstance(basic);
    NetworkConfig config;
    // The endpoint is only a placeholder to complete the config; BM_Handshake replaces it with the
    // port its server really listens on.
    config.settingList.emplace_back(NetworkType::VM, ProtocolType::Http, "127.0.0.1:1", Key);
    NetworkManager::SetConfig(config);
}

// --- bare primitives ---------------------------------------------------------
std::vector<unsigned char> BareAes(const std::vector<unsigned char>& in, const unsigned char* iv, bool enc)
{
    // One routine for both directions, chosen by enc. A new context per call is part of the
    // measured cost.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(Key.data()), iv,
                      enc);
    // Padding adds 1 to 16 bytes when encrypting, a full block if the input is already a multiple
    // of 16: 32 bytes become 48.
    std::vector<unsigned char> out(in.size() + 16);
    int n = 0, f = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &f);
    EVP_CIPHER_CTX_free(ctx);
    // Update and Final each report what they wrote; the sum is the true length, with the padding
    // added or stripped.
    out.resize(static_cast<std::size_t>(n + f));
    return out;
}
std::string BareBase64(const std::vector<unsigned char>& in)
{
    // Every started group of 3 bytes gives 4 characters, and one more byte holds the terminator
    // that EVP_EncodeBlock writes. 16 bytes need 24 + 1 = 25; the resize below drops the
    // terminator again.
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), in.data(), static_cast<int>(in.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}
std::vector<unsigned char> BareUnbase64(const std::string& in)
{
    std::vector<unsigned char> out(in.size() / 4 * 3 + 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(in.data()),
                                  static_cast<int>(in.size()));
    // EVP_DecodeBlock counts padding as decoded zero bytes, so they are taken off here. 24
    // characters ending in "==" decode to 18, less 2 gives the original 16.
    std::size_t pad = (!in.empty() && in.back() == '=') + (in.size() > 1 && in[in.size() - 2] == '=');
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}
std::vector<unsigned char> BareGzip(const std::string& in)
{
    z_stream zs{};
    // Window bits of 31 are 15 for the largest window plus 16 for a gzip header and trailer
    // instead of the zlib ones. BareGunzip passes the same value.
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // Sized from deflateBound so that a single deflate call with Z_FINISH can write the whole
    // stream.
    std::vector<unsigned char> out(deflateBound(&zs, static_cast<uLong>(in.size())) + 32);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}
std::string BareGunzip(const std::vector<unsigned char>& in)
{
    z_stream zs{};
    inflateInit2(&zs, 31);
    std::string out;
    unsigned char chunk[1024];
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    int rc = Z_OK;
    // Expects one complete gzip stream, as BareGzip makes it, because the loop ends at
    // Z_STREAM_END. Output comes in chunks of up to 1024 bytes: 2500 bytes arrive as 1024, 1024
    // and 452.
    while (rc != Z_STREAM_END)
    {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(reinterpret_cast<char*>(chunk), sizeof chunk - zs.avail_out);
    }
    inflateEnd(&zs);
    return out;
}
std::string BareHmac(const std::vector<unsigned char>& body)
{
    unsigned char mac[32];
    unsigned len = 0;
    HMAC(EVP_sha256(), Key.data(), static_cast<int>(Key.size()), body.data(), body.size(), mac, &len);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i)
    {
        // High half of the byte first, in lowercase: 0xa5 becomes "a5", and the 32 byte digest
        // becomes 64 characters.
        out += hex[mac[i] >> 4];
        out += hex[mac[i] & 15];
    }
    return out;
}

void BM_BarePrimitives(benchmark::State& state)
{
    Prepare();
    BigCommand command;
    command.Request().SetRequired();
    for (auto _ : state)
    {
        // The same work as the pipelines: JSON of the record, encrypt, Base64,
        // gzip, sign; then verify, gunzip, un-Base64, decrypt, read the JSON.
        const std::string json = Engine::JsonUtility::ToJson(command.Request());
        unsigned char iv[16];
        RAND_bytes(iv, 16);
        std::vector<unsigned char> plain(json.begin(), json.end());
        // The random IV goes in front of the ciphertext, so the receiving half can find it without
        // a separate field.
        std::vector<unsigned char> sealed(iv, iv + 16);
        const auto cipher = BareAes(plain, iv, true);
        sealed.insert(sealed.end(), cipher.begin(), cipher.end());
        const auto body = BareGzip(BareBase64(sealed));
        const std::string hash = BareHmac(body);
        benchmark::DoNotOptimize(hash);

        // The digest is computed a second time on purpose: sender and receiver each hash the body,
        // and both costs belong to a round trip.
        if (BareHmac(body) != hash)
            state.SkipWithError("hash");
        const auto raw = BareUnbase64(BareGunzip(body));
        // Undoes the sealing: the first 16 bytes are the IV, handed to BareAes through raw.data(),
        // and the rest is ciphertext.
        const std::vector<unsigned char> c(raw.begin() + 16, raw.end());
        const auto decrypted = BareAes(c, raw.data(), false);
        BigCommand::ResponseBody response;
        Engine::JsonUtility::FromJsonOverwrite(
            std::string_view(reinterpret_cast<const char*>(decrypted.data()), decrypted.size()), response);
        benchmark::DoNotOptimize(response);
    }
}
BENCHMARK(BM_BarePrimitives)->Unit(benchmark::kMicrosecond);

void BM_Pipelines(benchmark::State& state)
{
    Prepare();
    BigCommand command;
    command.Request().SetRequired();
    // Encoder and decoder are built once, outside the loop, so the time covers their use and not
    // their construction.
    auto encoder = NetworkManager::BuildEncoder(Key);
    auto activity = std::make_shared<NetworkActivity>(Key);
    auto decoder = NetworkManager::BuildDecoder(activity);
    for (auto _ : state)
    {
        HttpDataPtr request = encoder->Encode(command.Request());
        const Bytes body = request->GetBody();
        const auto headers = request->GetHeaders();
        // The request bytes come back as a response signed alike.
        HeaderMap responseHeaders;
        responseHeaders.Add("QNF_RESULT", "0");
        // The encoder's own signature is returned under the response header's name. It matches
        // because the body is passed back unchanged; altering the body here would also need a new
        // hash.
        responseHeaders.Add("QNFHASH", *headers->Find("hash"));
        DecodedDataPtr decoded = decoder->Decode(HttpData::FromWWW(ReceivedResponse{body, responseHeaders}));
        auto response = decoded->Get<BigCommand::ResponseBody>();
        benchmark::DoNotOptimize(response);
    }
}
BENCHMARK(BM_Pipelines)->Unit(benchmark::kMicrosecond);

void BM_Handshake(benchmark::State& state)
{
    Prepare();
    // Server and client are given the same key, since each must read what the other encrypts and
    // signs.
    QN::Tools::GameServer server(Key);
    const int port = server.Start();
    // The process id in the folder name keeps benchmark processes running at the same time out of
    // each other's saved data.
    const auto folder = std::filesystem::temp_directory_path() / ("qn-bench-" + std::to_string(::getpid()));
    Engine::PreferenceStore store(Engine::PreferenceStore::FileInFolder(folder));
    QN::SaveDataContext::SetStore(&store);
    NetworkConfig config;
    config.timeoutSeconds = 5.0f;
    // Start returns the port in use, so the config can only be written once the server is running.
    config.settingList.emplace_back(NetworkType::VM, ProtocolType::Http, "127.0.0.1:" + std::to_string(port),
                                    Key);
    NetworkManager::SetConfig(config);
    Engine::Testing::FrameRunner runner;
    for (auto _ : state)
    {
        NetworkManager::Reset(); // a new installation: all three commands run
        int done = 0;
        for (auto command : std::vector<std::shared_ptr<CommandBase>>{
                 std::make_shared<GateOpen>(), std::make_shared<UserEntry>(), std::make_shared<UserLogin>()})
        {
            // The callbacks hold references to locals of this iteration, so the loop below waits
            // for all three successes before they go out of scope.
            command->SucceededEvent = [&] { ++done; };
            command->ErrorEvent = [&](const NetworkException&) { state.SkipWithError("handshake failed"); };
            command->Start();
        }
        while (done < 3)
        {
            // Commands advance only as frames are stepped; the short wait between frames gives the
            // network time to deliver without spinning.
            runner.Step(1);
            Engine::WebRequest::Wait(1);
        }
    }
    // The manager goes first and the store is detached next, while the local store they were set
    // up with still exists. The folder is deleted last.
    NetworkManager::DestroyInstance();
    QN::SaveDataContext::SetStore(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Handshake)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
