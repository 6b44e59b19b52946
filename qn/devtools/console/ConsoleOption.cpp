/*
 * Builds debug console entries and limits the numbers typed into them. Each factory fills just the
 * members its kind uses and leaves the rest at their defaults, so code that reads an option has to
 * look at `kind` first.
 */
#include "qn/devtools/console/ConsoleOption.h"

#include <algorithm>
#include <cmath>

namespace QN::Console
{

ConsoleOption ConsoleOption::Float(std::string name, std::string displayName, std::string category, float min,
                                   float max, float step, std::function<float()> get,
                                   std::function<void(float)> set)
{
    ConsoleOption o;
    o.kind = Kind::Float;
    o.name = std::move(name);
    o.displayName = std::move(displayName);
    o.category = std::move(category);
    o.min = min;
    o.max = max;
    o.step = step;
    o.getFloat = std::move(get);
    o.setFloat = std::move(set);
    return o;
}

ConsoleOption ConsoleOption::Int(std::string name, std::string displayName, std::string category, int min,
                                 int max, int step, std::function<int()> get, std::function<void(int)> set)
{
    ConsoleOption o;
    o.kind = Kind::Int;
    o.name = std::move(name);
    o.displayName = std::move(displayName);
    o.category = std::move(category);
    // Limits are stored as float for both number kinds; whole numbers are exact there up to
    // 16777216.
    o.min = static_cast<float>(min);
    o.max = static_cast<float>(max);
    o.step = static_cast<float>(step);
    o.getInt = std::move(get);
    o.setInt = std::move(set);
    return o;
}

ConsoleOption ConsoleOption::Action(std::string name, std::string displayName, std::string category,
                                    std::function<void()> action, int sortPriority)
{
    ConsoleOption o;
    o.kind = Kind::Action;
    o.name = std::move(name);
    o.displayName = std::move(displayName);
    o.category = std::move(category);
    o.action = std::move(action);
    o.sortPriority = sortPriority;
    return o;
}

float ConsoleOption::Constrain(float value, float min, float max, float step)
{
    // Clamping lets NaN through, so it is caught first; either infinity also gives min.
    if (!std::isfinite(value))
        return min;
    value = std::clamp(value, min, max);
    if (step > 0.f)
    {
        // With min 0, max 10 and step 4, 7 becomes 8, but 10 becomes 12 (2.5 rounds to 3) and the
        // second clamp returns it to 10, off the grid.
        value = min + std::round((value - min) / step) * step;
        value = std::clamp(value, min, max);
    }
    return value;
}

} // namespace QN::Console
