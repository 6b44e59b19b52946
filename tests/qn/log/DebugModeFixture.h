#pragma once
// Puts a BasicConfig with the chosen debug flag in place for one test and a
// fresh engine world around it.
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/testing/FrameRunner.h"
#include "qn/config/BasicConfig.h"
#include "qn/log/QNDebug.h"

class DebugModeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugMode(true);
        QN::QNDebug::BasicLogObject().Clear();
    }
    void TearDown() override { QN::BasicConfig::SetInstance(nullptr); }

    void SetDebugMode(bool on)
    {
        auto config = std::make_shared<QN::BasicConfig>();
        config->SetIsDebugMode(on);
        QN::BasicConfig::SetInstance(config);
    }

    Engine::Testing::FrameRunner runner;
};
