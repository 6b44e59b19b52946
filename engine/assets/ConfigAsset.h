#pragma once
// Configuration assets: records loaded once by their ConfigName from the
// built-in resources and cached for the run.
//
//   struct BasicConfig : Engine::ConfigAsset<BasicConfig>
//   {
//       static constexpr const char* ConfigName = "QN.Basic.Config";
//       bool isDebugMode = false;
//       void Visit(Engine::FieldVisitor& v) { v.Field("isDebugMode", isDebugMode); }
//   };
//   if (BasicConfig::Instance()->isDebugMode) ...
//
// Instance() is nullptr while the asset cannot be loaded (the error is
// logged naming the file); a later access tries again.
#include "engine/assets/Resources.h"

#include <memory>

namespace Engine
{

template <class T> class ConfigAsset
{
public:
    static T* Instance()
    {
        if (!instance)
            instance = Resources::Load<T>(T::ConfigName);
        return instance.get();
    }

    // Replaces the cached instance (tests; nullptr makes the next access load).
    static void SetInstance(std::shared_ptr<T> value) { instance = std::move(value); }

private:
    static inline std::shared_ptr<T> instance;
};

} // namespace Engine
