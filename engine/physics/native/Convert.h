/*
 * Converts vectors, quaternions and poses in both directions by copying components, without
 * changing axes or units.
 */
#pragma once
// Conversions between the engine's glm math and Bullet's math types.
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine::Physics
{

inline btVector3 ToBt(glm::vec3 v)
{
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(glm::quat q)
{
    // Bullet's constructor takes w last.
    return {q.x, q.y, q.z, q.w};
}
inline btTransform ToBt(glm::vec3 position, glm::quat rotation)
{
    return btTransform(ToBt(rotation), ToBt(position));
}

inline glm::vec3 ToGlm(const btVector3& v)
{
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline glm::quat ToGlm(const btQuaternion& q)
{
    // glm's constructor takes w first, so the order differs from ToBt; swapping it would silently
    // give another rotation.
    return glm::quat(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
                     static_cast<float>(q.z()));
}

} // namespace Engine::Physics
