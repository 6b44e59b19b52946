// Error levels of client and server failures, handler dispatch, and the
// per-command network log.
#include <gtest/gtest.h>

#include "qn/network/NetworkErrorHandler.h"
#include "qn/network/NetworkException.h"
#include "qn/network/NetworkLog.h"
#include "qn/network/NetworkRequest.h"
#include "qn/network/SecretMask.h"
#include "tests/qn/network/NetworkFixture.h"

using namespace QN::Network;

// The level is the number divided by 10000, cut towards zero: 19999 gives 1, 123456 gives 12 and
// -20001 gives -2. Where that leaves 0, as for 9999 or -5, the error becomes level 2 with type
// Unknown. The number itself is kept as the id in every case.
TEST(NetworkExceptionTest, ServerNumberToLevelTable)
{
    struct Case
    {
        int number;
        int level;
        ClientErrorType type;
    };
    const std::vector<Case> cases = {
        {10001, 1, ClientErrorType::None},    {19999, 1, ClientErrorType::None},
        {20001, 2, ClientErrorType::None},    {30000, 3, ClientErrorType::None},
        {40001, 4, ClientErrorType::None},    {50001, 5, ClientErrorType::None},
        {60001, 6, ClientErrorType::None},    {70001, 7, ClientErrorType::None},
        {80001, 8, ClientErrorType::None},    {90001, 9, ClientErrorType::None},
        {9999, 2, ClientErrorType::Unknown},  {-5, 2, ClientErrorType::Unknown},
        {-9999, 2, ClientErrorType::Unknown}, {-20001, -2, ClientErrorType::None},
        {123456, 12, ClientErrorType::None},
    };
    for (const auto& c : cases)
    {
        NetworkException e(c.number);
        // Compared as an integer because the table also holds levels such as 12 and -2.
        EXPECT_EQ(static_cast<int>(e.ErrorLevel()), c.level) << c.number;
        EXPECT_EQ(e.ClientErrorType(), c.type) << c.number;
        EXPECT_EQ(e.ErrorId(), c.number);
        EXPECT_EQ(e.Message(), "");
    }
    // Without a number the level stays None, though the type is Unknown as for the small numbers
    // above.
    NetworkException plain;
    EXPECT_EQ(plain.ErrorLevel(), ErrorLevel::None);
    EXPECT_EQ(plain.ClientErrorType(), ClientErrorType::Unknown);
    EXPECT_EQ(plain.ErrorId(), -1);
}

TEST(NetworkExceptionTest, ClientTypesAreWarningsOnlyForTimeoutAndWWW)
{
    // Casts 1 to 13 to the enum to walk through the client types; the same number comes back as
    // the error id.
    for (int t = 1; t <= 13; ++t)
    {
        const auto type = static_cast<ClientErrorType>(t);
        NetworkException e(type);
        const bool warning = type == ClientErrorType::Timeout || type == ClientErrorType::WWW;
        EXPECT_EQ(e.ErrorLevel(), warning ? ErrorLevel::Warning : ErrorLevel::Critical) << ToString(type);
        EXPECT_EQ(e.ErrorId(), t);
    }
}

TEST(NetworkErrorHandlerTest, DispatchByLevelAndFallbackToNextStep)
{
    // The handler lists are static, so anything left by another test would add calls to the
    // sequence.
    NetworkErrorHandler::ClearAll();
    std::vector<std::string> calls;
    // Handlers for a level run in the order they were added. This one calls next itself, and the
    // second still runs after it, which puts "next" between the two maintenance entries.
    NetworkErrorHandler::MaintenanceHandler.Add(
        [&](auto, const NetworkException&, auto next, auto)
        {
            calls.push_back("maintenance-1");
            next();
        });
    NetworkErrorHandler::MaintenanceHandler.Add([&](auto, const NetworkException&, auto, auto)
                                                { calls.push_back("maintenance-2"); });
    const auto warning = NetworkErrorHandler::WarningHandler.Add(
        [&](auto, const NetworkException& e, auto, auto)
        { calls.push_back("warning " + std::to_string(e.ErrorId())); });

    auto next = [&] { calls.push_back("next"); };
    auto interrupt = [&] { calls.push_back("interrupt"); };
    // Level 5 reaches both maintenance handlers. Levels 12 and -2 have no handler list of their
    // own and go to the warning handler. Level 6 has no handler, so Analyze calls next itself, as
    // it does for 10001 once the warning handler is removed. The interrupt callback is passed each
    // time but not called.
    NetworkErrorHandler::Analyze(nullptr, NetworkException(50001), next, interrupt);
    NetworkErrorHandler::Analyze(nullptr, NetworkException(123456), next, interrupt);
    NetworkErrorHandler::Analyze(nullptr, NetworkException(-20001), next, interrupt);
    NetworkErrorHandler::Analyze(nullptr, NetworkException(60001), next, interrupt); // no Ban handler
    NetworkErrorHandler::WarningHandler.Remove(warning);
    NetworkErrorHandler::Analyze(nullptr, NetworkException(10001), next, interrupt);
    EXPECT_EQ(calls, (std::vector<std::string>{"maintenance-1", "next", "maintenance-2", "warning 123456",
                                               "warning -20001", "next", "next"}));
    // The remaining handlers capture the local vector by reference, so they must not outlive this
    // test.
    NetworkErrorHandler::ClearAll();
}

