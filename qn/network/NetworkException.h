#pragma once
// The one error type of the network client. It travels as a value through
// callbacks and stream errors; pipeline steps throw it internally and the
// network manager catches it at the command boundary.
#include <exception>
#include <string>

#include "qn/network/ClientErrorType.h"
#include "qn/network/ErrorLevel.h"

namespace QN::Network
{

class NetworkException : public std::exception
{
public:
    // Level None, type Unknown, id -1.
    NetworkException();
    // A failure found by the client. Timeout and WWW are warnings (retried),
    // every other type is critical. Writes the type's name as an error entry
    // to the running command's network log.
    explicit NetworkException(::QN::Network::ClientErrorType errorType);
    // A failure reported by the server: the ten-thousands digit picks the
    // level; numbers below 10000 in magnitude are critical and of type Unknown.
    explicit NetworkException(int serverErrorId);

    const char* what() const noexcept override { return message.c_str(); }
    const std::string& Message() const { return message; }
    void SetMessage(std::string text) { message = std::move(text); }

    ::QN::Network::ErrorLevel ErrorLevel() const { return errorLevel; }
    ::QN::Network::ClientErrorType ClientErrorType() const { return clientErrorType; }
    int ErrorId() const { return errorId; }

    // The client-side exception of `errorType` carrying `detail` as its message
    // (what failed, for logs and the error callback).
    static NetworkException WithDetail(::QN::Network::ClientErrorType errorType, std::string detail);

private:
    std::string message;
    ::QN::Network::ErrorLevel errorLevel = ::QN::Network::ErrorLevel::None;
    ::QN::Network::ClientErrorType clientErrorType = ::QN::Network::ClientErrorType::Unknown;
    int errorId = -1;
};

} // namespace QN::Network
