#pragma once
// SingletonClass<T>: base of plain-object singletons, created on first use
// and kept for the whole run.
//
//     class MainGameModel : public QN::SingletonClass<MainGameModel>
//     {
//     public:
//         static constexpr std::string_view QualifiedTypeName = "Quorl::MainGameModel";
//     };
//     MainGameModel::Instance()->...
//
// When creating T fails (its constructor throws), the engine log gets T's
// full type name immediately followed by "is nothing", Instance() returns
// null and the next call tries again.
#include <exception>
#include <memory>
#include <string>

#include "qn/core/TypeName.h"
#include "engine/core/Log.h"

namespace QN
{

template <class T> class SingletonClass
{
public:
    virtual ~SingletonClass() = default;

    static T* Instance()
    {
        if (!instance)
        {
            try
            {
                instance.reset(new T());
            }
            catch (const std::exception& e)
            {
                Engine::Log::Warning("{}: creating the instance failed: {}", FullTypeName<T>(), e.what());
            }
            catch (...)
            {
                Engine::Log::Warning("{}: creating the instance failed", FullTypeName<T>());
            }
            if (!instance)
            {
                Engine::Log::Error("{}is nothing", FullTypeName<T>());
            }
        }
        return instance.get();
    }

protected:
    SingletonClass() = default;

private:
    static inline std::unique_ptr<T> instance;
};

} // namespace QN
