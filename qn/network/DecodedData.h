#pragma once
// Decoded response data: read as a record type on demand.
#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>

#include "engine/json/JsonUtility.h"

namespace QN::Network
{

// A record type asked of decoded data: its identity and how to read one from
// JSON text. Reading yields a std::shared_ptr<T> in a std::any.
struct RecordType
{
    std::type_index Type;
    std::function<std::any(std::string_view json)> ReadJson;

    template <Engine::Visitable T> static RecordType Of()
    {
        return RecordType{typeid(T),
                          [](std::string_view json) -> std::any
                          {
                              auto record = std::make_shared<T>();
                              Engine::JsonUtility::FromJsonOverwrite(json, *record);
                              return record;
                          }};
    }
};

class IDecodedData
{
public:
    virtual ~IDecodedData() = default;
    // The record read as `type`: an empty any when the reader yields none.
    virtual std::any GetRecord(const RecordType& type) = 0;
    virtual std::string ToString() = 0;

    // The response read as T; nullptr when the reader yields none. A result of
    // another type is refused with std::bad_cast's message in a runtime_error.
    template <Engine::Visitable T> std::shared_ptr<T> Get()
    {
        std::any result = GetRecord(RecordType::Of<T>());
        if (!result.has_value())
            return nullptr;
        if (auto* record = std::any_cast<std::shared_ptr<T>>(&result))
            return *record;
        throw std::runtime_error(std::string("decoded data is not a ") + typeid(T).name());
    }
};

using DecodedDataPtr = std::shared_ptr<IDecodedData>;

class AnonymousDecodedData : public IDecodedData
{
public:
    using Getter = std::function<std::any(const RecordType&)>;
    using ToStringFn = std::function<std::string()>;

    AnonymousDecodedData(Getter getter, ToStringFn toString);
    std::any GetRecord(const RecordType& type) override { return getter(type); }
    std::string ToString() override { return toString ? toString() : "[AnonymousDecodedData]"; }

private:
    Getter getter;
    ToStringFn toString;
};

class DecodedData
{
public:
    static DecodedDataPtr Create(AnonymousDecodedData::Getter getter,
                                 AnonymousDecodedData::ToStringFn toString);
};

} // namespace QN::Network
