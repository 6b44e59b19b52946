#pragma once
// One row of the GPU performance lists in BasicConfig: a GPU model and the
// performance class it belongs to.
#include <string>

#include "engine/core/FieldVisitor.h"

namespace QN
{

enum class Spec
{
    Low = 0,
    Medium = 1,
    High = 2,
};

struct GpuData
{
    Spec spec = Spec::Low;
    std::string gpuName;
    int modelNumber = 0;

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("spec", spec);
        v.Field("gpuName", gpuName);
        v.Field("modelNumber", modelNumber);
    }
};

} // namespace QN
