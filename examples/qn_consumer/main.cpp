// The framework's example consumer: a program built on the QN framework
// alone (engine, core and framework libraries; no game library). It
//   1. encrypts and decrypts a text with the cipher utility,
//   2. stores an encrypted save record and reads it back,
//   3. runs the handshake (gate/open, user/entry, user/login) with a game server,
//   4. loads a text asset from an asset bundle and its dependencies.
//
//   qn_consumer --server http://127.0.0.1:8080/ --bundles http://127.0.0.1:8081/bundles/1.0
//               --bundle ui/title --asset title --data-dir DIR
//
// Keys come from the environment, never from the command line:
// QN_NETWORK_INITIAL_SHARED_KEY (the server's initial shared key) and
// QN_ENCRYPT_HASH_KEY (the save records' key, 16 characters or more).
// Prints one line per step; exits 0 when every step worked, 1 otherwise.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/assets/TextAsset.h"
#include "engine/bundle/BundleCache.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/FrameLoop.h"
#include "engine/net/WebRequest.h"
#include "engine/rx/Errors.h"
#include "engine/storage/PreferenceStore.h"
#include "qn/assetbundle/AssetBundleConfig.h"
#include "qn/assetbundle/AssetBundleUtil.h"
#include "qn/assetbundle/AssetLoader.h"
#include "qn/config/BasicConfig.h"
#include "qn/network/ApiHandshake.h"
#include "qn/network/NetworkManager.h"
#include "qn/persistence/Encrypter.h"
#include "qn/persistence/JsonSaveData.h"
#include "qn/persistence/SaveDataContext.h"
#include "qn/startup/ConfigHooks.h"

namespace
{

namespace AB = QN::AssetBundle;
namespace Net = QN::Network;

// Parse fills the string members through pointers. The bundle and asset names have defaults, so a
// command line may leave those two flags out.
struct Options
{
    std::string server;
    std::string bundles; // <server>/<folder>/<version>
    std::string bundle = "ui/title";
    std::string asset = "title";
    std::filesystem::path dataDir;
};

Options Parse(int argc, char** argv)
{
    // Each flag maps to the address of the string it fills, so the loop below needs no branch per
    // flag. The data folder goes through a local string because the option itself is a path, which
    // a string pointer cannot reach.
    std::map<std::string, std::string*> flags;
    Options o;
    std::string dataDir;
    flags = {{"--server", &o.server},
             {"--bundles", &o.bundles},
             {"--bundle", &o.bundle},
             {"--asset", &o.asset},
             {"--data-dir", &dataDir}};
    for (int i = 1; i < argc; ++i)
    {
        auto flag = flags.find(argv[i]);
        // A flag in last position has no value, and this test stops it before the index moves past
        // the arguments. With argc 2 and "--asset" at index 1, i + 1 equals argc and the call
        // throws.
        if (flag == flags.end() || i + 1 == argc)
            throw std::invalid_argument(std::string("unknown flag or missing value: ") + argv[i]);
        *flag->second = argv[++i];
    }
    // An explicitly empty value counts as missing too, since only the resulting strings are looked
    // at.
    if (o.server.empty() || o.bundles.empty() || dataDir.empty())
        throw std::invalid_argument("--server, --bundles and --data-dir are required");
    o.dataDir = dataDir;
    return o;
}

// Treats a variable that is set but empty like one that is unset. The error text carries the
// variable's name and not its value, so no key is printed.
std::string RequireEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        throw std::invalid_argument(std::string("set ") + name);
    return value;
}

// This program runs the engine's frames from its own loop.
constexpr float FrameSeconds = 0.01f;

