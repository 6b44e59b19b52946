#pragma once
// Music, sound effects and looping ambient sounds on a fixed set of channels:
// 32 effect channels, one music channel and one ambient channel, all audio
// sources on the manager's own object, made once at creation.
//
// Clips are loaded by name from the addressable assets on first use (music
// "Sound/BGM/<name>", effects and ambient sounds "Sound/SE/<name>") and kept
// for the run in one table shared by all three kinds, keyed by the requested
// name. A channel's volume is fixed when its playback starts:
//   0 when muted, else master (× the call's factor unless it is -1) × the kind's volume.
// An effect asked for while all 32 effect channels play is dropped. A name
// asked for again while its first load is pending is loaded again; the first
// clip to arrive stays in the table.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qn/core/SingletonComponent.h"
#include "quorl/sound/SoundType.h"
#include "quorl/sound/SoundVolume.h"

namespace Engine
{
class AudioClip;
class AudioSource;
} // namespace Engine

namespace Quorl
{

class SoundManager : public QN::SingletonComponent<SoundManager>
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::SoundManager";
    static constexpr int maxSourceCount = 32;
    // The call brings no volume factor of its own.
    static constexpr float DefaultVolume = -1.f;

    SoundVolume soundVolume;

    void PlayBGM(const std::string& bgmName, float volume = DefaultVolume);
    // Until the next PlayBGM, which plays at pitch 1.
    void SetBGMPitch(float value);
    void StopBGM();
    void PlaySE(const std::string& seName, bool isLoop = false, float volume = DefaultVolume,
                float pitch = 1.f, bool canDuplicated = false);
    void StopSE();
    // Every effect channel except those that started playing during the
    // current frame: a scene change stops the old scene's effects but not
    // the click of the button that asked for the change.
    void StopSEStartedBeforeThisFrame();
    // Only the first effect channel, in list order, playing a clip of that name.
    void StopSE(const std::string& seName);
    void PlayEnvironmentalSound(const std::string& soundName, float volume = DefaultVolume);
    void StopEnvironmentalSound();
    // Holds every channel (music, ambience, effects) where it is, and lets
    // them go on: while a full-screen advertisement shows.
    void SetPaused(bool paused);
    bool IsPaused() const { return paused; }

    // The channels, for the debug overlay and tests.
    Engine::AudioSource* BGMSource() const { return bgmSource; }
    Engine::AudioSource* EnvironmentalSoundSource() const { return environmentalSoundSource; }
    const std::vector<Engine::AudioSource*>& SESourceList() const { return seSourceList; }
    // The clip stored under a name, nullptr when none was loaded.
    std::shared_ptr<Engine::AudioClip> Clip(const std::string& name) const;
    // Effects dropped because every effect channel was busy.
    int DroppedSECount() const { return droppedSECount; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "SoundManager"; }

protected:
    void Awake() override;

private:
    void PlayByName(const std::string& name, const std::string& address, SoundType soundType, bool isLoop,
                    float volume, float pitch);
    void Play(const std::shared_ptr<Engine::AudioClip>& clip, SoundType soundType, bool isLoop = false,
              float vol = DefaultVolume, float pitch = 1.f);
    Engine::AudioSource* GetAudioSource(SoundType soundType) const;
    float GetVolume(SoundType soundType, float vol = DefaultVolume) const;
    Engine::AudioSource* GetNotPlayingSESource() const;
    static bool Holds(const Engine::AudioSource* source, const std::string& name);
    static void Clear(Engine::AudioSource* source);

    Engine::AudioSource* bgmSource = nullptr;
    Engine::AudioSource* environmentalSoundSource = nullptr;
    std::vector<Engine::AudioSource*> seSourceList;
    // The frame each effect channel last started playing in (Time::FrameCount).
    std::vector<std::int64_t> seStartFrames;
    std::map<std::string, std::shared_ptr<Engine::AudioClip>> audioDictionary;
    int droppedSECount = 0;
    bool paused = false;
};

} // namespace Quorl
