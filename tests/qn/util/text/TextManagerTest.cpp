/*
 * Covers text lookup by name and by enumeration value. A name is turned into a position through
 * the list's index, an enumeration value is the position itself, and a position without a text
 * gives an empty string and one log entry. The table, the configuration and the log are static
 * state shared by the tests, so the fixture sets them up before each test and resets the table and
 * configuration after it.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/ui/Text.h"
#include "qn/config/BasicConfig.h"
#include "qn/log/QNDebug.h"
#include "qn/util/text/TextConfig.h"
#include "qn/util/text/TextHelper.h"
#include "qn/util/text/TextManager.h"

namespace
{

using QN::QNDebug;
using QN::Text::TextData;
using QN::Text::TextList;
using QN::Text::TextManager;

// The values are positions in the three texts of MakeList, so Beyond lies one past the end.
enum class TextType
{
    First = 0,
    Second = 1,
    Third = 2,
    Beyond = 3,
};

std::shared_ptr<TextList> MakeList()
{
    auto list = std::make_shared<TextList>();
    list->SetTexts({"x", "y", "z"});
    // A is listed twice to show that the first entry, position 2, is used. Broken points at 9
    // although there are only three texts.
    list->SetIndexer({{"A", 2}, {"B", 0}, {"A", 1}, {"Broken", 9}});
    return list;
}

class TextManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::Resources::SetContentDirectory(QUORL_CONTENT_DIR);
        auto config = std::make_shared<QN::BasicConfig>();
        // The log is written only in debug mode, and the tests count its entries. It is cleared
        // below so that entries from an earlier test do not count.
        config->SetIsDebugMode(true);
        QN::BasicConfig::SetInstance(config);
        QNDebug::BasicLogObject().Clear();
        TextManager::SetTextData(MakeList());
    }
    void TearDown() override
    {
        TextManager::SetTextData(nullptr);
        QN::BasicConfig::SetInstance(nullptr);
        // One test points the content directory at a missing path, so it is restored here and the
        // cache emptied for whatever runs next.
        Engine::Resources::SetContentDirectory(QUORL_CONTENT_DIR);
        Engine::Resources::ClearCache();
    }
    static const std::deque<std::string>& Logged() { return QNDebug::BasicLogObject().Logs(); }
};

TEST_F(TextManagerTest, LookupByName)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::size_t errors;
    };
    // An unknown name quietly falls back to the first text, x, while a bad index entry gives an
    // empty string and an error.
    const Case cases[] = {
        {"A", "z", 0},       // first entry of that name wins
        {"B", "x", 0},       //
        {"Missing", "x", 0}, // not in the index: position 0
        {"a", "x", 0},       // ordinal comparison
        {"Broken", "", 1},   // index entry past the end
    };
    for (const auto& c : cases)
    {
        QNDebug::BasicLogObject().Clear();
        EXPECT_EQ(TextManager::Get(c.name), c.text) << c.name;
        EXPECT_EQ(Logged().size(), c.errors) << c.name;
    }
    // The log is cleared before each case and Broken is the last one, so entry 0 is its message.
    // Calling rfind with position 0 tests whether the message starts with the tag.
    EXPECT_NE(Logged().at(0).find("position 9"), std::string::npos) << Logged().at(0);
    EXPECT_EQ(Logged().at(0).rfind("<color=red>", 0), 0u);
}

TEST_F(TextManagerTest, LookupByEnumerationValue)
{
    EXPECT_EQ(TextManager::Get(TextType::First), "x");
    EXPECT_EQ(TextManager::Get(TextType::Second), "y");
    EXPECT_EQ(TextManager::Get(TextType::Third), "z");
    EXPECT_TRUE(Logged().empty());
    EXPECT_EQ(TextManager::Get(TextType::Beyond), "");
    EXPECT_EQ(Logged().size(), 1u);
}

TEST_F(TextManagerTest, EmptyTableIsAFailedLookupNotACrash)
{
    // With no texts even the fallback to position 0 fails, so both lookups log an error.
    TextManager::SetTextData(std::make_shared<TextList>());
    EXPECT_EQ(TextManager::Get("A"), "");
    EXPECT_EQ(TextManager::Get(TextType::First), "");
    EXPECT_EQ(Logged().size(), 2u);
}

TEST_F(TextManagerTest, DefaultTableComesFromTheTextConfig)
{
    // Without a table set, the next lookup loads the one named by the text configuration.
    TextManager::SetTextData(nullptr);
    auto config = QN::Text::TextConfig::Instance();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->LocalTextListName(), "Texts/LocalTextList");
    EXPECT_EQ(TextManager::Get("Next"), "NEXT");
    // A table set later replaces the default one.
    TextManager::SetTextData(MakeList());
    // MakeList has no entry called Next, so the answer is the text at position 0.
    EXPECT_EQ(TextManager::Get("Next"), "x");
}

TEST_F(TextManagerTest, MissingConfigIsAMissingTable)
{
    TextManager::SetTextData(nullptr);
    // A configuration loaded by an earlier test could still be cached, and would then be found
    // despite the missing directory.
    Engine::Resources::ClearCache();
    Engine::Resources::SetContentDirectory("/nonexistent-content");
    EXPECT_EQ(TextManager::Get("Next"), "");
    EXPECT_EQ(TextManager::Get(TextType::Second), "");
    ASSERT_EQ(Logged().size(), 2u);
    EXPECT_EQ(Logged().at(0),
              "<color=red>Not found TextList. Please create TextList from QNConsoleWindow.</color>");
}

TEST_F(TextManagerTest, TextHelperFillsItsTextAtStart)
{
    Engine::Testing::FrameRunner runner;
    auto* go = Engine::GameObject::Create("Label");
    auto* text = go->AddComponent<Engine::UI::Text>();
    auto* helper = go->AddComponent<QN::Text::TextHelper>();
    // The name is set before the first frame because the helper looks it up when it starts, then
    // writes the result into the Text on the same object.
    helper->textName = "A";
    runner.Step();
    EXPECT_EQ(text->GetText(), "z");
}

} // namespace
