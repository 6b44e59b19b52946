#pragma once
// Callback and handle types shared by the bundle records, the loaders and the facade.
#include <functional>
#include <memory>

#include "qn/assetbundle/AssetBundleException.h"

namespace Engine
{
class AssetBundle;
}

namespace QN::AssetBundle
{

using BundlePtr = std::shared_ptr<Engine::AssetBundle>;
using BundleCompletedEvent = std::function<void(const BundlePtr&)>;
using ErrorEvent = std::function<void(const AssetBundleException&)>;
using Action = std::function<void()>;
// The retry decision for a failed bundle load: it must eventually call exactly
// one of retryEvent, criticalErrorEvent and ignoreEvent, at once or later.
using RetryHandlingDelegate = std::function<void(const AssetBundleException& exception, Action retryEvent,
                                                 Action criticalErrorEvent, Action ignoreEvent)>;
using ManifestLoadedDelegate = std::function<void()>;

} // namespace QN::AssetBundle
