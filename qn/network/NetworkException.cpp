/*
 * Turns a client-side error type or a server error number into an exception with a level, a type
 * and an id, and gives both enums printable names. The level later decides whether a command is
 * retried and which handlers hear of the failure.
 */
#include "qn/network/NetworkException.h"

#include "qn/network/NetworkLog.h"

namespace QN::Network
{

std::string ToString(ErrorLevel level)
{
    switch (level)
    {
    case ErrorLevel::None:
        return "None";
    case ErrorLevel::Warning:
        return "Warning";
    case ErrorLevel::Critical:
        return "Critical";
    case ErrorLevel::Others:
        return "Others";
    case ErrorLevel::ClientUpdate:
        return "ClientUpdate";
    case ErrorLevel::Maintenance:
        return "Maintenance";
    case ErrorLevel::Ban:
        return "Ban";
    case ErrorLevel::Inquiry:
        return "Inquiry";
    case ErrorLevel::BreakSharedKey:
        return "BreakSharedKey";
    case ErrorLevel::AccountNotFound:
        return "AccountNotFound";
    }
    // A level cast from a server number may have no name; it prints as digits, so level 12 gives
    // "12".
    return std::to_string(static_cast<int>(level));
}

std::string ToString(ClientErrorType type)
{
    switch (type)
    {
    case ClientErrorType::None:
        return "None";
    case ClientErrorType::Timeout:
        return "Timeout";
    case ClientErrorType::NotFound:
        return "NotFound";
    case ClientErrorType::WWW:
        return "WWW";
    case ClientErrorType::FailedEncrypt:
        return "FailedEncrypt";
    case ClientErrorType::FailedCompress:
        return "FailedCompress";
    case ClientErrorType::CreateHash:
        return "CreateHash";
    case ClientErrorType::InvalidResponseHeader:
        return "InvalidResponseHeader";
    case ClientErrorType::InvalidResponseHash:
        return "InvalidResponseHash";
    case ClientErrorType::FailedDecompress:
        return "FailedDecompress";
    case ClientErrorType::FailedDecrypt:
        return "FailedDecrypt";
    case ClientErrorType::FailedParse:
        return "FailedParse";
    case ClientErrorType::DisagreementResourceVersion:
        return "DisagreementResourceVersion";
    case ClientErrorType::Unknown:
        return "Unknown";
    }
    return std::to_string(static_cast<int>(type));
}

NetworkException::NetworkException() = default;

// The type alone fixes the level, and its numeric value doubles as the error id. Construction
// writes to the current network log, so an instance made without a real failure leaves a
// misleading entry there.
NetworkException::NetworkException(::QN::Network::ClientErrorType errorType)
    : errorLevel(errorType == ClientErrorType::Timeout || errorType == ClientErrorType::WWW
                     ? ErrorLevel::Warning
                     : ErrorLevel::Critical)
    , clientErrorType(errorType)
    , errorId(static_cast<int>(errorType))
{
    NetworkLog::Error(ToString(errorType));
}

// Integer division drops the last four digits: 30012 gives level 3. Nothing is written to the
// network log here, unlike in the constructor for client errors.
NetworkException::NetworkException(int serverErrorId)
    : errorLevel(static_cast<::QN::Network::ErrorLevel>(serverErrorId / 10000))
    , clientErrorType(ClientErrorType::None)
    , errorId(serverErrorId)
{
    // Division truncates toward zero, so this whole range would end up at level 0. Number 500
    // becomes Critical and Unknown but keeps 500 as its id.
    if (serverErrorId >= -9999 && serverErrorId <= 9999)
    {
        errorLevel = ErrorLevel::Critical;
        clientErrorType = ClientErrorType::Unknown;
    }
}

NetworkException NetworkException::WithDetail(::QN::Network::ClientErrorType errorType, std::string detail)
{
    // The constructor logs the type's name before the detail is set, so that log entry lacks the
    // detail.
    NetworkException e(errorType);
    e.SetMessage(std::move(detail));
    return e;
}

} // namespace QN::Network
