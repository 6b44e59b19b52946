#pragma once
// Plays an AudioClip on a mixer channel: clip, loop, volume, pitch, play,
// stop, pause, is-playing, and one-shots that do not interrupt the clip.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"

namespace Engine
{

class AudioSource : public Component
{
public:
    std::shared_ptr<AudioClip> Clip;
    bool Loop = false;
    bool PlayOnAwake = false;
    bool Mute = false;

    float Volume() const { return volume; }
    void SetVolume(float value); // 0..1, applies to the playing sound
    float Pitch() const { return pitch; }
    void SetPitch(float value); // takes effect on the next Play

    // Restarts the clip from the beginning; logged when there is no clip.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    // Plays `clip` on its own channel at Volume × volumeScale.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.f);

    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "AudioSource"; }

    // Registers the component, the "AudioClip" asset type and the module that
    // opens the mixer (null when headless).
    static void Register();

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    float EffectiveVolume(float scale = 1.f) const;
    Voice voice;
    std::vector<Voice> oneShots;
    float volume = 1.f;
    float pitch = 1.f;
    bool paused = false;
};

} // namespace Engine
