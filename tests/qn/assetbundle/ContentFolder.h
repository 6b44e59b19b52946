#pragma once
// Points the built-in resources at a test folder. Kept in its own file: the
// resources header and the bundle asset types cannot share a translation unit.
#include <filesystem>

namespace AssetBundleTest
{

void SetContentFolder(const std::filesystem::path& folder);
// Debug mode on, so the framework's log stores its entries.
void EnableDebugLog();

} // namespace AssetBundleTest
