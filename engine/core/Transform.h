#pragma once
// Position, rotation and scale of a GameObject, local to its parent and in
// the world, and the parent/children hierarchy. Left-handed like the content:
// +Z forward, +Y up, +X right; Euler angles in degrees applied Z, X, then Y.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/detail/ChildList.h"

namespace Engine
{

class Transform : public Component
{
public:
    Transform();

    glm::vec3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(glm::vec3 value);
    glm::vec3 Position() const;
    void SetPosition(glm::vec3 value);

    glm::quat LocalRotation() const { return localRotation; }
    void SetLocalRotation(glm::quat value);
    glm::quat Rotation() const;
    void SetRotation(glm::quat value);

    glm::vec3 LocalScale() const { return localScale; }
    void SetLocalScale(glm::vec3 value);
    // World scale ignoring skew from rotated non-uniform parents.
    glm::vec3 LossyScale() const;

    glm::vec3 EulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);

    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;

    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(glm::vec3 point) const;
    glm::vec3 InverseTransformPoint(glm::vec3 point) const;
    glm::vec3 TransformDirection(glm::vec3 direction) const;
    glm::vec3 InverseTransformDirection(glm::vec3 direction) const;

    Transform* Parent() const { return parent; }
    // Refused (logged) for a parent inside this transform's own subtree or a
    // destroyed parent. The child moves to the parent's scene.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* Root() const;
    std::size_t ChildCount() const { return children.size(); }
    Transform* GetChild(std::size_t index) const; // throws std::out_of_range
    std::size_t SiblingIndex() const;
    bool IsChildOf(const Transform* other) const; // true for itself too
    // Descendant by names separated by '/', e.g. "Panel/Button".
    Transform* Find(std::string_view path) const;
    // First descendant at any depth with this name, depth first in child order.
    Transform* FindDescendant(std::string_view name) const;

    // Rotates so Forward() points at target; no change when target is here.
    void LookAt(glm::vec3 target, glm::vec3 up = {0.f, 1.f, 0.f});
    void Translate(glm::vec3 delta); // in world space

    // Bumps on any change of this transform or of an ancestor (read for every
    // physics object in every step: inline).
    std::uint64_t Version() const
    {
        std::uint64_t sum = version;
        for (const Transform* t = this; t; t = t->parent)
            sum += t->subtreeChanges;
        return sum;
    }
    // Bumps only when this transform or an ancestor gets a new parent.
    std::uint64_t ParentVersion() const { return parentVersion; }

    void Visit(FieldVisitor& visitor) override;
    const char* TypeName() const override { return "Transform"; }

private:
    friend struct Detail::Lifecycle;

    void Changed();
    // Counts as a change of this transform and its whole subtree, poses
    // untouched, in constant time (a child leaving its parent).
    void SubtreeChanged() { ++subtreeChanges; }
    std::uint64_t SubtreeChangesFromHereUp() const;
    void Reparented();
    const glm::mat4& World() const;

    glm::vec3 localPosition{0.f};
    glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale{1.f};
    Transform* parent = nullptr;
    Detail::ChildList children;
    // Version() is the own count plus the subtree counts of the chain up.
    std::uint64_t version = 1;
    std::uint64_t subtreeChanges = 0;
    std::uint64_t parentVersion = 1;
    mutable glm::mat4 world{1.f};
    mutable bool worldDirty = true;
};

} // namespace Engine
