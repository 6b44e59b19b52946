/*
 * Brings the process-wide state of the network layer to a known start before each test and clears
 * it afterwards. The manager, both configurations, the log and the error handlers are static, so
 * anything left behind would reach the next test. Derived suites call the base SetUp first and
 * then point the client at their own server with UseServer.
 */
#pragma once
// A fresh save-record store, a basic configuration with or without debug
// mode, a network configuration for one environment, and a headless frame
// runner; the network manager is destroyed after each test.
#include <memory>
#include <string>

#include "engine/core/testing/FrameRunner.h"
#include "qn/network/NetworkErrorHandler.h"
#include "qn/network/NetworkLog.h"
#include "qn/network/NetworkManager.h"
#include "tests/qn/persistence/SaveDataFixture.h"

namespace QN::Network::Testing
{

// Client and test server must hold the same key for the first exchange: ConfigFor puts it into the
// settings, and the manager tests construct their server with it.
inline const std::string InitialKey = "0123456789abcdef0123456789ABCDEFwxyz!@#$";

class NetworkFixture : public QN::Testing::SaveDataFixture
{
protected:
    void SetUp() override
    {
        SaveDataFixture::SetUp();
        SetDebugMode(false);
        NetworkManager::DestroyInstance();
        UseServer("127.0.0.1:9", 5.0f, 0);
        NetworkLog::Clear();
        NetworkErrorHandler::ClearAll();
    }
    void TearDown() override
    {
        // The manager goes first, while the configuration and the save store it works with are
        // still in place; the base class clears its store last.
        NetworkManager::DestroyInstance();
        NetworkManager::SetPostFunction(nullptr);
        NetworkErrorHandler::ClearAll();
        NetworkLog::Clear();
        NetworkConfig::SetInstance(nullptr);
        SaveDataFixture::TearDown();
    }

    static void SetDebugMode(bool on)
    {
        // A new object replaces the whole configuration, so the hash key has to be set again along
        // with the mode.
        auto config = std::make_shared<BasicConfig>();
        config->SetEncryptHashKey(QN::Testing::TestHashKey);
        config->SetIsDebugMode(on);
        BasicConfig::SetInstance(config);
    }

    static NetworkConfig ConfigFor(const std::string& host, float timeout, int retries)
    {
        NetworkConfig config;
        config.timeoutSeconds = timeout;
        config.retryCount = retries;
        // networkType is not set here, so the default has to select this VM entry.
        config.settingList.emplace_back(NetworkType::VM, ProtocolType::Http, host, InitialKey);
        return config;
    }
    static void UseServer(const std::string& host, float timeout, int retries)
    {
        NetworkManager::SetConfig(ConfigFor(host, timeout, retries));
    }

    // As a member it is built before SetUp and destroyed after TearDown, so frames can be stepped
    // at any point of a test.
    Engine::Testing::FrameRunner runner;
};

} // namespace QN::Network::Testing
