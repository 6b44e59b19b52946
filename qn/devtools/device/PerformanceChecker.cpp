/*
 * Turns the renderer name into a rating by testing it against every configured row and keeping the
 * best one reached. Without a configuration the rating is Low.
 */
#include "qn/devtools/device/PerformanceChecker.h"

#include <charconv>
#include <regex>

#include "engine/core/Log.h"
#include "engine/render/GraphicsDevice.h"
#include "qn/config/BasicConfig.h"

namespace QN
{

std::string PerformanceChecker::DeviceGraphicsName()
{
    return Engine::Graphics::Device().RendererName();
}

Spec PerformanceChecker::GetSpec()
{
    const BasicConfig* config = BasicConfig::Instance();
    if (config == nullptr)
        return Spec::Low;
    return CheckGpu(DeviceGraphicsName(), config->AndroidGpuList());
}

Spec PerformanceChecker::CheckGpu(std::string_view deviceName, std::span<const GpuData> gpuList)
{
    const std::string name(deviceName);
    Spec result = Spec::Low;
    for (const GpuData& row : gpuList)
    {
        bool matches = false;
        try
        {
            // In a pattern such as "A|B" the added "^" binds only to the first alternative;
            // `match_continuous` holds the others to the start of the name too.
            matches = std::regex_search(name, std::regex("^" + row.gpuName),
                                        std::regex_constants::match_continuous);
        }
        catch (const std::regex_error& e)
        {
            Engine::Log::Error("PerformanceChecker: GPU pattern \"{}\" is not a valid expression: {}",
                               row.gpuName, e.what());
            continue;
        }
        if (!matches)
            continue;
        // The number comes from the whole name, not from the part after the match: "Mali-G78 MP14"
        // gives 78.
        const std::size_t digits = name.find_first_of("0123456789");
        if (digits == std::string::npos)
            return Spec::Low;
        const std::size_t end = name.find_first_not_of("0123456789", digits);
        const std::string_view run =
            std::string_view(name).substr(digits, end == std::string::npos ? end : end - digits);
        int model = 0;
        const auto [ptr, ec] = std::from_chars(run.data(), run.data() + run.size(), model);
        // Fails for a run too large for int. The name is the same for every row, so this happens
        // at the first match, before `result` can have risen.
        if (ec != std::errc() || ptr != run.data() + run.size())
            return Spec::Low;
        // Row order does not matter, but the values of `Spec` must increase with the rating.
        if (model >= row.modelNumber && static_cast<int>(row.spec) > static_cast<int>(result))
            result = row.spec;
    }
    return result;
}

} // namespace QN
