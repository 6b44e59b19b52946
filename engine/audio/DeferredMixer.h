#pragma once
// A mixer whose device opens when first needed: the first sound played, or
// Open() (the audio module calls it once the first frame is on screen), so
// start-up never waits for the sound device or loads its libraries. Until
// then nothing can be playing: stopping, pausing and asking open nothing.
#include <functional>
#include <memory>

#include "engine/audio/Mixer.h"

namespace Engine
{

class DeferredMixer final : public Mixer
{
public:
    using Opener = std::function<std::unique_ptr<Mixer>()>;
    // `open` makes the real mixer (never null) with `channels` channels.
    DeferredMixer(Opener open, int channels);

    void Open();
    bool IsOpen() const { return real != nullptr; }

    const char* Name() const override;
    int ChannelCount() const override;
    Voice Play(const AudioClip& clip, const PlayParameters& parameters) override;
    void Stop(Voice voice) override;
    void StopAll() override;
    bool IsPlaying(Voice voice) const override;
    void SetVolume(Voice voice, float volume) override;
    void SetPaused(Voice voice, bool paused) override;

private:
    Mixer& Real() const;

    Opener open;
    int channels;
    mutable std::unique_ptr<Mixer> real;
};

} // namespace Engine
