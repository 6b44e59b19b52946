#pragma once
// PackerObject<T>: base of records that pack themselves into MessagePack.
//
//     struct Profile : QN::PackerObject<Profile>
//     {
//         static constexpr std::string_view QualifiedTypeName = "QN::Sample::Profile";
//         std::string name; int level = 0;
//         MSGPACK_DEFINE(name, level);
//     protected:
//         void Update(Profile data) override { ... }
//     };
//
// Data() packs the record; SetData(bytes) unpacks the bytes into a new T and
// hands it to Update(T) (empty by default). Each T has one packer buffer,
// reused by every pack of that type on the thread.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <msgpack.hpp>

#include "qn/core/TypeName.h"

namespace QN
{

template <class T> class PackerObject
{
public:
    virtual ~PackerObject() = default;

    std::vector<std::uint8_t> Data() const
    {
        msgpack::sbuffer& buffer = Packer();
        buffer.clear();
        msgpack::pack(buffer, static_cast<const T&>(*this));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
        return std::vector<std::uint8_t>(bytes, bytes + buffer.size());
    }

    // Throws std::invalid_argument naming the type when the bytes are not a
    // packed T (truncated, wrong shape, wrong field types, trailing bytes).
    void SetData(std::span<const std::uint8_t> data)
    {
        T record;
        try
        {
            std::size_t offset = 0;
            msgpack::object_handle handle =
                msgpack::unpack(reinterpret_cast<const char*>(data.data()), data.size(), offset);
            if (offset != data.size())
            {
                throw std::runtime_error(std::to_string(data.size() - offset) +
                                         " bytes left after the record");
            }
            handle.get().convert(record);
        }
        catch (const std::exception& e)
        {
            throw std::invalid_argument(Name() + ": cannot unpack " + std::to_string(data.size()) +
                                        " bytes of MessagePack data: " + e.what());
        }
        Update(std::move(record));
    }

protected:
    PackerObject() = default;
    virtual void Update(T data) { (void)data; }

private:
    static msgpack::sbuffer& Packer()
    {
        thread_local msgpack::sbuffer buffer;
        return buffer;
    }
    static std::string Name()
    {
        if constexpr (NamedType<T>)
        {
            return FullTypeName<T>();
        }
        else
        {
            return "PackerObject";
        }
    }
};

} // namespace QN