// Frames until `done`, pumping the transfers; false after about 20 seconds.
bool Pump(const std::function<bool()>& done)
{
    // The condition is tested before each round and once more after the loop, so something already
    // finished costs no frame and something finished by the last frame still counts. 2000 rounds
    // of up to 10 ms give the 20 seconds.
    for (int i = 0; i < 2000 && !done(); ++i)
    {
        Engine::WebRequest::Wait(10);
        // Finished transfers are picked up before the frame runs, so code that checks a request
        // each frame sees the new state in the same round.
        Engine::WebRequest::PollAll();
        Engine::FrameLoop::RunFrame(FrameSeconds);
    }
    return done();
}

bool Cipher()
{
    // This step uses a fixed sample key and does not depend on the keys from the environment.
    const std::string key = "0123456789abcdef0123456789abcdef";
    const auto iv = QN::Encrypter::GetIV();
    const std::string sealed = QN::Encrypter::Encrypt("hello from the framework", key, iv);
    std::string opened = QN::Encrypter::Decrypt(sealed, key, iv);
    // The text has 24 characters, so the last non-zero one is at index 23 and the erase starts at
    // 24. For a text of zeros alone, npos + 1 wraps to 0 and the whole string is cleared.
    opened.erase(opened.find_last_not_of('\0') + 1); // zero padding
    std::cout << "cipher: " << (opened == "hello from the framework" ? "ok" : "wrong text: " + opened)
              << "\n";
    return opened == "hello from the framework";
}

// The base class takes the record's own type as its parameter, which lets Load return an
// ExampleRecord by value. Visit pairs each member with its stored name, so a new member has to be
// added there as well.
struct ExampleRecord : QN::JsonSaveData<ExampleRecord>
{
    static constexpr std::string_view FullTypeName = "QN.Example.ExampleRecord";
    int launches = 0;
    std::string greeting;

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("launches", launches);
        v.Field("greeting", greeting);
    }
};

bool SaveRecord()
{
    ExampleRecord record = ExampleRecord::Load();
    // The old count is kept because the greeting is the same on every run and cannot show which
    // save was read. If 4 was stored, 5 is written and the second Load has to return 5.
    const int before = record.launches;
    record.launches = before + 1;
    record.greeting = "saved by the example";
    record.Save();
    const ExampleRecord back = ExampleRecord::Load();
    const bool ok = back.launches == before + 1 && back.greeting == record.greeting;
    std::cout << "save record: " << (ok ? "ok" : "not read back") << " (launch " << back.launches << ")\n";
    return ok;
}

bool Handshake(const std::string& server)
{
    Net::ApiHandshake::UseServer(server);
    Net::NetworkManager::CreateInstance();
    // Empty means no answer yet, which keeps a time-out apart from a handshake that answered with
    // false.
    std::optional<bool> ok;
    Net::ApiHandshake::Run(
        [](const std::string& api, const std::string& failure) {
            std::cout << "network " << api << ": " << (failure.empty() ? "ok" : "failed: " + failure) << "\n";
        },
        [&](bool worked) { ok = worked; });
    if (!Pump([&] { return ok.has_value(); }))
        std::cout << "network handshake: failed: no answer\n";
    // The manager is destroyed after an answer and after a time-out alike, and a missing answer is
    // returned as false.
    Net::NetworkManager::DestroyInstance();
    return ok.value_or(false);
}

