#pragma once
// SDL_mixer, loaded when the sound device opens instead of with the program
// on the desktop: its decoders and their libraries (dozens: synthesiser,
// GLib, JACK, codecs) cost start-up nothing. In the browser it is linked in.
#include <string>

#include <SDL_mixer.h>

namespace Engine
{

// The functions the SDL mixer backend calls.
struct MixerLibrary
{
    decltype(&Mix_Init) Init;
    decltype(&Mix_OpenAudio) OpenAudio;
    decltype(&Mix_CloseAudio) CloseAudio;
    decltype(&Mix_QuerySpec) QuerySpec;
    decltype(&Mix_AllocateChannels) AllocateChannels;
    decltype(&Mix_LoadWAV_RW) LoadWavRw;
    decltype(&Mix_QuickLoad_RAW) QuickLoadRaw;
    decltype(&Mix_FreeChunk) FreeChunk;
    decltype(&Mix_PlayChannel) PlayChannel;
    decltype(&Mix_HaltChannel) HaltChannel;
    decltype(&Mix_Playing) Playing;
    decltype(&Mix_Volume) Volume;
    decltype(&Mix_Pause) Pause;
    decltype(&Mix_Resume) Resume;
};

// Loaded once, on the first call (main thread); nullptr with `error` naming
// the library and what to install when it cannot be.
const MixerLibrary* LoadMixerLibrary(std::string* error);

} // namespace Engine
