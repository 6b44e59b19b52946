// --input FILE plays a scripted timeline instead of the device's touches;
// --record FILE writes the session's touches as a timeline when the run ends.
#include <fstream>
#include <string>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace Engine
{
namespace
{

struct InputFlagValues
{
    std::string InputFile;
    std::string RecordFile;
};

// The instance lives as long as the program, because CLI11 writes the parsed text into these
// strings through the references given to add_option, and Apply and Finish read them later.
InputFlagValues& Values()
{
    static InputFlagValues values;
    return values;
}

} // namespace

// Registers both options as one group with three steps: Add binds them, Apply starts playback and
// recording, and Finish ends both and saves. An option that was not given stays an empty string,
// which the later steps take as not requested.
void Input::RegisterFlags()
{
    App::RegisterFlags(
        {.Name = "input",
         .Add =
             [](CLI::App& cli)
         {
             // Drops values left by an earlier Add, so they cannot carry over into a new parse.
             Values() = {};
             cli.add_option("--input", Values().InputFile,
                            "Play the touches of a timeline file (JSON) instead of the device's");
             cli.add_option("--record", Values().RecordFile,
                            "Write this session's touches to FILE when it ends, as a timeline --input plays");
         },
         .Apply =
             [](std::string& error)
         {
             const InputFlagValues& v = Values();
             if (!v.InputFile.empty() && !Input::LoadTimeline(v.InputFile, error))
             {
                 error = "--input: " + error;
                 return false;
             }
             if (!v.RecordFile.empty())
             {
                 // Found out now rather than after the whole session was played.
                 std::ofstream probe(v.RecordFile, std::ios::binary | std::ios::app);
                 // Append mode creates a missing file but keeps the contents of an existing one.
                 if (!probe)
                 {
                     error = fmt::format("--record: cannot write {} (check that its folder exists and is "
                                         "writable)",
                                         v.RecordFile);
                     // Undoes the load above, so a failed Apply leaves no script behind.
                     if (!v.InputFile.empty())
                         Input::ClearTimeline();
                     return false;
                 }
                 Input::StartRecording();
             }
             return true;
         },
         .Finish =
             [](std::string& error)
         {
             const InputFlagValues& v = Values();
             if (!v.InputFile.empty())
                 Input::ClearTimeline();
             if (v.RecordFile.empty())
                 return true;
             // Stops recording before the save, so a failed write does not leave it running.
             const InputTimeline recorded = Input::StopRecording();
             if (!SaveInputTimeline(recorded, v.RecordFile, error))
             {
                 error = "--record: " + error;
                 return false;
             }
             // Counts entries, not frames played: a finger held still for 100 frames adds none.
             Log::Info("Recorded {} input changes to {}", recorded.Frames.size(), v.RecordFile);
             return true;
         }});
}

} // namespace Engine