bool Bundle(const Options& o)
{
    std::string base = o.bundles;
    // Trailing slashes go first, otherwise the text after the last slash, taken as the version,
    // would be empty.
    while (base.ends_with('/'))
        base.pop_back();
    const auto version = base.rfind('/');
    const auto folder = version == std::string::npos ? std::string::npos : base.rfind('/', version - 1);
    // Rejects an address with fewer than two path parts. For <scheme>://<host>/1.0 the slash found
    // as the folder's start is the second one of "://", which lies before the host and fails this
    // comparison.
    if (folder == std::string::npos || folder < base.find("://") + 3)
        throw std::invalid_argument("--bundles must end with <folder>/<version>: " + o.bundles);
    auto config = std::make_shared<AB::AssetBundleConfig>();
    config->loadType = AB::LoadType::Network;
    // For <server>/bundles/1.0 the server address becomes "<server>/" with its slash kept, the
    // folder "bundles" and the version "1.0".
    config->defaultServerAddress = base.substr(0, folder + 1);
    config->assetBundleFolderName = base.substr(folder + 1, version - folder - 1);
    config->defaultAssetVersion = base.substr(version + 1);
    AB::AssetBundleConfig::SetInstance(config);
    AB::AssetBundleUtil::Reset();
    Engine::BundleCache::SetDefaultFolder(o.dataDir / "BundleCache");

    std::optional<std::string> failure;
    std::shared_ptr<Engine::TextAsset> text;
    bool initialized = false;
    // Both callbacks set the flag, so it means that initialization ended; whether it worked is
    // told by the failure text.
    AB::AssetLoader::Initialize([&] { initialized = true; },
                                [&](const AB::AssetBundleException& e)
                                {
                                    failure = "manifest: " + std::string(AB::ToString(e.ErrorType()));
                                    initialized = true;
                                });
    // The result is not needed here, because a time-out leaves the flag false and the branches
    // below handle that.
    Pump([&] { return initialized; });
    if (initialized && !failure)
    {
        AB::AssetLoader::LoadAsObservable<Engine::TextAsset>(o.bundle, o.asset)
            .Subscribe([&](const std::shared_ptr<Engine::TextAsset>& asset) { text = asset; },
                       [&](std::exception_ptr e) { failure = Engine::Rx::ErrorMessage(e); });
        if (!Pump([&] { return text || failure; }))
            failure = "no answer";
    }
    else if (!initialized)
        failure = "manifest: no answer";
    // Each path to this point has set either the text or the failure, so the failure can be
    // dereferenced when there is no text. Just the first line of the asset is printed, or all of
    // it when it has no line break.
    std::cout << "asset bundle " << o.bundle << "/" << o.asset << ": "
              << (text ? "ok: \"" + text->Text().substr(0, text->Text().find('\n')) + "\""
                       : "failed: " + *failure)
              << "\n";
    AB::AssetLoader::Release();
    Engine::FrameLoop::RunFrame(FrameSeconds);
    return text != nullptr;
}

} // namespace

// Returns 0 when each step worked, 1 when a step reported a failure and 2 when an exception, such
// as a bad flag or an unset key, ended the run.
int main(int argc, char** argv)
{
    QN::Startup::InstallConfigHooks();
    try
    {
        const Options o = Parse(argc, argv);
        // The folder has to exist before the preference store opens its file in it.
        std::filesystem::create_directories(o.dataDir);
        // The value is dropped; the call makes a missing key end the program before the first step
        // instead of in the middle of the handshake.
        RequireEnvironment(Net::NetworkConfig::InitialSharedKeyVariable);
        auto basic = std::make_shared<QN::BasicConfig>();
        basic->SetEncryptHashKey(RequireEnvironment(QN::BasicConfig::EncryptHashKeyVariable));
        QN::BasicConfig::SetInstance(basic);
        Engine::PreferenceStore store((o.dataDir / "prefs.sqlite").string());
        // The save context gets a plain pointer to this local store, so it is detached below
        // before the store goes out of scope.
        QN::SaveDataContext::SetStore(&store);

        bool ok = Cipher();
        // The step stands on the left of && so that it runs even when an earlier one failed;
        // swapping the operands would skip it.
        ok = SaveRecord() && ok;
        ok = Handshake(o.server) && ok;
        ok = Bundle(o) && ok;

        QN::SaveDataContext::SetStore(nullptr);
        store.Save();
        Engine::FrameLoop::ResetWorld(); // the objects the steps made are destroyed
        std::cout << (ok ? "all steps ok" : "a step failed") << "\n";
        return ok ? 0 : 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << "qn_consumer: " << e.what() << "\n";
        return 2;
    }
}
