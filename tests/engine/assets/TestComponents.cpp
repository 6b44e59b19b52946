/*
 * Registers the test components under the type names that the fixtures' JSON uses, which must
 * happen before a prefab naming them is loaded.
 */
#include "TestComponents.h"

#include "engine/core/ComponentRegistry.h"

namespace AssetsTest
{
void RegisterTestComponents()
{
    Engine::ComponentRegistry::Register<TestBall>("TestBall");
    Engine::ComponentRegistry::Register<TestHole>("TestHole");
    Engine::ComponentRegistry::Register<TestMarker>("TestMarker");
}
} // namespace AssetsTest
