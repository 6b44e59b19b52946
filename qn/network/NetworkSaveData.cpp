#include "qn/network/NetworkSaveData.h"

#include <stdexcept>

#include <openssl/rand.h>

#include "qn/network/WirePrimitives.h"

namespace QN::Network
{

std::string NetworkSaveData::NewUuid()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("random generator failed while making a UUID");
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    const std::string hex = Wire::ToHex(bytes, sizeof bytes);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20, 12);
}

} // namespace QN::Network
