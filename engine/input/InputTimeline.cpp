/*
 * Turns timeline text into an InputTimeline and back, checking each entry on the way in. Parsing
 * runs over the text twice: one pass builds the JSON tree, and a second one only notes the line on
 * which each entry and touch starts, because the tree keeps no positions. ReadTimeline then walks
 * the tree with those line lists beside it, matched by index, and stops at the first problem with
 * a message and a line. Loading a file ends in the same parser, and saving formats the timeline
 * and goes through a temporary file.
 */
#include "engine/input/InputTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/EscapedText.h"
#include "engine/json/JsonUtility.h"

namespace Engine
{
namespace
{

using Json = nlohmann::json;

// Walks the text and remembers how far the parser has read, so that the
// handler below knows the line of each value.
struct CountingIterator
{
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* Current = nullptr;
    const char* Base = nullptr;
    // Points at a counter outside the iterator, so copies made by the parser all report to the
    // same place.
    std::size_t* Consumed = nullptr;

    reference operator*() const { return *Current; }
    CountingIterator& operator++()
    {
        ++Current;
        *Consumed = static_cast<std::size_t>(Current - Base);
        return *this;
    }
    CountingIterator operator++(int)
    {
        // The copy keeps the old position, but the shared counter has already moved on.
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    // Compares positions only, which is enough because both ends of the range are built over the
    // same text.
    bool operator==(const CountingIterator& other) const { return Current == other.Current; }
};

// The line (1-based) of a byte offset. The parser asks for offsets that only
// grow (or step one back), so the count moves from the last answer instead of
// from the start of the text: a whole file costs one pass.
class LineCounter
{
public:
    explicit LineCounter(std::string_view text)
        : text(text)
    {
    }

    int LineAt(std::size_t target)
    {
        // Clamped, so an offset past the end gives the last line instead of reading outside the
        // text.
        target = std::min(target, text.size());
        const auto at = [this](std::size_t i) { return text.begin() + static_cast<std::ptrdiff_t>(i); };
        if (target >= offset)
            line += static_cast<int>(std::count(at(offset), at(target), '\n'));
        else
            line -= static_cast<int>(std::count(at(target), at(offset), '\n'));
        offset = target;
        return line;
    }

private:
    std::string_view text;
    std::size_t offset = 0;
    int line = 1;
};

// Records the line where each timeline entry and each of its touches starts.
// Depths: 1 the root object, 2 "frames", 3 an entry, 4 "touches", 5 a touch.
struct LineRecorder : nlohmann::json_sax<Json>
{
    // Lines and Consumed are borrowed: both must be set before the parse starts and outlive it.
    LineCounter* Lines = nullptr;
    const std::size_t* Consumed = nullptr;
    // Index i is entry i of "frames"; TouchLines gets an element at the same moment, so the two
    // lists stay equally long.
    std::vector<int> EntryLines;
    std::vector<std::vector<int>> TouchLines;
    // Containers inside a list, and the root, have an empty key. Inside a touch the stack reads
    // "", "frames", "", "touches", "".
    std::vector<std::string> containers; // key of each open container
    std::string lastKey;

    // The last character read: '{' or '[' for containers; for a number the
    // character after it (read ahead), hence one back.
    int Line(std::size_t back = 0) const { return Lines->LineAt(*Consumed > back ? *Consumed - back : 0); }
    bool Open(bool object)
    {
        // The container being opened is not on the stack yet, so its own depth is one more than
        // the stack's size.
        const std::size_t depth = containers.size() + 1;
        const bool inFrames = depth == 3 && containers.size() >= 2 && containers[1] == "frames";
        const bool inTouches =
            depth == 5 && containers.size() >= 4 && containers[1] == "frames" && containers[3] == "touches";
        if (inFrames)
        {
            // Any container here counts as an entry, even a list, which ReadTimeline rejects later
            // using this line.
            EntryLines.push_back(Line());
            TouchLines.emplace_back();
        }
        else if (inTouches && !TouchLines.empty())
            TouchLines.back().push_back(Line());
        (void)object;
        containers.push_back(depth == 1 ? std::string() : lastKey);
        // Cleared so that the elements of a list do not inherit the key of the list that holds
        // them.
        lastKey.clear();
        return true;
    }
    bool Close()
    {
        containers.pop_back();
        lastKey.clear();
        return true;
    }
    bool Scalar()
    {
        const std::size_t depth = containers.size() + 1;
        const bool inFrames = depth == 3 && containers.size() >= 2 && containers[1] == "frames";
        if (inFrames) // a scalar where an entry should be: keep indexes aligned
        {
            EntryLines.push_back(Line(1));
            TouchLines.emplace_back();
        }
        lastKey.clear();
        return true;
    }

