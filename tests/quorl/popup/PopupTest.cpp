/*
 * Drives the popups through their manager and checks what a caller depends on: the texts, the
 * order of the callbacks, the handling of repeated clicks and the lifetime of popups and manager.
 * Each test opens popups through the single manager instance, clicks their buttons directly and
 * lets the callbacks write into a shared list. Open popups are counted as children of the
 * manager's holder, and the count is read after a frame step when popups were closed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "quorl/popup/PopupManager.h"
#include "tests/quorl/AppTestSupport.h"

namespace
{

using Quorl::OkPopup;
using Quorl::PopupManager;
using Quorl::YesNoPopup;

class PopupTest : public Quorl::Testing::AppFixture
{
protected:
    // Calls the button's click handler directly with default event data, so neither layout nor hit
    // testing takes part.
    void Click(Engine::UI::Button* button)
    {
        Engine::UI::PointerEventData data;
        button->OnPointerClick(data);
    }
    std::size_t OpenCount() const { return PopupManager::Instance()->popupHolderTr->ChildCount(); }

    // Callbacks append their names here, so one comparison checks both their order and how often
    // they ran.
    std::vector<std::string> calls;
};

TEST_F(PopupTest, YesRunsClosedEventFirstThenTheAnswerOnce)
{
    PopupManager* manager = PopupManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(PopupManager::Instance(), manager);
    YesNoPopup* popup = manager->YesNoPopup();
    ASSERT_NE(popup, nullptr);
    popup->ClosedEvent = [this] { calls.push_back("closed"); };
    popup->Init("Restart the stage?", "RESTART", "KEEP", [this] { calls.push_back("yes"); });
    EXPECT_EQ(popup->messageText->GetText(), "Restart the stage?");
    EXPECT_EQ(popup->yesButtonText->GetText(), "RESTART");
    EXPECT_EQ(popup->noButtonText->GetText(), "KEEP");
    EXPECT_EQ(popup->GetTransform()->Parent(), manager->popupHolderTr);

    Click(popup->yesButton);
    Click(popup->yesButton); // within 30 frames: dropped
    EXPECT_EQ(calls, (std::vector<std::string>{"closed", "yes"}));
    Step();
    EXPECT_EQ(OpenCount(), 0u);
}

TEST_F(PopupTest, CloseButtonRunsClosedEventOnlyAndThrottlesClicks)
{
    YesNoPopup* popup = PopupManager::Instance()->YesNoPopup();
    popup->Init("Quit?", [this] { calls.push_back("yes"); });
    // Set after Init here, while the test above sets it before. Both orders have to work.
    popup->ClosedEvent = [this] { calls.push_back("closed"); };
    Click(popup->closeButton);
    // Comes in the same frame as the first click, so it must not add a second "closed".
    Click(popup->closeButton);
    EXPECT_EQ(calls, std::vector<std::string>{"closed"});

    OkPopup* ok = PopupManager::Instance()->OkPopup();
    ok->Init("Saved.");
    EXPECT_EQ(ok->messageText->GetText(), "Saved.");
    Click(ok->closeButton); // no ClosedEvent set: just closes
    Step();
    EXPECT_EQ(OpenCount(), 0u);
}

TEST_F(PopupTest, StackedInOrderAndDeleteAllSkipsClosedEvent)
{
    PopupManager* manager = PopupManager::Instance();
    OkPopup* first = manager->OkPopup();
    YesNoPopup* second = manager->YesNoPopup();
    first->ClosedEvent = [this] { calls.push_back("first closed"); };
    second->ClosedEvent = [this] { calls.push_back("second closed"); };
    ASSERT_EQ(OpenCount(), 2u);
    // Child order is opening order: the popup opened later is the later child of the holder.
    EXPECT_EQ(manager->popupHolderTr->GetChild(0)->GetGameObject(), first->GetGameObject());
    EXPECT_EQ(manager->popupHolderTr->GetChild(1)->GetGameObject(), second->GetGameObject());
    // Both popups have a ClosedEvent, so the empty call list at the end shows that this path
    // bypasses it.
    manager->DeleteAll();
    Step();
    EXPECT_EQ(OpenCount(), 0u);
    EXPECT_TRUE(calls.empty());
}

TEST_F(PopupTest, ManagerSurvivesSceneChanges)
{
    PopupManager* manager = PopupManager::Instance();
    Engine::SceneManager::LoadScene("Boot");
    Step(2);
    EXPECT_EQ(PopupManager::Instance(), manager);
    // The manager lives in the persistent scene, so loading Boot does not take it away with the
    // replaced scene.
    EXPECT_EQ(manager->GetGameObject()->GetScene(), Engine::SceneManager::PersistentScene());
}

} // namespace
