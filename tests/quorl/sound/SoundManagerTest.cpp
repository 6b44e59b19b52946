/*
 * Plays effects, music and ambient sound through a real SoundManager on a mixer without output,
 * and checks which channels play what and how loud. The fixture builds the manager on a fresh
 * object for each test and steps frames by hand, since clips load over several frames. A test
 * therefore requests a sound, waits with Loaded until its clip is in the manager's table, and
 * after that can expect further requests for that name to take effect at once. The last test
 * reaches the manager through a button and its click helper.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Widgets.h"
#include "quorl/sound/AudioRegistration.h"
#include "quorl/sound/SoundManager.h"
#include "quorl/sound/UISelectableSoundHelper.h"
#include "tests/quorl/assets/AddressableFrames.h"

namespace
{

using Quorl::SoundManager;
using Quorl::SoundVolume;

const std::filesystem::path Catalog = std::filesystem::path(QUORL_TEST_DATA_DIR) / "audio";

class SoundManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Quorl::RegisterAudioTypes();
        // Enough mixer channels for all 34 sources of the manager.
        Engine::Audio::SetMixer(
            Engine::MakeNullMixer([] { return static_cast<double>(Engine::Time::UnscaledTime()); }, 64));
        auto* go = Engine::GameObject::Create("SoundManager");
        manager = go->AddComponent<SoundManager>();
    }
    // The mixer is global, so it is taken out again before the next test installs its own.
    void TearDown() override { Engine::Audio::SetMixer(nullptr); }

    // Effect channels playing a clip of that name.
    int PlayingSE(const std::string& name) const
    {
        int n = 0;
        // A channel may have no clip, so Clip is tested before its name is read. The whole &&
        // chain is the condition of the ?:, adding 1 or 0 per channel.
        for (auto* source : manager->SESourceList())
            n += source->IsPlaying() && source->Clip && source->Clip->Name() == name ? 1 : 0;
        return n;
    }
    // The first match in channel order, or null when none plays; callers that dereference it check
    // PlayingSE first.
    Engine::AudioSource* FirstPlayingSE(const std::string& name) const
    {
        for (auto* source : manager->SESourceList())
            if (source->IsPlaying() && source->Clip && source->Clip->Name() == name)
                return source;
        return nullptr;
    }
    // Steps frames until the clip is in the table. A failed ASSERT here leaves only this helper,
    // not the test that called it.
    void Loaded(const std::string& name)
    {
        ASSERT_TRUE(frames.StepUntil([&] { return manager->Clip(name) != nullptr; })) << name;
    }

    // Members are constructed before SetUp runs, so the frame runner and its catalogue exist by
    // the time the manager is created.
    Quorl::Testing::AddressableFrames frames{Catalog};
    Quorl::Testing::LogCapture log;
    SoundManager* manager = nullptr;
};

// 32 effect channels plus one for music and one for ambient sound make the 34 components; only the
// last two are checked for looping.
TEST_F(SoundManagerTest, MakesThirtyFourChannelsOnItsOwnObject)
{
    EXPECT_EQ(manager->SESourceList().size(), 32u);
    EXPECT_TRUE(manager->BGMSource()->Loop);
    EXPECT_TRUE(manager->EnvironmentalSoundSource()->Loop);
    EXPECT_EQ(manager->GetGameObject()->GetComponents<Engine::AudioSource>().size(), 34u);
    EXPECT_EQ(SoundManager::Instance(), manager);
}

TEST_F(SoundManagerTest, VolumeRule)
{
    // The expected volume is master * se * factor, and a factor of -1 leaves the factor out: 0.8 *
    // 0.5 * 0.5 = 0.2, but 0.8 * 0.5 = 0.4 with -1. Mute gives 0 whatever the rest says.
    struct Case
    {
        float master, se, factor;
        bool mute;
        float expected;
    };
    const Case cases[] = {
        {0.8f, 0.5f, 0.5f, false, 0.2f}, {0.8f, 0.5f, -1.f, false, 0.4f}, {1.f, 1.f, 0.7f, false, 0.7f},
        {1.f, 1.f, 1.f, true, 0.f},      {0.8f, 0.5f, -1.f, true, 0.f},
    };
    // Loading the clip first lets each round below check the volume right after PlaySE, without
    // stepping frames.
    manager->PlaySE("hit");
    Loaded("hit");
    for (const Case& c : cases)
    {
        manager->soundVolume = SoundVolume(c.master, 1.f, c.se, 1.f, c.mute);
        manager->PlaySE("hit", false, c.factor);
        // Still one after every round, because a plain PlaySE stops the earlier instance of that
        // name; the channel found next is thus the one just started.
        ASSERT_EQ(PlayingSE("hit"), 1);
        EXPECT_FLOAT_EQ(FirstPlayingSE("hit")->Volume(), c.expected)
            << "master " << c.master << " se " << c.se << " factor " << c.factor << " mute " << c.mute;
    }
    // Music and ambient use their own kind's volume.
    manager->soundVolume = SoundVolume(0.5f, 0.4f, 1.f, 0.2f, false);
    manager->PlayBGM("theme");
    manager->PlayEnvironmentalSound("wind");
    Loaded("theme");
    Loaded("wind");
    // Master times the sound's own kind: 0.5 * 0.4 = 0.2 for music and 0.5 * 0.2 = 0.1 for
    // ambient.
    EXPECT_FLOAT_EQ(manager->BGMSource()->Volume(), 0.2f);
    EXPECT_FLOAT_EQ(manager->EnvironmentalSoundSource()->Volume(), 0.1f);
}

// A scene change stops the old scene's effects, but the click of the
// button that asked for it (started in the same frame) plays on.
TEST_F(SoundManagerTest, StoppingBeforeAChangeSparesTheClickOfThisFrame)
{
    // The last argument lets instances of one name overlap; without it the second call would stop
    // the first and there would be nothing to tell apart.
    manager->PlaySE("hit", false, -1.f, 1.f, true);
    Loaded("hit");
    frames.Step(1);
    manager->PlaySE("hit", false, -1.f, 1.f, true); // this frame's click
    ASSERT_EQ(PlayingSE("hit"), 2);
    manager->StopSEStartedBeforeThisFrame();
    EXPECT_EQ(PlayingSE("hit"), 1);
    // One frame later the spared click counts as old, and the same call stops it.
    frames.Step(1);
    manager->StopSEStartedBeforeThisFrame();
    EXPECT_EQ(PlayingSE("hit"), 0);
}

TEST_F(SoundManagerTest, MusicOfTheSameNameIsNotRestartedUntilStopped)
{
    manager->PlayBGM("theme", 0.5f);
    Loaded("theme");
    Engine::AudioSource* music = manager->BGMSource();
    ASSERT_TRUE(music->IsPlaying());
    EXPECT_FLOAT_EQ(music->Volume(), 0.5f);
    // Thirty frames pass so that the repeated request meets music that is well under way.
    frames.Step(30);
    manager->PlayBGM("theme", 0.9f); // neither restarted nor louder
    EXPECT_FLOAT_EQ(music->Volume(), 0.5f);

    manager->SetBGMPitch(1.5f);
    EXPECT_FLOAT_EQ(music->Pitch(), 1.5f);
    // Stopping also takes the clip off the channel; after it the same name is accepted again, with
    // the new volume.
    manager->StopBGM();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(music->Clip, nullptr);
    manager->PlayBGM("theme", 0.9f); // cached: plays at once, pitch back to 1
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FLOAT_EQ(music->Volume(), 0.9f);
    EXPECT_FLOAT_EQ(music->Pitch(), 1.f);
}

TEST_F(SoundManagerTest, DuplicatesAndStopsByName)
{
    manager->PlaySE("hit");
    Loaded("hit");
    manager->PlaySE("hit");
    EXPECT_EQ(PlayingSE("hit"), 1); // the earlier instance was stopped first
    manager->PlaySE("hit", false, -1.f, 1.f, true);
    EXPECT_EQ(PlayingSE("hit"), 2);

    // Taken before the stop, to show that StopSE with a name ends a single instance, the first in
    // channel order, and clears its clip.
    Engine::AudioSource* first = FirstPlayingSE("hit");
    manager->StopSE("hit");
    EXPECT_EQ(PlayingSE("hit"), 1);
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_EQ(first->Clip, nullptr);

    // Without a name it stops every effect.
    manager->StopSE();
    EXPECT_EQ(PlayingSE("hit"), 0);
}

TEST_F(SoundManagerTest, AllEffectChannelsBusyDropsTheNewEffect)
{
    manager->PlaySE("hit");
    Loaded("hit");
    // One instance already plays from the load, so the loop starts at 1 and its 31 further calls
    // fill the 32 channels.
    for (int i = 1; i < SoundManager::maxSourceCount; ++i)
        manager->PlaySE("hit", false, -1.f, 1.f, true);
    EXPECT_EQ(PlayingSE("hit"), 32);
    // The 33rd request takes no channel from a playing effect; it is only counted as dropped.
    manager->PlaySE("hit", false, -1.f, 1.f, true);
    EXPECT_EQ(PlayingSE("hit"), 32);
    EXPECT_EQ(manager->DroppedSECount(), 1);
}

TEST_F(SoundManagerTest, AmbientComesFromTheEffectFolderAndNamesShareOneTable)
{
    manager->PlayEnvironmentalSound("wind");
    Loaded("wind");
    // The reference count of this key shows both the folder used and that the clip was loaded
    // once.
    EXPECT_EQ(Engine::Addressables::ReferenceCount("Sound/SE/wind"), 1);
    EXPECT_TRUE(manager->EnvironmentalSoundSource()->IsPlaying());
    manager->PlayEnvironmentalSound("wind"); // already on the channel
    EXPECT_EQ(Engine::Addressables::ReferenceCount("Sound/SE/wind"), 1);
    manager->StopEnvironmentalSound();
    EXPECT_FALSE(manager->EnvironmentalSoundSource()->IsPlaying());

    // "shared" first as an effect: the music request plays that clip, no music load.
    manager->PlaySE("shared");
    Loaded("shared");
    // No frame is stepped before the checks, so the clip can only come from the table filled by
    // the effect.
    manager->PlayBGM("shared");
    EXPECT_EQ(manager->BGMSource()->Clip, manager->Clip("shared"));
    EXPECT_EQ(Engine::Addressables::ReferenceCount("Sound/BGM/shared"), 0);
}

TEST_F(SoundManagerTest, PendingNameLoadedTwiceKeepsOneClip)
{
    manager->PlaySE("pop", false, -1.f, 1.f, true);
    manager->PlaySE("pop", false, -1.f, 1.f, true); // the first is still loading
    // Both requests were made before the clip arrived, and each still gets its own channel.
    ASSERT_TRUE(frames.StepUntil([&] { return PlayingSE("pop") == 2; }));
    auto kept = manager->Clip("pop");
    ASSERT_TRUE(kept);
    for (auto* source : manager->SESourceList())
    {
        if (source->IsPlaying())
        {
            // Both channels must hold the very clip in the table, not a second copy from the other
            // load.
            EXPECT_EQ(source->Clip, kept);
        }
    }
}

TEST_F(SoundManagerTest, FailedLoadPlaysAndStoresNothingAndIsTriedAgain)
{
    manager->PlaySE("broken");
    // The failure shows only in the log, so the test waits for its line to appear.
    ASSERT_TRUE(frames.StepUntil([&] { return log.Count("path = Sound/SE/broken") == 1; }));
    // A few more frames give a late clip or a late start the chance to show up.
    frames.Step(5);
    EXPECT_EQ(manager->Clip("broken"), nullptr);
    EXPECT_EQ(PlayingSE("broken"), 0);
    manager->PlaySE("broken");
    // A second log line proves that the failure was not remembered and the load was tried anew.
    EXPECT_TRUE(frames.StepUntil([&] { return log.Count("path = Sound/SE/broken") == 2; }));
}

TEST_F(SoundManagerTest, ClickSoundOnlyForQualifyingClicksAndOnceWithTakeOne)
{
    // With the clip loaded beforehand a click sounds at once; stopping it again makes the counts
    // below start from 0.
    manager->PlaySE("hit");
    Loaded("hit");
    manager->StopSE();

    auto* buttonObject = Engine::GameObject::Create("Button");
    auto* button = buttonObject->AddComponent<Engine::UI::Button>();
    auto* helper = buttonObject->AddComponent<Quorl::UISelectableSoundHelper>();
    helper->seName = "hit";
    helper->isTakeOne = true;
    frames.Step(1); // Start subscribes
    Engine::UI::PointerEventData click;

    // Three blocked states in turn: not interactable, not enabled, and calls disabled on the
    // helper. None of them may sound or use up the single shot, which the next click still has.
    button->SetInteractable(false);
    button->OnPointerClick(click);
    helper->OnPointerClick(click); // even a click that reaches the helper is ignored
    button->SetInteractable(true);
    button->SetEnabled(false);
    helper->OnPointerClick(click);
    button->SetEnabled(true);
    helper->SetDisableCall(true);
    button->OnPointerClick(click);
    helper->SetDisableCall(false);
    EXPECT_EQ(PlayingSE("hit"), 0);

    button->OnPointerClick(click); // the first qualifying click sounds
    EXPECT_EQ(PlayingSE("hit"), 1);
    // Silenced first, so that a count of 0 after the next click means that no new sound began.
    manager->StopSE();
    button->OnPointerClick(click); // one-shot used up
    EXPECT_EQ(PlayingSE("hit"), 0);
}

} // namespace
