#pragma once
// While an ActivationBatch lives, Awake/OnEnable of new or re-activated
// components wait; when the outermost batch ends they run in order. Builders
// of object trees (Instantiate, prefab and scene loading) use it so Awake sees
// the whole tree with its fields set.
namespace Engine
{

class ActivationBatch
{
public:
    ActivationBatch();
    ~ActivationBatch();
    ActivationBatch(const ActivationBatch&) = delete;
    ActivationBatch& operator=(const ActivationBatch&) = delete;
};

} // namespace Engine