    bool null() override { return Scalar(); }
    bool boolean(bool) override { return Scalar(); }
    bool number_integer(number_integer_t) override { return Scalar(); }
    bool number_unsigned(number_unsigned_t) override { return Scalar(); }
    bool number_float(number_float_t, const string_t&) override { return Scalar(); }
    bool string(string_t&) override { return Scalar(); }
    bool binary(binary_t&) override { return Scalar(); }
    bool start_object(std::size_t) override { return Open(true); }
    bool key(string_t& k) override
    {
        // Kept until the value follows: Open stores it as the container's key, and Scalar drops
        // it.
        lastKey = k;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        // Stops the pass. ParseInputTimeline runs it only on text that has already parsed as JSON.
        return false;
    }
};

struct Failure
{
    int Line;
    std::string Message;
};

std::optional<Failure> ReadTouch(const Json& j, int line, TimelineTouch& out)
{
    if (!j.is_object())
        return Failure{line, "a touch must be an object like {\"fingerId\": 0, \"position\": [x, y]}"};
    const auto id = j.find("fingerId");
    // The range is tested as a 64-bit value before the narrowing to int below. An unsigned number
    // too large for that turns negative, as 18446744073709551615 becomes -1, and is refused as
    // well.
    if (id == j.end() || !id->is_number_integer() || id->get<std::int64_t>() < 0 ||
        id->get<std::int64_t>() > 1000)
        return Failure{line, "\"fingerId\" must be a whole number from 0 to 1000"};
    out.FingerId = id->get<int>();
    const auto pos = j.find("position");
    if (pos == j.end() || !pos->is_array() || pos->size() != 2 || !(*pos)[0].is_number() ||
        !(*pos)[1].is_number())
        return Failure{line, fmt::format("finger {}: \"position\" must be [x, y] in pixels", out.FingerId)};
    out.Position = {(*pos)[0].get<float>(), (*pos)[1].get<float>()};
    if (const auto phase = j.find("phase"); phase != j.end())
    {
        // Without a "phase" both flags keep their default of false; with one, exactly one of them
        // becomes true.
        if (!phase->is_string() || (*phase != "Canceled" && *phase != "Ended"))
            return Failure{line, fmt::format("finger {}: \"phase\" may only be \"Ended\" or \"Canceled\"",
                                             out.FingerId)};
        out.Canceled = *phase == "Canceled";
        out.Ended = *phase == "Ended";
    }
    return std::nullopt;
}

// Fills out entry by entry. On failure out still holds the entries before the bad one, so the
// caller must drop it.
std::optional<Failure> ReadTimeline(const Json& root, const LineRecorder& lines, InputTimeline& out)
{
    const auto frames = root.is_object() ? root.find("frames") : root.end();
    if (!root.is_object() || frames == root.end() || !frames->is_array())
        return Failure{1, "the timeline must be an object with a \"frames\" list"};
    for (std::size_t i = 0; i < frames->size(); ++i)
    {
        const Json& entry = (*frames)[i];
        const int line = i < lines.EntryLines.size() ? lines.EntryLines[i] : 1;
        if (!entry.is_object())
            return Failure{line, "each entry of \"frames\" must be an object with \"frame\" and \"touches\""};
        TimelineFrame f;
        if (const auto time = entry.find("time"); time != entry.end())
        {
            if (!time->is_number() || !std::isfinite(time->get<double>()) || time->get<double>() < 0)
                return Failure{line, "\"time\" must be a number of seconds, 0 or more"};
            f.Time = time->get<double>();
        }
        // The first entry decides whether the timeline is timed. This check must come before the
        // comparison of times below, which reads the previous entry's time without testing that it
        // is there.
        if (!out.Frames.empty() && f.Time.has_value() != out.Frames.front().Time.has_value())
            return Failure{line, "either every entry has a \"time\" or none has"};
        const auto frame = entry.find("frame");
        if (frame == entry.end() && !f.Time)
            return Failure{line, "each entry needs a \"frame\" (or, in a timed timeline, a \"time\")"};
        if (frame != entry.end() && (!frame->is_number_integer() || frame->get<std::int64_t>() < 0))
            return Failure{line, "\"frame\" must be a whole number, 0 or more"};
        // A timed entry without a "frame" keeps frame 0, and messages about its touches then say
        // frame 0.
        if (frame != entry.end())
            f.Frame = frame->get<std::int64_t>();
        // Equal times are refused too: 1.5 after 1.5 fails.
        if (f.Time && !out.Frames.empty() && *f.Time <= *out.Frames.back().Time)
            return Failure{line, fmt::format("time {} comes after time {}; times must be increasing", *f.Time,
                                             *out.Frames.back().Time)};
        // Frame numbers are compared only in an untimed timeline; in a timed one the times alone
        // set the order.
        if (!f.Time && !out.Frames.empty() && f.Frame <= out.Frames.back().Frame)
            return Failure{line, fmt::format("frame {} comes after frame {}; frames must be increasing",
                                             f.Frame, out.Frames.back().Frame)};
        const auto touches = entry.find("touches");
        if (touches == entry.end() || !touches->is_array())
            return Failure{
                line,
                fmt::format("frame {}: \"touches\" must be a list (empty when no finger is down)", f.Frame)};
        for (std::size_t t = 0; t < touches->size(); ++t)
        {
            const auto& touchLines = lines.TouchLines.at(std::min(i, lines.TouchLines.size() - 1));
            const int touchLine = t < touchLines.size() ? touchLines[t] : line;
            TimelineTouch touch;
            if (auto failure = ReadTouch((*touches)[t], touchLine, touch))
                return failure;
            // Looks only at the touches already accepted for this entry; the same finger in
            // another entry is normal.
            if (std::any_of(f.Touches.begin(), f.Touches.end(),
                            [&](const TimelineTouch& other) { return other.FingerId == touch.FingerId; }))
                return Failure{touchLine,
                               fmt::format("frame {}: finger {} is listed twice", f.Frame, touch.FingerId)};
            f.Touches.push_back(touch);
        }
        out.Frames.push_back(std::move(f));
    }
    return std::nullopt;
}

} // namespace

std::optional<InputTimeline> ParseInputTimeline(std::string_view text, std::string_view source,
                                                std::string& error)
{
    Json root;
    try
    {
        // Runs ahead of the parse, so that its checks come before the tree is built.
        JsonUtility::CheckNesting(text);
        root = Json::parse(text.begin(), text.end());
    }
    catch (const Json::parse_error& e)
    {
        error = fmt::format("{} line {}: not valid JSON ({})", source,
                            LineCounter(text).LineAt(e.byte > 0 ? e.byte - 1 : 0), EscapedText(e.what()));
        return std::nullopt;
    }
    catch (const JsonError& e)
    {
        error = fmt::format("{}: not valid JSON ({})", source, e.what());
        return std::nullopt;
    }
    // The iterators write this count and the recorder reads it during the second pass, which is
    // how a value gets its line.
    std::size_t consumed = 0;
    LineCounter counter(text);
    LineRecorder lines;
    lines.Lines = &counter;
    lines.Consumed = &consumed;
    CountingIterator first{text.data(), text.data(), &consumed};
    CountingIterator last{text.data() + text.size(), text.data(), &consumed};
    Json::sax_parse(first, last, &lines);

    InputTimeline timeline;
    if (auto failure = ReadTimeline(root, lines, timeline))
    {
        error = fmt::format("{} line {}: {}", source, failure->Line, failure->Message);
        return std::nullopt;
    }
    return timeline;
}

std::optional<InputTimeline> LoadInputTimeline(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = fmt::format("cannot open the input timeline {} (check the path given to --input)", path);
        return std::nullopt;
    }
    std::ostringstream text;
    // Reading in binary keeps the bytes as they are. An empty file gives empty text, which then
    // fails as invalid JSON.
    text << in.rdbuf();
    return ParseInputTimeline(text.str(), path, error);
}

std::string FormatInputTimeline(const InputTimeline& timeline)
{
    std::string text = "{\"frames\": [";
    for (std::size_t i = 0; i < timeline.Frames.size(); ++i)
    {
        const TimelineFrame& f = timeline.Frames[i];
        // Starts as an empty list, so an entry without fingers is written as [] and not as null,
        // which ReadTimeline would refuse.
        Json touches = Json::array();
        for (const TimelineTouch& t : f.Touches)
        {
            // Written as doubles: every float converts exactly and reads back the same.
            Json touch = {
                {"fingerId", t.FingerId},
                {"position", {static_cast<double>(t.Position.x), static_cast<double>(t.Position.y)}}};
            // Only one phase can be written, so Canceled wins when both flags are set.
            if (t.Canceled)
                touch["phase"] = "Canceled";
            else if (t.Ended)
                touch["phase"] = "Ended";
            touches.push_back(std::move(touch));
        }
        Json entry = {{"frame", f.Frame}, {"touches", std::move(touches)}};
        if (f.Time)
            entry["time"] = *f.Time;
        // The comma goes before each entry except the first, which leaves none after the last.
        text += i == 0 ? "\n  " : ",\n  ";
        text += entry.dump();
    }
    text += timeline.Frames.empty() ? "]}\n" : "\n]}\n";
    return text;
}

bool SaveInputTimeline(const InputTimeline& timeline, const std::string& path, std::string& error)
{
    namespace fs = std::filesystem;
    // Sits in the same folder as the target, so the final rename stays on one file system.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
        {
            error = fmt::format("cannot write the input recording {} (check that its folder exists and is "
                                "writable)",
                                path);
            return false;
        }
        out << FormatInputTimeline(timeline);
        // Pushes buffered text out now, so that a write error shows in the check below and not
        // unseen when the stream closes.
        out.flush();
        if (!out)
        {
            error = fmt::format("writing the input recording {} failed (disk full?)", path);
            // Closed before the removal, since Windows does not delete a file that is still open
            // this way.
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code ec;
    // The block above has ended, so the stream is closed before its file is renamed over any
    // earlier recording.
    fs::rename(temporary, path, ec);
    if (ec)
    {
        error = fmt::format("cannot write the input recording {}: {}", path, ec.message());
        // Reuses ec, which is fine only because the message above has already been built from it.
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace Engine
