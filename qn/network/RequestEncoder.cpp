#include "qn/network/RequestEncoder.h"

#include "qn/network/NetworkException.h"
#include "qn/network/WireCipher.h"
#include "qn/network/WirePrimitives.h"

namespace QN::Network
{

BodyConverter RequestEncoder::CreateEncryptor(std::string sharedKey)
{
    return [sharedKey = std::move(sharedKey)](const Bytes& plain)
    {
        try
        {
            return ToBytes(Wire::EncryptBody(plain, sharedKey));
        }
        catch (const std::exception& e)
        {
            throw NetworkException::WithDetail(ClientErrorType::FailedEncrypt,
                                               std::string("request encryption failed: ") + e.what());
        }
    };
}

Bytes RequestEncoder::CompressByGZip(const Bytes& bytes)
{
    try
    {
        return Wire::GzipCompress(bytes);
    }
    catch (const std::exception& e)
    {
        throw NetworkException::WithDetail(ClientErrorType::FailedCompress,
                                           std::string("request compression failed: ") + e.what());
    }
}

} // namespace QN::Network
