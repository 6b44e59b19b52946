#pragma once
// Rates this device as low, medium or high from its graphics processor's
// name against the table in the basic configuration (androidGpuList).
#include <span>
#include <string>
#include <string_view>

#include "qn/config/GpuData.h"

namespace QN
{

struct PerformanceChecker
{
    static Spec GetSpec();

    // The highest `spec` among the rows whose `gpuName` (a regular
    // expression) matches the start of `deviceName` and whose model number
    // the first run of digits in `deviceName` reaches; Low when none does,
    // and Low at once when a matching name has no usable number. A row
    // whose pattern is not a valid expression matches nothing (logged).
    static Spec CheckGpu(std::string_view deviceName, std::span<const GpuData> gpuList);

    // The graphics processor's name as the driver reports it (the device's
    // renderer string); empty without a GPU (the null device).
    static std::string DeviceGraphicsName();
};

} // namespace QN
