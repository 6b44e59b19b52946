#pragma once
// A bundle's content hash: 128 bits with a 32-hex-digit text form, the version
// under which the bundle cache keeps a downloaded bundle. All zero = no hash.
#include "engine/bundle/Hash128.h"

namespace QN::AssetBundle
{

using BundleHash = Engine::Hash128;

} // namespace QN::AssetBundle
