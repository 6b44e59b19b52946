#pragma once
// A preference store in a fresh temporary folder bound to the save records,
// a known record key, and the error lines the records write.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/LogSink.h"
#include "engine/storage/PreferenceStore.h"
#include "qn/config/BasicConfig.h"
#include "qn/persistence/SaveDataContext.h"
#include "tests/engine/core/TempFolder.h"

namespace QN::Testing
{

inline const std::string TestHashKey = "TestKey-0123456789-abcdefghijkl";

class SaveDataFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        temp.emplace("qn-save");
        folder = temp->Path();
        OpenStore();
        UseHashKey(TestHashKey);
        listener = Engine::Log::AddListener(
            [this](Engine::Log::Level level, std::string_view line)
            {
                // The records' own lines; the resource loader logs its own as well.
                if (level == Engine::Log::Level::Error && line.rfind("Resources:", 0) != 0)
                    errors.emplace_back(line);
            });
    }

    void TearDown() override
    {
        SaveDataContext::SetStore(nullptr);
        Engine::Log::RemoveListener(listener);
        BasicConfig::SetInstance(nullptr);
        store.reset();
        temp.reset();
    }

    // (Re)opens the store file, as a restart of the application does.
    void OpenStore()
    {
        SaveDataContext::SetStore(nullptr);
        store.reset();
        store = std::make_unique<Engine::PreferenceStore>(Engine::PreferenceStore::FileInFolder(folder));
        SaveDataContext::SetStore(store.get());
    }

    void UseHashKey(const std::string& key)
    {
        auto config = std::make_shared<BasicConfig>();
        config->SetIsDebugMode(true);
        config->SetEncryptHashKey(key);
        BasicConfig::SetInstance(config);
    }

    std::optional<Engine::Testing::TempFolder> temp;
    std::filesystem::path folder; // temp's
    std::unique_ptr<Engine::PreferenceStore> store;
    // Error lines written to the engine log during the test.
    std::vector<std::string> errors;
    Engine::Log::ListenerId listener = 0;
};

} // namespace QN::Testing
