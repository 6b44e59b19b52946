#pragma once
// The one error of the asset-bundle framework. Its message is always empty:
// the error is told apart by its ErrorType alone. It travels through error
// callbacks and stream errors, never thrown at the caller of a load.
#include <exception>
#include <string>

#include "qn/assetbundle/ErrorType.h"

namespace QN::AssetBundle
{

class AssetBundleException : public std::exception
{
public:
    explicit AssetBundleException(AssetBundle::ErrorType type)
        : errorType(type)
    {
    }
    const char* what() const noexcept override { return message.c_str(); }
    const std::string& Message() const { return message; }
    AssetBundle::ErrorType ErrorType() const { return errorType; }

private:
    std::string message;
    AssetBundle::ErrorType errorType;
};

} // namespace QN::AssetBundle
