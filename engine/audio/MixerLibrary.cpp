/*
 * Fills a table of SDL_mixer functions, by taking their addresses in the browser and by looking
 * them up in the shared library elsewhere. Load does this once and yields either a full table or
 * an empty one. LoadMixerLibrary keeps that result and uses the Init entry to tell the two apart.
 */
#include "engine/audio/MixerLibrary.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace Engine
{
namespace
{

#ifdef __EMSCRIPTEN__

MixerLibrary Load(std::string&)
{
    // Filled by position, so the order must match the members of MixerLibrary.
    return {&Mix_Init,       &Mix_OpenAudio,     &Mix_CloseAudio, &Mix_QuerySpec,   &Mix_AllocateChannels,
            &Mix_LoadWAV_RW, &Mix_QuickLoad_RAW, &Mix_FreeChunk,  &Mix_PlayChannel, &Mix_HaltChannel,
            &Mix_Playing,    &Mix_Volume,        &Mix_Pause,      &Mix_Resume};
}

#else

constexpr const char* LibraryFile = "libSDL2_mixer-2.0.so.0";

template <typename F> bool Bind(void* library, F& function, const char* name, std::string& error)
{
    void* symbol = dlsym(library, name);
    if (symbol == nullptr)
    {
        error = std::string(LibraryFile) + " has no " + name + ": install libsdl2-mixer-2.0-0 2.6 or later";
        return false;
    }
    function = reinterpret_cast<F>(symbol);
    return true;
}

MixerLibrary Load(std::string& error)
{
    // Kept for the rest of the run; local, so its symbols stay its own.
    void* library = dlopen(LibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* why = dlerror();
        error = std::string("cannot load ") + LibraryFile + " (" + (why ? why : "unknown error") +
                "): install libsdl2-mixer-2.0-0";
        return {};
    }
    MixerLibrary m{};
    // The chain stops at the first missing function, so the error names that one.
    const bool bound =
        Bind(library, m.OpenAudio, "Mix_OpenAudio", error) &&
        Bind(library, m.CloseAudio, "Mix_CloseAudio", error) &&
        Bind(library, m.QuerySpec, "Mix_QuerySpec", error) &&
        Bind(library, m.AllocateChannels, "Mix_AllocateChannels", error) &&
        Bind(library, m.LoadWavRw, "Mix_LoadWAV_RW", error) &&
        Bind(library, m.QuickLoadRaw, "Mix_QuickLoad_RAW", error) &&
        Bind(library, m.FreeChunk, "Mix_FreeChunk", error) &&
        Bind(library, m.PlayChannel, "Mix_PlayChannel", error) &&
        Bind(library, m.HaltChannel, "Mix_HaltChannel", error) &&
        Bind(library, m.Playing, "Mix_Playing", error) && Bind(library, m.Volume, "Mix_Volume", error) &&
        Bind(library, m.Pause, "Mix_Pause", error) && Bind(library, m.Resume, "Mix_Resume", error) &&
        Bind(library, m.Init, "Mix_Init", error);
    // A partly filled table is dropped whole, which leaves Init null as the sign of failure.
    return bound ? m : MixerLibrary{};
}

#endif

} // namespace

const MixerLibrary* LoadMixerLibrary(std::string* error)
{
    // Declared before the table because Load writes to it. Both last for the run, so a failed load
    // is not retried and later calls report the same text.
    static std::string failure;
    static const MixerLibrary library = Load(failure);
    if (library.Init == nullptr)
    {
        if (error)
            *error = failure;
        return nullptr;
    }
    return &library;
}

} // namespace Engine
