#pragma once
// Records the touches of a session, frame by frame, as an input timeline
// (the --input file format), so a session can be played back exactly:
//
//     TouchRecorder::Start("session.json");   // e.g. for --record FILE
//     ...                                      // every frame: the touches are noted
//     TouchRecorder::Stop();                   // writes the file
//
// Only frames where the touches change are written, each with the time its
// touches changed (a timed timeline).
#include <string>

#include "engine/input/InputTimeline.h"

namespace Quorl::Game::Input
{

struct TouchRecorder
{
    // Starts recording from the next frame; `file` empty keeps it in memory only.
    static void Start(std::string file);
    // Stops and writes the file; false with `error` set when writing failed.
    static bool Stop(std::string* error = nullptr);
    static bool IsRecording();
    // The timeline recorded so far.
    static const Engine::InputTimeline& Timeline();
    // The timeline's JSON text.
    static std::string ToJson(const Engine::InputTimeline& timeline);

    TouchRecorder() = delete;
};

} // namespace Quorl::Game::Input
