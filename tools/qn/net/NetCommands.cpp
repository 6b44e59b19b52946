// qn wire encode|decode: request and response bodies of the game server's
// wire format under a given shared key. qn net handshake: gate/open,
// user/entry and user/login against a server through the real network
// manager in a headless frame loop. Keys are read from files or environment
// variables, never from the command line, and never printed.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "engine/json/JsonUtility.h"
#include <CLI/CLI.hpp>

#include "engine/core/testing/FrameRunner.h"
#include "engine/net/WebRequest.h"
#include "engine/storage/PreferenceStore.h"
#include "qn/config/BasicConfig.h"
#include "qn/network/Commands.h"
#include "qn/network/NetworkManager.h"
#include "qn/network/NetworkResponseKeys.h"
#include "qn/network/RequestEncoder.h"
#include "qn/network/ResponseDecoder.h"
#include "qn/persistence/Base64.h"
#include "qn/persistence/SaveDataContext.h"
#include "tools/qn/CommandGroup.h"
#include "tools/qn/ToolIO.h"

namespace QN::Tool
{
namespace
{
using Json = Engine::OrderedJson;
using namespace QN::Network;

constexpr const char* KeyVariable = "QN_NETWORK_INITIAL_SHARED_KEY";

// The key itself is not an option here; the command line carries just the place to read it from.
struct KeyOptions
{
    std::string keyFile;
    std::string keyEnv = KeyVariable;
};

void AddKeyOptions(CLI::App& cmd, KeyOptions& o)
{
    cmd.add_option("--key-file", o.keyFile, "file holding the shared key (ends trimmed)");
    cmd.add_option("--key-env", o.keyEnv, "environment variable holding the shared key")
        ->capture_default_str();
}

std::string ReadKey(const KeyOptions& o)
{
    std::string key;
    if (!o.keyFile.empty())
        key = Trim(ReadFile(o.keyFile));
    else if (const char* env = std::getenv(o.keyEnv.c_str()))
        key = env;
    if (key.empty())
        throw UsageError("no shared key: set " + o.keyEnv + " or pass --key-file (at least 32 characters)");
    return key;
}

// Assigns by name, so if a name came up twice the later value would stand.
Json HeadersJson(const HeaderMap& headers)
{
    Json out = Json::object();
    for (const auto& [name, value] : headers)
        out[name] = value;
    return out;
}

// Encode and decode share one Options object. That works because exactly one subcommand is
// accepted per run, so the two do not write to the same fields together.
void AddWireCommands(CLI::App& group)
{
    struct Options
    {
        KeyOptions key;
        std::string inFile = "-";
        std::string outFile;
        std::string sid;
        std::string hash;
        bool request = false;
        std::string base64;
    };
    auto o = std::make_shared<Options>();

    auto* encode =
        group.add_subcommand("encode", "JSON text to a signed, encrypted, compressed body; prints the "
                                       "headers and the body as Base64 (or writes the body to --out)");
    AddKeyOptions(*encode, o->key);
    encode->add_option("--in,-i", o->inFile, "JSON file, - for standard input")->capture_default_str();
    encode->add_option("--sid", o->sid, "session identifier to send as the sid header");
    encode->add_option("--out,-o", o->outFile, "write the raw body bytes to this file");
    // Builds the body with the RequestEncoder layers, then prints a JSON report with the headers
    // and either the Base64 body or, with --out, just its size.
    encode->callback(
        [o]
        {
            const std::string key = ReadKey(o->key);
            const std::string text = Trim(ReadFile(o->inFile));
            // Parsing first turns bad input into a clear error before anything is encrypted, and
            // gives a value that can be written out again in compact form.
            Json parsed;
            try
            {
                parsed = Engine::JsonUtility::Parse(text);
            }
            catch (const std::exception& e)
            {
                throw ToolError("input is not JSON: " + std::string(e.what()));
            }
            using T = const std::string;
            // The innermost layer: it turns the JSON text into bytes and sets the content type.
            // The wire layers are wrapped around it and work on what it returns.
            RequestEncoderPtr<T> json = RequestEncoder::Create<T>(
                [](T& body) -> HttpDataPtr
                {
                    auto headers = std::make_shared<HeaderMap>();
                    headers->Add("Content-Type", "application/json");
                    return std::make_shared<SimpleHttpData>(ToBytes(body), headers, body);
                });
            RequestEncoderPtr<T> encoder = RequestEncoder::AddWireLayers<T>(json, key);
            // The sid header is wrapped around the wire layers and left out entirely when no
            // session is given.
            if (!o->sid.empty())
                encoder = RequestEncoder::AddHeader<T>(encoder, "sid", o->sid);
            HttpDataPtr data;
            try
            {
                // The body is made from the reprinted JSON, not from the input text: `{ "a": 1 }`
                // is sent as `{"a":1}`, so spacing in the input does not affect the result.
                const std::string compact = parsed.dump();
                data = encoder->Encode(compact);
            }
            catch (const NetworkException& e)
            {
                throw ToolError(ToString(e.ClientErrorType()) + ": " + e.Message());
            }
            const Bytes body = data->GetBody();
            Json out = {{"headers", HeadersJson(*data->GetHeaders())}, {"bodyBytes", body.size()}};
            // bodyBytes above counts the raw bytes, not the longer Base64 text. With --out the
            // report still goes to standard output, since the headers are needed along with the
            // file.
            if (o->outFile.empty())
                out["bodyBase64"] = QN::Base64::Encode(body);
            else
                WriteFile(o->outFile, ToText(body));
            std::cout << out.dump(2) << "\n";
        });

    auto* decode =
        group.add_subcommand("decode", "a body back to its JSON: signature check, gunzip, decryption");
    AddKeyOptions(*decode, o->key);
    decode->add_option("--in,-i", o->inFile, "raw body file, - for standard input")->capture_default_str();
    decode->add_option("--base64", o->base64, "the body as Base64 text instead of --in");
    decode->add_option("--hash", o->hash, "signature header value to verify (QNFHASH or hash)");
    decode->add_flag("--request", o->request, "the body is a request (the signature header is \"hash\")");
    // Takes the body from Base64 text or a file, opens it with or without a signature check, and
    // prints the content as JSON where it parses.
    decode->callback(
        [o]
        {
            const std::string key = ReadKey(o->key);
            Bytes body;
            // --base64 wins over --in, so the default of standard input is not read when it is
            // given.
            if (!o->base64.empty())
                body = QN::Base64::Decode(Trim(o->base64));
            else
                body = ToBytes(ReadFile(o->inFile));
            HeaderMap headers;
            // hashName only affects the wording of the report. The value itself is stored under
            // HashKey below, for requests as well, before the layers are opened.
            const char* hashName = o->request ? "hash" : NetworkResponseKeys::HashKey;
            if (!o->hash.empty())
                headers.Add(NetworkResponseKeys::HashKey, o->hash);
            try
            {
                HttpDataPtr data = HttpData::FromWWW(ReceivedResponse{body, headers});
                // Without a hash there is nothing to compare, so the two remaining steps are done
                // by hand: decompress first, then decrypt, the reverse of the order in which
                // encode applies them. With a hash, OpenWireLayers handles the whole sequence.
                HttpDataPtr opened =
                    o->hash.empty()
                        ? HttpData::Select(
                              HttpData::Select(data, [](const Bytes& b)
                                               { return ResponseDecorder::DecompressedByGZip(b); }),
                              [key](const Bytes& b) { return ResponseDecorder::Decrypt(b, key); })
                        : ResponseDecorder::OpenWireLayers(data, key);
                std::string text = ToText(opened->GetBody());
                // Trailing zero bytes are dropped so that they reach neither the parser nor the
                // text output.
                while (!text.empty() && text.back() == '\0')
                    text.pop_back();
                // This point is reached only if opening the body threw nothing. bodyBytes is the
                // size of the body as received, before decompression.
                Json out = {
                    {"signature", o->hash.empty() ? "not checked" : std::string(hashName) + " verified"},
                    {"bodyBytes", body.size()}};
                // Content that is not JSON is still a result: it is shown under "text" instead of
                // ending the command with an error.
                try
                {
                    out["json"] = Engine::JsonUtility::Parse(text);
                }
                catch (const std::exception&)
                {
                    out["text"] = text;
                }
                std::cout << out.dump(2) << "\n";
            }
            catch (const NetworkException& e)
            {
                throw ToolError(ToString(e.ClientErrorType()) + ": " + e.Message());
            }
        });
    group.require_subcommand(1);
}

void AddNetCommands(CLI::App& group)
{
    struct Options
    {
        KeyOptions key;
        std::string url = "http://127.0.0.1:8080/";
        std::string store = "qn-net.sqlite";
        float timeout = 5.0f;
        int retries = 0;
    };
    auto o = std::make_shared<Options>();
    auto* handshake = group.add_subcommand(
        "handshake",
        "gate/open, user/entry (only without saved credentials) and user/login against a server");
    AddKeyOptions(*handshake, o->key);
    handshake->add_option("--url", o->url, "server base address")->capture_default_str();
    handshake->add_option("--store", o->store, "preference store file holding the saved credentials")
        ->capture_default_str();
    handshake->add_option("--timeout", o->timeout, "seconds per attempt")->capture_default_str();
    handshake->add_option("--retries", o->retries, "further attempts after a warning")->capture_default_str();
    handshake->callback(
        [o]
        {
            const std::string key = ReadKey(o->key);
            const auto scheme = o->url.find("://");
            if (scheme == std::string::npos)
                throw UsageError("--url needs a scheme, for example http://127.0.0.1:8080/: " + o->url);
            std::string host = o->url.substr(scheme + 3);
            host = host.substr(0, host.find('/'));
            const std::string protocol = o->url.substr(0, scheme);
            if (protocol != "http" && protocol != "https")
                throw UsageError("--url scheme must be http or https: " + o->url);

            // The saved record needs the record key of the basic configuration.
            if (BasicConfig::Instance() == nullptr)
            {
                const char* recordKey = std::getenv(BasicConfig::EncryptHashKeyVariable);
                if (recordKey == nullptr || *recordKey == '\0')
                    throw ToolError(std::string("no basic configuration: set ") +
                                    BasicConfig::EncryptHashKeyVariable +
                                    " (16 or more characters) to encrypt the saved credentials");
                auto config = std::make_shared<BasicConfig>();
                config->SetEncryptHashKey(recordKey);
                BasicConfig::SetInstance(config);
            }
            Engine::PreferenceStore store(o->store);
            SaveDataContext::SetStore(&store);
            ::setenv(NetworkConfig::InitialSharedKeyVariable, key.c_str(), 1);

            NetworkConfig config;
            config.timeoutSeconds = o->timeout;
            config.retryCount = o->retries;
            config.settingList.emplace_back(NetworkType::VM,
                                            protocol == "https" ? ProtocolType::Https : ProtocolType::Http,
                                            host, std::string());
            NetworkManager::SetConfig(config);

            Engine::Testing::FrameRunner runner;
            NetworkManager::CreateInstance();
            std::optional<std::string> failure;
            auto run = [&](const std::shared_ptr<CommandBase>& command)
            {
                bool done = false;
                const auto started = std::chrono::steady_clock::now();
                command->SucceededEvent = [&] { done = true; };
                command->ErrorEvent = [&](const NetworkException& e)
                {
                    failure = ToString(e.ClientErrorType()) + " (level " + ToString(e.ErrorLevel()) +
                              ", id " + std::to_string(e.ErrorId()) + ")" +
                              (e.Message().empty() ? "" : ": " + e.Message());
                    done = true;
                };
                // An error handler that interrupts the queue ends the handshake too.
                command->CriticalEvent = [&]
                {
                    if (!failure)
                        failure = "interrupted by an error handler";
                    done = true;
                };
                command->Start();
                while (!done)
                {
                    runner.Step(1);
                    Engine::WebRequest::Wait(2);
                }
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                        .count();
                std::cout << command->ApiName() << ": " << (failure ? "failed: " + *failure : "ok") << " ("
                          << ms << " ms)\n";
                return !failure;
            };

            std::cout << "server: " << o->url << "\nuuid: " << NetworkManager::SaveData().UUID() << "\n";
            bool ok = run(std::make_shared<GateOpen>());
            if (ok && !NetworkManager::IsEntry())
                ok = run(std::make_shared<UserEntry>());
            if (ok)
                ok = run(std::make_shared<UserLogin>());
            const NetworkSaveData& saved = NetworkManager::SaveData();
            std::cout << "saved credentials in " << o->store << ": uuid " << saved.UUID() << ", userId "
                      << (saved.UserId().empty() ? "(none)" : saved.UserId()) << ", password "
                      << (saved.Password().empty()
                              ? "(none)"
                              : "******** (" + std::to_string(saved.Password().size()) + " characters)")
                      << "\n";
            NetworkManager::DestroyInstance();
            SaveDataContext::SetStore(nullptr);
            if (!ok)
                throw ToolError("handshake failed");
        });
    group.require_subcommand(1);
}

// Two separate top-level groups come from this file, each with its own function for adding
// subcommands.
const CommandGroup wireGroup{"wire", "Encode and decode request and response bodies of the game server",
                             &AddWireCommands};
const CommandGroup netGroup{"net", "Talk to a game server through the network client", &AddNetCommands};

} // namespace
} // namespace QN::Tool
