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
#include <memory>
#include <string>

#include "engine/core/LogSink.h"
#include "qn/core/TypeName.h"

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
            catch (...)
            {
                const std::string& type = FullTypeName<T>();
                Engine::Log::WriteCurrentException(Engine::Log::Level::Warning,
                                                   type + ": creating the instance failed");
                Engine::Log::Write(Engine::Log::Level::Error, type + "is nothing");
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
