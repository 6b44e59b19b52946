#include "qn/assetbundle/ErrorType.h"

namespace QN::AssetBundle
{

std::string_view ToString(ErrorType type)
{
    switch (type)
    {
    case ErrorType::None:
        return "None";
    case ErrorType::NotFound:
        return "NotFound";
    case ErrorType::Null:
        return "Null";
    case ErrorType::Timeout:
        return "Timeout";
    case ErrorType::NotConnected:
        return "NotConnected";
    }
    return "Unknown";
}

} // namespace QN::AssetBundle
