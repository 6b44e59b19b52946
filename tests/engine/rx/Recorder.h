/*
 * Turns signals of any printable type into text and appends them to one list in order of arrival,
 * so a test can compare a whole run, even of several streams, with a single vector.
 */
#pragma once
// Records what a stream signals as short strings: values, "C" for
// completion, "E:<message>" for an error.
#include <exception>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/rx/Observable.h"

namespace RxTest
{

// Must not be given a null pointer, since rethrowing one is undefined.
inline std::string Describe(std::exception_ptr e)
{
    try
    {
        std::rethrow_exception(e);
    }
    catch (const std::exception& ex)
    {
        return std::string("E:") + ex.what();
    }
    catch (...)
    {
        return "E:?";
    }
}

template <class T> std::string ToText(const T& v)
{
    std::ostringstream out;
    // Strings have begin and end too, so they are excluded to print as plain text.
    if constexpr (requires {
                      v.begin();
                      v.end();
                  } &&
                  !std::is_convertible_v<T, std::string>)
    {
        out << "[";
        bool first = true;
        for (const auto& x : v)
        {
            out << (first ? "" : ",") << x;
            first = false;
        }
        out << "]";
    }
    else
    {
        out << v;
    }
    return out.str();
}

struct Recorder
{
    std::vector<std::string> events;

    template <class T> Engine::Rx::Disposable Record(const Engine::Rx::Observable<T>& stream)
    {
        // The handlers keep this, so the recorder must stay in place while signals can arrive.
        return stream.Subscribe([this](const T& v) { events.push_back(ToText(v)); },
                                [this](std::exception_ptr e) { events.push_back(Describe(e)); },
                                [this] { events.push_back("C"); });
    }
};

} // namespace RxTest
