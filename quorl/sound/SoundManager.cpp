/*
 * Plays sounds by choosing a channel for the kind of sound, loading the clip if needed and
 * starting it with a computed volume. The public Play methods settle repeats of the same name,
 * then go through PlayByName, which plays a stored clip at once or a new one when its load
 * completes. Awake creates the channels and has to run before any playback. A clip left on a
 * channel also records which sound that channel holds, so stopping removes it.
 */
#include "quorl/sound/SoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "quorl/assets/AddressableAssetManager.h"
#include "quorl/assets/AssetPath.h"
#include "quorl/sound/AudioClipAsset.h"

namespace Quorl
{

using Common::Asset::AddressableAssetManager;
using Common::Asset::AssetPath;

void SoundManager::SetPaused(bool value)
{
    // Repeated calls with the same value do nothing, so pauses don't nest: one SetPaused(false)
    // resumes after any number of SetPaused(true).
    if (value == paused)
        return;
    paused = value;
    std::vector<Engine::AudioSource*> channels = seSourceList;
    channels.push_back(bgmSource);
    channels.push_back(environmentalSoundSource);
    for (Engine::AudioSource* source : channels)
    {
        // The music and ambient pointers are null until Awake has run.
        if (!source)
            continue;
        if (paused)
            source->Pause();
        else
            source->UnPause();
    }
}

void SoundManager::Visit(Engine::FieldVisitor& v)
{
    v.Field("soundVolume", soundVolume);
}

void SoundManager::Awake()
{
    SingletonComponent::Awake();
    RegisterAudioClipAssetType();
    Engine::GameObject* go = GetGameObject();
    seSourceList.reserve(maxSourceCount);
    for (int i = 0; i < maxSourceCount; ++i)
        seSourceList.push_back(go->AddComponent<Engine::AudioSource>());
    // No channel has started yet; -1 matches no real frame, so an unused channel never counts as
    // started in the current one.
    seStartFrames.assign(seSourceList.size(), -1);
    bgmSource = go->AddComponent<Engine::AudioSource>();
    bgmSource->Loop = true;
    environmentalSoundSource = go->AddComponent<Engine::AudioSource>();
    environmentalSoundSource->Loop = true;
}

std::shared_ptr<Engine::AudioClip> SoundManager::Clip(const std::string& name) const
{
    const auto it = audioDictionary.find(name);
    return it == audioDictionary.end() ? nullptr : it->second;
}

void SoundManager::PlayBGM(const std::string& bgmName, float volume)
{
    // Asking for the music already held lets it run on without a restart, and the new volume is
    // ignored. After StopBGM the channel holds no clip, so the same name starts again.
    if (Holds(bgmSource, bgmName))
        return;
    PlayByName(bgmName, AssetPath::Sound::BGM(bgmName), SoundType::BGM, true, volume, 1.f);
}

void SoundManager::SetBGMPitch(float value)
{
    bgmSource->SetPitch(value);
}

void SoundManager::StopBGM()
{
    Clear(bgmSource);
}

void SoundManager::PlaySE(const std::string& seName, bool isLoop, float volume, float pitch,
                          bool canDuplicated)
{
    // Stopping the earlier copy first makes the effect restart instead of overlapping itself, and
    // frees a channel even when all were busy.
    if (!canDuplicated)
        StopSE(seName);
    PlayByName(seName, AssetPath::Sound::SE(seName), SoundType::SE, isLoop, volume, pitch);
}

void SoundManager::StopSE()
{
    for (Engine::AudioSource* source : seSourceList)
        Clear(source);
}

void SoundManager::StopSEStartedBeforeThisFrame()
{
    const std::int64_t now = Engine::Time::FrameCount();
    for (std::size_t i = 0; i < seSourceList.size(); ++i)
        if (seStartFrames[i] != now)
            Clear(seSourceList[i]);
}

void SoundManager::StopSE(const std::string& seName)
{
    for (Engine::AudioSource* source : seSourceList)
    {
        // The name alone isn't enough: a finished effect keeps its clip on the channel, and
        // matching it would end the search before the copy that is still playing.
        if (source->IsPlaying() && Holds(source, seName))
        {
            Clear(source);
            return;
        }
    }
}

void SoundManager::PlayEnvironmentalSound(const std::string& soundName, float volume)
{
    if (Holds(environmentalSoundSource, soundName))
        return;
    // Ambient loops live beside the effects.
    PlayByName(soundName, AssetPath::Sound::SE(soundName), SoundType::Environment, true, volume, 1.f);
}

void SoundManager::StopEnvironmentalSound()
{
    Clear(environmentalSoundSource);
}

void SoundManager::PlayByName(const std::string& name, const std::string& address, SoundType soundType,
                              bool isLoop, float volume, float pitch)
{
    // A stored clip plays within this call; otherwise playback starts when the load delivers.
    // AddTo ties the subscription to this component, because the callback uses the raw this
    // pointer.
    if (auto clip = Clip(name))
    {
        Play(clip, soundType, isLoop, volume, pitch);
        return;
    }
    AddressableAssetManager::LoadAsObservable<Engine::AudioClip>(address)
        .Subscribe(
            [this, name, soundType, isLoop, volume, pitch](const std::shared_ptr<Engine::AudioClip>& clip)
            {
                Play(clip, soundType, isLoop, volume, pitch);
                audioDictionary.try_emplace(name, clip);
            },
            // The loader has logged the failure; nothing plays, nothing is stored.
            [](std::exception_ptr) {})
        .AddTo(this);
}

void SoundManager::Play(const std::shared_ptr<Engine::AudioClip>& clip, SoundType soundType, bool isLoop,
                        float vol, float pitch)
{
    Engine::AudioSource* source = GetAudioSource(soundType);
    // After Awake this happens only for effects, as music and ambience each have a fixed channel
    // that a new sound takes over.
    if (!source)
    {
        ++droppedSECount;
        Engine::Log::Debug("SoundManager: all {} effect channels are busy; '{}' is not played",
                           maxSourceCount, clip ? clip->Name() : std::string());
        return;
    }
    source->Clip = clip;
    source->Loop = isLoop;
    source->SetVolume(GetVolume(soundType, vol));
    source->SetPitch(pitch);
    source->Play();
    // Stamps the channel with the current frame, which StopSEStartedBeforeThisFrame reads to spare
    // it.
    if (soundType == SoundType::SE)
        for (std::size_t i = 0; i < seSourceList.size(); ++i)
            if (seSourceList[i] == source)
                seStartFrames[i] = Engine::Time::FrameCount();
}

Engine::AudioSource* SoundManager::GetAudioSource(SoundType soundType) const
{
    switch (soundType)
    {
    case SoundType::BGM:
        return bgmSource;
    case SoundType::SE:
        return GetNotPlayingSESource();
    case SoundType::Environment:
        return environmentalSoundSource;
    }
    return nullptr;
}

float SoundManager::GetVolume(SoundType soundType, float vol) const
{
    if (soundVolume.IsMute())
        return 0.f;
    // DefaultVolume is a marker compared exactly, not a factor. With master 0.8 and an effect
    // volume of 0.5, a factor of 0.5 gives 0.8 × 0.5 × 0.5 = 0.2, and the default gives 0.4.
    float volume = vol == DefaultVolume ? soundVolume.MasterVolume() : soundVolume.MasterVolume() * vol;
    switch (soundType)
    {
    case SoundType::BGM:
        return volume * soundVolume.BGMVolume();
    case SoundType::SE:
        return volume * soundVolume.SEVolume();
    case SoundType::Environment:
        return volume * soundVolume.EnvironmentalSoundVolume();
    }
    return volume;
}

Engine::AudioSource* SoundManager::GetNotPlayingSESource() const
{
    for (Engine::AudioSource* source : seSourceList)
        if (!source->IsPlaying())
            return source;
    return nullptr;
}

bool SoundManager::Holds(const Engine::AudioSource* source, const std::string& name)
{
    return source->Clip && source->Clip->Name() == name;
}

// Removing the clip as well as stopping makes Holds false, so a later request for the same name
// isn't taken for a repeat.
void SoundManager::Clear(Engine::AudioSource* source)
{
    source->Stop();
    source->Clip = nullptr;
}

} // namespace Quorl
