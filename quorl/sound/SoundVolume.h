#pragma once
// Volume settings of the sound manager, edited with the component that holds
// them and read-only while the game runs.
#include "engine/core/FieldVisitor.h"

namespace Quorl
{

class SoundVolume
{
public:
    SoundVolume() = default;
    // Editor-side: a record with every value given.
    SoundVolume(float master, float bgm, float se, float environmentalSound, bool mute)
        : masterVolume(master)
        , bgmVolume(bgm)
        , seVolume(se)
        , environmentalSoundVolume(environmentalSound)
        , isMute(mute)
    {
    }

    float MasterVolume() const { return masterVolume; }
    float BGMVolume() const { return bgmVolume; }
    float SEVolume() const { return seVolume; }
    float EnvironmentalSoundVolume() const { return environmentalSoundVolume; }
    bool IsMute() const { return isMute; }

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("masterVolume", masterVolume);
        v.Field("bgmVolume", bgmVolume);
        v.Field("seVolume", seVolume);
        v.Field("environmentalSoundVolume", environmentalSoundVolume);
        v.Field("isMute", isMute);
    }

private:
    float masterVolume = 1.f;
    float bgmVolume = 1.f;
    float seVolume = 1.f;
    float environmentalSoundVolume = 1.f;
    bool isMute = false;
};

} // namespace Quorl
