/*
 * Simulates playback without sound: a channel is only a start time, a duration and a few flags,
 * and whether it plays is worked out from the clock when asked. Voices pair a channel index with a
 * serial, so a voice kept after its channel was stopped or reused matches nothing, and calls with
 * it have no effect. The mixer behind Audio also lives here and is created on first use if none
 * has been set.
 */
#include <algorithm>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine
{
namespace
{

class NullMixer final : public Mixer
{
public:
    NullMixer(MixerClock c, int count)
        : clock(std::move(c))
        , channels(static_cast<std::size_t>(std::max(1, count)))
    {
    }

    const char* Name() const override { return "null"; }
    int ChannelCount() const override { return static_cast<int>(channels.size()); }

    Voice Play(const AudioClip& clip, const PlayParameters& p) override
    {
        double now = clock();
        for (std::size_t i = 0; i < channels.size(); ++i)
        {
            auto& ch = channels[i];
            if (Busy(ch, now))
                continue;
            float pitch = p.Pitch > 0.f ? p.Pitch : 1.f;
            // Serials start at 1, leaving 0 to mean a stopped channel. A 3 second clip at pitch
            // 1.5 lasts 2 seconds.
            ch = {++serial, now, clip.Length() / pitch, p.Loop, false, 0.0, p.Volume};
            return {static_cast<int>(i), ch.Serial};
        }
        Log::Warning("all {} sound channels are busy; '{}' not played", channels.size(), clip.Name());
        return {};
    }

    void Stop(Voice v) override
    {
        if (auto* ch = Find(v))
            ch->Serial = 0;
    }

    void StopAll() override
    {
        for (auto& ch : channels)
            ch.Serial = 0;
    }

    bool IsPlaying(Voice v) const override
    {
        const auto* ch = Find(v);
        return ch && Busy(*ch, clock());
    }

    void SetVolume(Voice v, float volume) override
    {
        if (auto* ch = Find(v))
            ch->Volume = volume;
    }

    void SetPaused(Voice v, bool paused) override
    {
        auto* ch = Find(v);
        if (!ch || ch->Paused == paused)
            return;
        double now = clock();
        // Started at 10, paused at 12 and resumed at 15, the start moves to 13, so 2 seconds still
        // count as played.
        if (paused)
            ch->PausedAt = now;
        else
            ch->Start += now - ch->PausedAt; // the paused time does not count
        ch->Paused = paused;
    }

private:
    struct Channel
    {
        std::uint64_t Serial = 0;
        double Start = 0.0;
        double Duration = 0.0;
        bool Loop = false;
        bool Paused = false;
        double PausedAt = 0.0;
        float Volume = 1.f;
    };

    static bool Busy(const Channel& ch, double now)
    {
        if (ch.Serial == 0)
            return false;
        // Paused channels stay busy so that Play can't take them over; looped ones end only by
        // Stop or StopAll.
        if (ch.Loop || ch.Paused)
            return true;
        return now - ch.Start < ch.Duration;
    }

    Channel* Find(Voice v)
    {
        if (v.Channel < 0 || static_cast<std::size_t>(v.Channel) >= channels.size())
            return nullptr;
        auto& ch = channels.at(static_cast<std::size_t>(v.Channel));
        // The zero check matters: a voice with serial 0 would otherwise match a stopped channel.
        return ch.Serial == v.Serial && v.Serial != 0 ? &ch : nullptr;
    }
    const Channel* Find(Voice v) const { return const_cast<NullMixer*>(this)->Find(v); }

    MixerClock clock;
    std::vector<Channel> channels;
    std::uint64_t serial = 0;
};

std::unique_ptr<Mixer>& CurrentMixer()
{
    static std::unique_ptr<Mixer> mixer;
    return mixer;
}

} // namespace

std::unique_ptr<Mixer> MakeNullMixer(MixerClock clock, int channels)
{
    return std::make_unique<NullMixer>(std::move(clock), channels);
}

Mixer& Audio::Current()
{
    auto& m = CurrentMixer();
    if (!m)
        m = MakeNullMixer([] { return static_cast<double>(Time::UnscaledTime()); });
    return *m;
}

void Audio::SetMixer(std::unique_ptr<Mixer> mixer)
{
    CurrentMixer() = std::move(mixer);
}

} // namespace Engine
