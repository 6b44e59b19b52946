#pragma once
// One entry of the debug console: a number editor bound to a getter and a
// setter (limited to a range, moving by a step) or an action button, listed
// under a category.
#include <functional>
#include <string>
#include <vector>

namespace QN::Console
{

struct ConsoleOption
{
    enum class Kind
    {
        Float,
        Int,
        Action,
    };

    Kind kind = Kind::Action;
    std::string name;        // stable identifier
    std::string displayName; // shown in the panel
    std::string category;
    int sortPriority = 0; // lower first within a category
    float min = 0.f;
    float max = 0.f;
    float step = 1.f;
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<int()> getInt;
    std::function<void(int)> setInt;
    std::function<void()> action;

    static ConsoleOption Float(std::string name, std::string displayName, std::string category, float min,
                               float max, float step, std::function<float()> get,
                               std::function<void(float)> set);
    static ConsoleOption Int(std::string name, std::string displayName, std::string category, int min,
                             int max, int step, std::function<int()> get, std::function<void(int)> set);
    static ConsoleOption Action(std::string name, std::string displayName, std::string category,
                                std::function<void()> action, int sortPriority = 0);

    // The value an editor keeps: inside [min, max], on the step grid from min.
    static float Constrain(float value, float min, float max, float step);
};

// A set of options added to and removed from the console as one.
class OptionContainer
{
public:
    virtual ~OptionContainer() = default;
    virtual std::vector<ConsoleOption> ConsoleOptions() = 0;
};

} // namespace QN::Console
