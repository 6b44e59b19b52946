// The shared base types: full type names, BaseDisposable, PackerObject and
// SingletonClass.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/LogSink.h"
#include "qn/core/BaseDisposable.h"
#include "qn/core/PackerObject.h"
#include "qn/core/SingletonClass.h"
#include "qn/core/TypeName.h"

namespace
{

struct LogCapture
{
    std::vector<std::pair<Engine::Log::Level, std::string>> lines;
    Engine::Log::ListenerId id;
    LogCapture()
    {
        id = Engine::Log::AddListener([this](Engine::Log::Level level, std::string_view message)
                                      { lines.emplace_back(level, message); });
    }
    ~LogCapture() { Engine::Log::RemoveListener(id); }
    bool Has(Engine::Log::Level level, const std::string& text) const
    {
        for (const auto& [l, m] : lines)
        {
            if (l == level && m == text)
            {
                return true;
            }
        }
        return false;
    }
};

struct NameCase
{
    const char* qualified;
    const char* dotted;
};

class DottedTypeNameTable : public testing::TestWithParam<NameCase>
{
};

TEST_P(DottedTypeNameTable, TurnsQualifiedNamesIntoDottedOnes)
{
    EXPECT_EQ(QN::DottedTypeName(GetParam().qualified), GetParam().dotted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DottedTypeNameTable,
    testing::Values(NameCase{"Quorl::Game::InputManager", "Quorl.Game.InputManager"},
                    NameCase{"class Quorl::Game::InputManager", "Quorl.Game.InputManager"},
                    NameCase{"struct QN::Network::NetworkManager", "QN.Network.NetworkManager"},
                    NameCase{"::QN::LogViewer", "QN.LogViewer"},
                    NameCase{"  class   SceneLoader ", "SceneLoader"},
                    NameCase{"MainGameModel", "MainGameModel"}, NameCase{"", ""}));

struct Named
{
    static constexpr std::string_view QualifiedTypeName = "Quorl::Game::Named";
};

TEST(FullTypeName, ComesFromTheDeclaredName)
{
    EXPECT_EQ(QN::FullTypeName<Named>(), "Quorl.Game.Named");
}

// Records the order of the disposal steps.
class Resource : public QN::BaseDisposable
{
public:
    explicit Resource(std::vector<std::string>& log)
        : log(log)
    {
    }

protected:
    void DisposeUnmanaged() override { log.push_back("unmanaged"); }
    void DisposeManaged() override { log.push_back("managed"); }

private:
    std::vector<std::string>& log;
};

TEST(BaseDisposable, DisposeRunsBothStepsInOrderOnlyOnce)
{
    std::vector<std::string> log;
    {
        auto r = QN::MakeDisposable<Resource>(log);
        EXPECT_FALSE(r->IsDisposed());
        r->Dispose();
        r->Dispose();
        EXPECT_TRUE(r->IsDisposed());
    }
    // Destroying a disposed object runs nothing more.
    EXPECT_EQ(log, (std::vector<std::string>{"unmanaged", "managed"}));
}

TEST(BaseDisposable, DestructionWithoutDisposalRunsOnlyTheUnmanagedStep)
{
    std::vector<std::string> log;
    {
        auto unique = QN::MakeDisposable<Resource>(log);
        auto shared = QN::MakeSharedDisposable<Resource>(log);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"unmanaged", "unmanaged"}));
}

class FailingRelease : public QN::BaseDisposable
{
protected:
    void DisposeUnmanaged() override { throw std::runtime_error("handle already closed"); }
};

TEST(BaseDisposable, AFailingReleaseOnDestructionIsLoggedNotThrown)
{
    LogCapture log;
    {
        auto r = QN::MakeDisposable<FailingRelease>();
    }
    EXPECT_TRUE(log.Has(Engine::Log::Level::Error,
                        "BaseDisposable: releasing on destruction failed: handle already closed"));
}

struct Profile : QN::PackerObject<Profile>
{
    static constexpr std::string_view QualifiedTypeName = "QN::Sample::Profile";
    std::string name;
    int level = 0;
    std::vector<int> scores;
    MSGPACK_DEFINE(name, level, scores);

    std::vector<Profile> received;

protected:
    void Update(Profile data) override { received.push_back(std::move(data)); }
};

TEST(PackerObject, DataRoundTripsThroughUpdateWithANewRecord)
{
    Profile source;
    source.name = "Ayu";
    source.level = 7;
    source.scores = {3, 1, 4};
    std::vector<std::uint8_t> bytes = source.Data();
    EXPECT_EQ(source.Data(), bytes); // the shared packer leaves nothing behind

    Profile target;
    target.SetData(bytes);
    ASSERT_EQ(target.received.size(), 1u);
    EXPECT_EQ(target.received[0].name, "Ayu");
    EXPECT_EQ(target.received[0].level, 7);
    EXPECT_EQ(target.received[0].scores, (std::vector<int>{3, 1, 4}));
    EXPECT_EQ(target.level, 0); // the receiver decides what to do with the new record
}

TEST(PackerObject, MalformedBytesAreRejectedNamingTheType)
{
    Profile source;
    source.name = "Ayu";
    auto bytes = source.Data();

    struct Bad
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Bad> cases = {
        {"empty", {}},
        {"truncated", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)},
        {"not an array", {0x2a}},
        {"trailing bytes",
         [&]
         {
             auto b = bytes;
             b.push_back(0xc0);
             return b;
         }()},
    };
    for (const auto& c : cases)
    {
        Profile target;
        try
        {
            target.SetData(c.bytes);
            ADD_FAILURE() << c.what << ": accepted";
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_EQ(std::string(e.what()).rfind("QN.Sample.Profile: cannot unpack", 0), 0u)
                << c.what << ": " << e.what();
        }
        EXPECT_TRUE(target.received.empty()) << c.what;
    }
}

class Model : public QN::SingletonClass<Model>
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::MainGameModelForTest";
    int value = 0;
};

TEST(SingletonClass, CreatesOnFirstUseAndKeepsTheInstance)
{
    Model* first = Model::Instance();
    ASSERT_NE(first, nullptr);
    first->value = 5;
    EXPECT_EQ(Model::Instance(), first);
    EXPECT_EQ(Model::Instance()->value, 5);
}

int brokenAttempts = 0;

class Broken : public QN::SingletonClass<Broken>
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::Test::Broken";
    Broken()
    {
        if (++brokenAttempts == 1)
        {
            throw std::runtime_error("no device");
        }
    }
};

TEST(SingletonClass, AFailedCreationLogsTheTypeNameFollowedByIsNothingAndIsRetried)
{
    LogCapture log;
    EXPECT_EQ(Broken::Instance(), nullptr);
    EXPECT_TRUE(log.Has(Engine::Log::Level::Error, "QN.Test.Brokenis nothing"));
    EXPECT_NE(Broken::Instance(), nullptr);
    EXPECT_EQ(brokenAttempts, 2);
}

} // namespace