class NetworkLogTest : public Testing::NetworkFixture
{
};

TEST_F(NetworkLogTest, OneLogPerExecutionAndEntriesOnlyInDebugMode)
{
    SetDebugMode(true);
    NetworkLog::Clear();
    NetworkLog::Add("before any command"); // no current log: ignored
    NetworkLog::Start("gate/open");
    NetworkLog::Format("UUID: {0}", "u-1");
    // Constructing the exception is what logs it: the red "Timeout" entry expected below comes
    // from this line alone, although the object is not used again.
    NetworkException timeout(ClientErrorType::Timeout);
    NetworkLog::AddLine();
    NetworkLog::Start("user/entry");
    NetworkLog::Add("second");
    NetworkLog::Start("gate/open");
    NetworkLog::Add("third");

    // Starting a command again opens a new log instead of continuing the old one, so its name
    // appears twice.
    EXPECT_EQ(NetworkLog::LogIndexes(), (std::vector<std::string>{"gate/open", "user/entry", "gate/open"}));
    // With two logs of the same name, the first one is returned; "third" went to the later one.
    EXPECT_EQ(NetworkLog::GetLog("gate/open"),
              "UUID: u-1\n<color=red>Timeout</color>\n" + std::string(57, '-'));
    EXPECT_EQ(NetworkLog::GetLog("missing"), "");
    EXPECT_EQ(NetworkLog::Output().rfind("LogName: gate/open\n" + std::string(57, '=') + "\nUUID: u-1", 0),
              0u);

    SetDebugMode(false);
    // With debug mode off, neither this command nor its entry leaves any text behind.
    NetworkLog::Start("user/login");
    NetworkLog::Add("dropped");
    EXPECT_EQ(NetworkLog::GetLog("user/login"), "");
    NetworkLog::Clear();
    EXPECT_TRUE(NetworkLog::LogIndexes().empty());
    EXPECT_EQ(NetworkLog::Current(), nullptr);
}

TEST_F(NetworkLogTest, SecretsAreMaskedWherever)
{
    // Only the value of the secret member is replaced; the rest of the JSON keeps its order and
    // form.
    EXPECT_EQ(MaskSecrets(R"({"api":{"atime":"t"},"user":{"uid":"7","pwd":"secret"}})"),
              R"({"api":{"atime":"t"},"user":{"uid":"7","pwd":"********"}})");
    // Text that does not parse as JSON has no members to tell apart, so it is masked as a whole.
    EXPECT_EQ(MaskSecrets("not json pwd=secret"), "********");
    // Key-like members of any answer, in lists too; look-alike names stay.
    EXPECT_EQ(
        MaskSecrets(R"({"user":{"id":5,"login":"api","api_key":"k1","Password":"p","monkey":"m",)"
                    R"("tokens":[{"access_token":"t1","key":"k2","keys":3}],"sid":"s","hash":"h"}})"),
        R"({"user":{"id":5,"login":"api","api_key":"********","Password":"********","monkey":"m",)"
        R"("tokens":[{"access_token":"********","key":"********","keys":3}],"sid":"********","hash":"h"}})");
    // Letter case does not matter, and a key or token word may be part of a longer name joined by
    // hyphens or underscores.
    for (const char* name : {"sid", "X-Redmine-API-Key", "Authorization", "shared_key", "sessionid"})
        EXPECT_TRUE(IsSecretName(name)) << name;
    // Merely containing "key" is not enough: "monkey" and "keys" stay readable, and so do the ids
    // "uid" and "uuid".
    for (const char* name : {"hash", "Content-Type", "uid", "uuid", "monkey", "keys"})
        EXPECT_FALSE(IsSecretName(name)) << name;
}
