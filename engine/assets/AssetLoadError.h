#pragma once
// A content file that could not be loaded. The message names the file and,
// for prefabs and scenes, the object path, the component and the field:
//   content/Scenes/X.scene.json: Root/Ball: component PlayerBall: field 'mass': expected number, got string
#include <stdexcept>

namespace Engine
{

class AssetLoadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace Engine
