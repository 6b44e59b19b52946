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
// Instance() is nullptr while the asset cannot be loaded; a later access
// tries again. Each distinct load error is logged once (naming the file), so a
// missing asset read every frame does not flood the log.
#include <memory>
#include <string>

#include "engine/assets/Resources.h"

namespace Engine
{

template <class T> class ConfigAsset
{
public:
    static T* Instance()
    {
        if (!instance)
        {
            std::string error;
            instance = Resources::Load<T>(T::ConfigName, error);
            if (instance)
                lastError.clear();
            else if (error != lastError)
            {
                Resources::LogError(error);
                lastError = error;
            }
        }
        return instance.get();
    }

    // Replaces the cached instance (tests; nullptr makes the next access load
    // and report a failure afresh).
    static void SetInstance(std::shared_ptr<T> value)
    {
        instance = std::move(value);
        lastError.clear();
    }

private:
    static inline std::shared_ptr<T> instance;
    static inline std::string lastError;
};

} // namespace Engine
