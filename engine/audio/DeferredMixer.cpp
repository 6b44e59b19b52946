/*
 * Forwards mixer calls to a real mixer made on demand. Play, Name and Open go through Real(),
 * which runs the opener once and keeps the result. Calls that take a voice test the pointer
 * instead, as no voice exists before the first Play.
 */
#include "engine/audio/DeferredMixer.h"

#include <utility>

namespace Engine
{

DeferredMixer::DeferredMixer(Opener open, int channels)
    : open(std::move(open))
    , channels(channels)
{
}

Mixer& DeferredMixer::Real() const
{
    if (!real)
        real = open();
    return *real;
}

void DeferredMixer::Open()
{
    Real();
}

const char* DeferredMixer::Name() const
{
    return Real().Name();
}

int DeferredMixer::ChannelCount() const
{
    // Before opening, the requested count is the answer, so asking does not open the device.
    return real ? real->ChannelCount() : channels;
}

Voice DeferredMixer::Play(const AudioClip& clip, const PlayParameters& parameters)
{
    return Real().Play(clip, parameters);
}

void DeferredMixer::Stop(Voice voice)
{
    if (real)
        real->Stop(voice);
}

void DeferredMixer::StopAll()
{
    if (real)
        real->StopAll();
}

bool DeferredMixer::IsPlaying(Voice voice) const
{
    return real && real->IsPlaying(voice);
}

void DeferredMixer::SetVolume(Voice voice, float volume)
{
    if (real)
        real->SetVolume(voice, volume);
}

void DeferredMixer::SetPaused(Voice voice, bool paused)
{
    if (real)
        real->SetPaused(voice, paused);
}

} // namespace Engine
