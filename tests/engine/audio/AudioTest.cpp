/*
 * Checks audio playback from raw clip bytes up to scene components. A generated silent WAV becomes
 * an AudioClip, which is then played through the null mixer, the SDL mixer, AudioSource components
 * and the deferred mixer. Tests of the null mixer own its clock and move time by assigning a
 * variable, while the SDL test has to wait in real time. The current mixer and the modules are
 * shared state, so the tests that start the modules configure the application first and shut the
 * modules down at the end.
 */
#include <SDL.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/DeferredMixer.h"
#include "engine/audio/Mixer.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/AssetBundleBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/testing/FrameRunner.h"

using namespace Engine;

namespace
{

// A mono 16-bit PCM WAV of `seconds` of silence.
std::vector<std::uint8_t> Wav(float seconds, int rate = 22050)
{
    // The cast cuts off any fraction of a sample: 0.25 s at 22050 Hz gives 5512.5, stored as 5512
    // samples or 11024 data bytes. Length checks on these clips therefore need a small tolerance.
    auto samples = static_cast<std::uint32_t>(seconds * static_cast<float>(rate));
    std::uint32_t dataBytes = samples * 2;
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    // WAV fields are little-endian. Shifting out the low byte first gives that order on any host:
    // 22050 (0x5622) becomes 22 56 00 00.
    auto put32 = [&](std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v)
    {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size counts what follows this field, so it is the 44-byte header less the 8 bytes
    // of tag and size, plus the samples.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    // The first 1 is the format code for plain PCM, the second the channel count.
    put16(1);
    put16(1);
    put32(static_cast<std::uint32_t>(rate));
    // Bytes per second: each mono 16-bit sample takes two bytes, so 22050 Hz gives 44100. The
    // block size of 2 and the 16 bits per sample below must agree with it.
    put32(static_cast<std::uint32_t>(rate) * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataBytes);
    // Zero is silence in signed 16-bit PCM, so growing the buffer with zeros writes all the
    // samples at once.
    out.resize(out.size() + dataBytes, 0);
    return out;
}

std::shared_ptr<AudioClip> Clip(float seconds, const char* name = "clip")
{
    std::string error;
    // The fatal ASSERT macros work only in functions returning void, so a bad clip is recorded
    // here and the null pointer still goes back to the caller.
    auto clip = AudioClip::FromBytes(Wav(seconds), name, &error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

} // namespace

TEST(AudioClip, ClipsLoadFromABundleNamedAfterTheirLastPart)
{
    AudioSource::Register();
    const auto bytes = AssetBundleBuilder("sound/se")
                           .AddAsset("Sound/SE/click", "AudioClip", Wav(0.25f))
                           .AddAsset("Sound/SE/noise", "AudioClip", std::vector<std::uint8_t>(64, 7))
                           .Build();
    auto opened = AssetBundle::LoadFromMemory(bytes, "se.bundle");
    ASSERT_TRUE(opened) << opened.Error;
    auto click = opened.Bundle->LoadAsset<AudioClip>("Sound/SE/click");
    ASSERT_TRUE(click) << opened.Bundle->LastError();
    EXPECT_EQ(click->Name(), "click");
    EXPECT_NEAR(click->Length(), 0.25f, 1e-3f);
    EXPECT_EQ(click->Frequency(), 22050);

    // The builder stored these bytes without looking at them; the format is judged only when the
    // asset is loaded. The error must give both the asset name and the reason.
    EXPECT_FALSE(opened.Bundle->LoadAsset<AudioClip>("Sound/SE/noise"));
    const std::string& error = opened.Bundle->LastError();
    EXPECT_NE(error.find("Sound/SE/noise"), std::string::npos) << error;
    EXPECT_NE(error.find("neither WAV nor OGG"), std::string::npos) << error;
}

TEST(AudioClip, ReadsWavAndOggLengthsAndRejectsOtherBytes)
{
    auto wav = Clip(0.5f, "half.wav");
    ASSERT_TRUE(wav);
    EXPECT_NEAR(wav->Length(), 0.5f, 1e-3f);
    EXPECT_EQ(wav->Frequency(), 22050);
    EXPECT_EQ(wav->Channels(), 1);

    std::string error;
    auto ogg = AudioClip::FromFile(std::string(QUORL_TEST_DATA_DIR) + "/engine/audio/tone_250ms.ogg", &error);
    ASSERT_TRUE(ogg) << error;
    EXPECT_NEAR(ogg->Length(), 0.25f, 0.01f);

    std::vector<std::uint8_t> junk(64, 'x');
    EXPECT_FALSE(AudioClip::FromBytes(junk, "junk.wav", &error));
    EXPECT_NE(error.find("junk.wav"), std::string::npos) << error;
    auto truncated = Wav(0.1f);
    // 30 bytes keep the RIFF and WAVE tags but end 10 bytes into the 16-byte format chunk, so
    // checking the leading tags alone would not reject this input.
    truncated.resize(30);
    EXPECT_FALSE(AudioClip::FromBytes(truncated, "cut.wav", &error));
    EXPECT_FALSE(AudioClip::FromFile("/no/such/sound.ogg", &error));
    EXPECT_NE(error.find("/no/such/sound.ogg"), std::string::npos);
}

TEST(NullMixer, ChannelStateFollowsTheClock)
{
    double now = 0.0;
    // The lambda reads `now` by reference, so each assignment below moves the mixer's time at
    // once.
    auto mixer = MakeNullMixer([&] { return now; }, 2);
    auto clip = Clip(1.f);
    Voice a = mixer->Play(*clip, {});
    EXPECT_TRUE(mixer->IsPlaying(a));
    now = 0.99;
    EXPECT_TRUE(mixer->IsPlaying(a));
    now = 1.01;
    EXPECT_FALSE(mixer->IsPlaying(a)) << "a one-shot ends after its length";

    // Pitch 2 plays twice as fast; a loop never ends until stopped.
    Voice fast = mixer->Play(*clip, {false, 1.f, 2.f});
    // The first voice has ended, so these two sounds take both channels; a third would be refused.
    Voice loop = mixer->Play(*clip, {true, 1.f, 1.f});
    now = 1.6;
    // Started at 1.01, the one-second clip lasts 0.5 s at pitch 2 and ends at 1.51. At normal
    // pitch it would run until 2.01.
    EXPECT_FALSE(mixer->IsPlaying(fast));
    now = 100.0;
    EXPECT_TRUE(mixer->IsPlaying(loop));
    mixer->Stop(loop);
    EXPECT_FALSE(mixer->IsPlaying(loop));

    // Pausing holds the position.
    Voice p = mixer->Play(*clip, {});
    now = 100.5;
    mixer->SetPaused(p, true);
    now = 200.0;
    // A paused voice still counts as playing for the mixer. It had used 0.5 s when paused, so
    // after resuming at 200.0 it ends at 200.5, between the two checks below.
    EXPECT_TRUE(mixer->IsPlaying(p));
    mixer->SetPaused(p, false);
    now = 200.4;
    EXPECT_TRUE(mixer->IsPlaying(p));
    now = 200.6;
    EXPECT_FALSE(mixer->IsPlaying(p));
}

TEST(NullMixer, ReusedChannelsLeaveOldVoicesStaleAndFullMixersRefuse)
{
    double now = 0.0;
    auto mixer = MakeNullMixer([&] { return now; }, 1);
    auto clip = Clip(1.f);
    Voice first = mixer->Play(*clip, {});
    EXPECT_FALSE(mixer->Play(*clip, {})) << "the only channel is busy";
    // The first sound ran out at 1.0 without a Stop call, which is enough to free its channel.
    now = 2.0;
    Voice second = mixer->Play(*clip, {});
    ASSERT_TRUE(second);
    // Both handles name the same channel, so the channel number alone cannot show that `first` is
    // stale; the handle has to carry something more.
    EXPECT_EQ(second.Channel, first.Channel);
    EXPECT_FALSE(mixer->IsPlaying(first));
    mixer->Stop(first); // stale: must not stop the new sound
    EXPECT_TRUE(mixer->IsPlaying(second));
}

TEST(SdlMixer, PlaysThroughTheDummyDriver)
{
    // SDL picks its driver from this variable when audio starts, so it must be set before the
    // mixer is made. The dummy driver needs no sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto mixer = MakeSdlMixer(4, &error);
    ASSERT_TRUE(mixer) << error;
    auto clip = Clip(0.15f);
    Voice v = mixer->Play(*clip, {false, 0.5f, 1.f});
    ASSERT_TRUE(v);
    EXPECT_TRUE(mixer->IsPlaying(v));
    Voice pitched = mixer->Play(*clip, {false, 1.f, 1.5f});
    EXPECT_TRUE(pitched);
    Voice looped = mixer->Play(*clip, {true, 1.f, 1.f});
    // The deadline only keeps a stuck mixer from hanging the test. The clips should end after
    // about 0.15 s and, at pitch 1.5, 0.1 s.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((mixer->IsPlaying(v) || mixer->IsPlaying(pitched)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(mixer->IsPlaying(v)) << "playback state advances under the dummy driver";
    EXPECT_FALSE(mixer->IsPlaying(pitched));
    EXPECT_TRUE(mixer->IsPlaying(looped));
    mixer->StopAll();
    EXPECT_FALSE(mixer->IsPlaying(looped));
}

TEST(AudioSource, PlaysStopsAndAdvancesWithFrames)
{
    Testing::FrameRunner runner(0.1f);
    Audio::SetMixer(nullptr); // the null mixer on the frame clock
    auto* go = GameObject::Create("Speaker");
    auto* source = go->AddComponent<AudioSource>();
    source->Play(); // no clip: logged, nothing plays
    EXPECT_FALSE(source->IsPlaying());
    source->Clip = Clip(0.5f);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    // Three frames of 0.1 s leave the 0.5 s clip running; three more bring it to 0.6 s, past its
    // end.
    runner.Step(3);
    EXPECT_TRUE(source->IsPlaying());
    runner.Step(3);
    EXPECT_FALSE(source->IsPlaying());

    source->Loop = true;
    source->Play();
    // Twenty frames are 2 s, four times the clip's length, so only looping can keep it playing.
    runner.Step(20);
    EXPECT_TRUE(source->IsPlaying());
    source->Pause();
    // Unlike a mixer voice, a paused source reports that it is not playing.
    EXPECT_FALSE(source->IsPlaying());
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());
    go->SetActive(false); // disabling stops it
    EXPECT_FALSE(source->IsPlaying());
}

// A pool of 32 effect sources plus a music and an ambient source must all
// play at once, on the device mixer and on the headless one alike.
TEST(AudioModule, ThirtyFourSimultaneousSourcesAllPlay)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioSource::Register();
    for (bool headless : {true, false})
    {
        SCOPED_TRACE(headless ? "headless" : "windowed");
        Testing::FrameRunner runner(0.02f);
        ApplicationInfo info;
        info.Headless = headless;
        // The audio module has its mixer once InitAll returns, so the headless choice must be
        // configured before that call.
        Application::Configure(info);
        Modules::InitAll();
        EXPECT_GE(Audio::Current().ChannelCount(), 34);
        EXPECT_STREQ(Audio::Current().Name(), headless ? "null" : "dummy");

        auto clip = Clip(2.f);
        std::vector<AudioSource*> sources;
        for (int i = 0; i < 34; ++i)
        {
            auto* source = GameObject::Create("Source" + std::to_string(i))->AddComponent<AudioSource>();
            source->Clip = clip;
            source->Loop = i >= 32; // music and ambient loop
            source->Play();
            sources.push_back(source);
        }
        // No frame is stepped between starting and checking, so the frame clock stands still and
        // the 2 s one-shots cannot have run out on the headless mixer.
        for (std::size_t i = 0; i < sources.size(); ++i)
            EXPECT_TRUE(sources[i]->IsPlaying()) << "source " << i;
        Modules::ShutdownAll();
    }
}

// The deferred mixer opens the real one for the first sound or when told to,
// once; asking, stopping and pausing before that open nothing.
TEST(DeferredMixer, OpensForTheFirstSoundOrWhenToldAndOnlyOnce)
{
    for (bool playFirst : {true, false})
    {
        SCOPED_TRACE(playFirst ? "first sound opens it" : "Open() opens it");
        int opened = 0;
        // The factory counts its calls. The channel count is passed separately, so it can be
        // answered before the real mixer exists.
        DeferredMixer mixer(
            [&]
            {
                ++opened;
                return MakeNullMixer([] { return 0.0; }, 8);
            },
            8);
        EXPECT_EQ(mixer.ChannelCount(), 8);
        mixer.StopAll();
        // No sound has been played, so this handle is made up; the calls must accept it without
        // running the factory.
        mixer.Stop(Voice{0, 1});
        mixer.SetVolume(Voice{0, 1}, 0.5f);
        mixer.SetPaused(Voice{0, 1}, true);
        EXPECT_FALSE(mixer.IsPlaying(Voice{0, 1}));
        EXPECT_FALSE(mixer.IsOpen());
        EXPECT_EQ(opened, 0);

        if (!playFirst)
            mixer.Open();
        auto clip = Clip(1.f);
        const Voice voice = mixer.Play(*clip, {});
        EXPECT_TRUE(voice);
        EXPECT_TRUE(mixer.IsPlaying(voice));
        // The mixer is already open here in both passes, by Play or by the earlier Open, so this
        // call must not run the factory again.
        mixer.Open();
        EXPECT_STREQ(mixer.Name(), "null");
        EXPECT_EQ(opened, 1);
        mixer.Stop(voice);
        EXPECT_FALSE(mixer.IsPlaying(voice));
    }
}

// A windowed run opens the sound device on its second frame, not before the first.
TEST(DeferredMixer, TheAudioModuleOpensTheDeviceOnTheSecondFrame)
{
    AudioSource::Register();
    Testing::FrameRunner runner(0.02f);
    ApplicationInfo info;
    info.Headless = false;
    Application::Configure(info);
    Modules::InitAll();
    // IsOpen belongs to DeferredMixer and not to the general mixer, hence the cast. It gives null
    // if the module installed another kind, and the test stops there.
    auto* deferred = dynamic_cast<DeferredMixer*>(&Audio::Current());
    ASSERT_NE(deferred, nullptr);
    runner.Step();
    EXPECT_FALSE(deferred->IsOpen()) << "the first frame does not wait for the device";
    runner.Step();
    EXPECT_TRUE(deferred->IsOpen());
    EXPECT_STREQ(Audio::Current().Name(), "dummy");
    Modules::ShutdownAll();
}
