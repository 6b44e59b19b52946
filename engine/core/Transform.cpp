/*
 * Stores placement relative to the parent and derives world values on demand by walking up the
 * parent chain. Setters end in Changed, which marks the cached matrices of the subtree stale;
 * World rebuilds one when it is next read, parents first. World-space setters convert into the
 * parent's space and store the local result. SetParent relinks the tree, restores the world
 * placement if asked, and only then notifies the subtree and the lifecycle code.
 */
#include "engine/core/Transform.h"

#include <cmath>
#include <stdexcept>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/detail/World.h"

namespace Engine
{
namespace
{

glm::quat FromEuler(glm::vec3 degrees)
{
    glm::vec3 r = glm::radians(degrees);
    // Z first, then X, then Y.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Maps an angle into 0 to 360. fmod keeps the sign of its input, so -450 becomes -90 and then 270.
float WrapDegrees(float degrees)
{
    float wrapped = std::fmod(degrees, 360.f);
    if (wrapped < 0.f)
        wrapped += 360.f;
    // Values a hair below 360 read as 0.
    if (wrapped > 359.9999f)
        wrapped = 0.f;
    return wrapped;
}

glm::vec3 ToEuler(glm::quat q)
{
    float y = 0, x = 0, z = 0;
    // The YXZ order has to match FromEuler, or angles would not survive a round trip as the same
    // rotation.
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), y, x, z);
    return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

// Divides per axis and gives 0 where the divisor is practically zero, so a flattened parent yields
// no infinities: (2, 2, 2) by (4, 0, 1) is (0.5, 0, 2).
glm::vec3 SafeDivide(glm::vec3 a, glm::vec3 b)
{
    glm::vec3 result;
    for (int i = 0; i < 3; ++i)
        result[i] = std::abs(b[i]) > 1e-12f ? a[i] / b[i] : 0.f;
    return result;
}

} // namespace

Transform::Transform()
{
    MarkAlwaysEnabled();
}

// Descends even into children that are already dirty, because their version must move with each
// change too.
void Transform::Changed()
{
    ++version;
    worldDirty = true;
    for (Transform* child : children)
        child->Changed();
}

// Sums the counters of this node and its ancestors, so a count added at one node shows in the sums
// of its whole subtree without a walk down.
std::uint64_t Transform::SubtreeChangesFromHereUp() const
{
    std::uint64_t sum = 0;
    for (const Transform* t = this; t; t = t->parent)
        sum += t->subtreeChanges;
    return sum;
}

// Descendants are included because their ancestor chain changed, though their direct parent did
// not.
void Transform::Reparented()
{
    ++parentVersion;
    for (Transform* child : children)
        child->Reparented();
}

const glm::mat4& Transform::World() const
{
    // Testing this node's flag alone is enough because Changed marks descendants along with the
    // node; a dirty parent above a clean child would leave a stale matrix here.
    if (worldDirty)
    {
        // Scale applies first, then rotation, then translation: with scale 2 and position (5, 0,
        // 0), the unrotated point (1, 0, 0) lands at (7, 0, 0).
        glm::mat4 local = glm::translate(glm::mat4(1.f), localPosition) * glm::mat4_cast(localRotation) *
                          glm::scale(glm::mat4(1.f), localScale);
        world = parent ? parent->World() * local : local;
        worldDirty = false;
    }
    return world;
}

void Transform::SetLocalPosition(glm::vec3 value)
{
    localPosition = value;
    Changed();
}

glm::vec3 Transform::Position() const
{
    return glm::vec3(World()[3]);
}

void Transform::SetPosition(glm::vec3 value)
{
    // The parent's scale counts as well: under an unrotated parent at (10, 0, 0) with scale 2,
    // world (14, 0, 0) is stored as (2, 0, 0).
    localPosition = parent ? glm::vec3(glm::inverse(parent->World()) * glm::vec4(value, 1.f)) : value;
    Changed();
}

void Transform::SetLocalRotation(glm::quat value)
{
    localRotation = glm::normalize(value);
    Changed();
}

glm::quat Transform::Rotation() const
{
    // Composed from the rotations rather than taken from the world matrix, where scale is mixed
    // in.
    return parent ? parent->Rotation() * localRotation : localRotation;
}

void Transform::SetRotation(glm::quat value)
{
    localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * value : value);
    Changed();
}

void Transform::SetLocalScale(glm::vec3 value)
{
    localScale = value;
    Changed();
}

glm::vec3 Transform::LossyScale() const
{
    // A per-axis product that leaves rotation out, so it is inexact for a rotated child under a
    // non-uniformly scaled parent.
    return parent ? parent->LossyScale() * localScale : localScale;
}

glm::vec3 Transform::EulerAngles() const
{
    return ToEuler(Rotation());
}

void Transform::SetEulerAngles(glm::vec3 degrees)
{
    SetRotation(FromEuler(degrees));
}

glm::vec3 Transform::LocalEulerAngles() const
{
    return ToEuler(localRotation);
}

void Transform::SetLocalEulerAngles(glm::vec3 degrees)
{
    SetLocalRotation(FromEuler(degrees));
}

glm::vec3 Transform::Forward() const
{
    return Rotation() * glm::vec3(0, 0, 1);
}

glm::vec3 Transform::Right() const
{
    return Rotation() * glm::vec3(1, 0, 0);
}

glm::vec3 Transform::Up() const
{
    return Rotation() * glm::vec3(0, 1, 0);
}

glm::mat4 Transform::LocalToWorldMatrix() const
{
    return World();
}

glm::mat4 Transform::WorldToLocalMatrix() const
{
    return glm::inverse(World());
}

glm::vec3 Transform::TransformPoint(glm::vec3 point) const
{
    return glm::vec3(World() * glm::vec4(point, 1.f));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 point) const
{
    return glm::vec3(glm::inverse(World()) * glm::vec4(point, 1.f));
}

glm::vec3 Transform::TransformDirection(glm::vec3 direction) const
{
    // Rotation only: position and scale have no effect, and the length is kept.
    return Rotation() * direction;
}

glm::vec3 Transform::InverseTransformDirection(glm::vec3 direction) const
{
    return glm::inverse(Rotation()) * direction;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays)
{
    if (newParent == parent || IsDestroyed())
        return;
    GameObject* go = GetGameObject();
    // IsChildOf counts the object itself, so self-parenting is refused here too. A cycle would
    // make the walks up the chain endless.
    if (newParent && newParent->IsChildOf(this))
    {
        Log::Error("Cannot parent '{}' under '{}': that is inside its own hierarchy", Name(),
                   newParent->Name());
        return;
    }
    if (newParent && (newParent->IsDestroyed() || !newParent->GetGameObject() ||
                      newParent->GetGameObject()->IsDestroyed()))
    {
        Log::Error("Cannot parent '{}' under a destroyed object", Name());
        return;
    }
    // Read before relinking, since these getters go through the current parent.
    glm::vec3 worldPosition = Position();
    glm::quat worldRotation = Rotation();
    glm::vec3 worldScale = LossyScale();
    // The subtree's versions carry on from where they were under the old
    // chain (unsigned wrap-around keeps the sum exact), so none repeats.
    const std::uint64_t chainBefore = parent ? parent->SubtreeChangesFromHereUp() : 0;
    if (parent)
        parent->children.Remove(this);
    parent = newParent;
    if (parent)
        parent->children.push_back(this);
    // With an own count of 3 under a chain of 10 the sum is 13; moving under a chain of 4 adds 6,
    // and 9 + 4 is 13 again.
    subtreeChanges += chainBefore - (parent ? parent->SubtreeChangesFromHereUp() : 0);
    if (worldPositionStays)
    {
        if (parent)
        {
            localPosition = glm::vec3(glm::inverse(parent->World()) * glm::vec4(worldPosition, 1.f));
            localRotation = glm::normalize(glm::inverse(parent->Rotation()) * worldRotation);
            localScale = SafeDivide(worldScale, parent->LossyScale());
        }
        else
        {
            localPosition = worldPosition;
            localRotation = worldRotation;
            localScale = worldScale;
        }
    }
    // Needed even when the local values were kept, because the new parent moves the world
    // placement.
    Changed();
    Reparented();
    if (!go)
        return;
    // The object follows its new parent's scene; detaching leaves it in its present one.
    if (parent && parent->GetGameObject()->GetScene() != go->GetScene())
        Detail::Lifecycle::MoveToScene(go, parent->GetGameObject()->GetScene());
    Detail::Lifecycle::RefreshTree(go);
}

Transform* Transform::Root() const
{
    const Transform* t = this;
    while (t->parent)
        t = t->parent;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(std::size_t index) const
{
    if (index >= children.size())
        throw std::out_of_range("Transform::GetChild: index " + std::to_string(index) + " of '" + Name() +
                                "' with " + std::to_string(children.size()) + " children");
    return children[index];
}

std::size_t Transform::SiblingIndex() const
{
    if (!parent)
        return 0;
    for (std::size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i] == this)
            return i;
    return 0;
}

bool Transform::IsChildOf(const Transform* other) const
{
    for (const Transform* t = this; t; t = t->parent)
        if (t == other)
            return true;
    return false;
}

// Takes the first child matching each part and never backtracks: if only the second of two
// children named "a" holds "b", "a/b" gives nullptr. Empty parts are skipped, so "/a//b/" equals
// "a/b", and an empty path returns this transform.
Transform* Transform::Find(std::string_view path) const
{
    const Transform* current = this;
    while (!path.empty())
    {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty())
            continue;
        const Transform* next = nullptr;
        for (Transform* child : current->children)
            if (child->Name() == part)
            {
                next = child;
                break;
            }
        if (!next)
            return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

Transform* Transform::FindDescendant(std::string_view name) const
{
    // An explicit stack: deep hierarchies never exhaust the call stack.
    std::vector<const Transform*> pending{this};
    while (!pending.empty())
    {
        const Transform* current = pending.back();
        pending.pop_back();
        // Pushed in reverse so the first child is popped first: with children a (holding c) and b,
        // the visiting order is a, c, b.
        for (auto child = current->children.rbegin(); child != current->children.rend(); ++child)
            pending.push_back(*child);
        if (current != this && current->Name() == name)
            return const_cast<Transform*>(current);
    }
    return nullptr;
}

void Transform::LookAt(glm::vec3 target, glm::vec3 up)
{
    glm::vec3 direction = target - Position();
    // A target at the own position gives no direction, so the rotation stays as it is.
    if (glm::length(direction) < 1e-6f)
        return;
    direction = glm::normalize(direction);
    glm::vec3 right = glm::cross(up, direction);
    // The substitute axis is picked away from the direction so that the cross product cannot
    // vanish: looking along (0, 1, 0) uses (0, 0, 1) and gives (-1, 0, 0).
    if (glm::length(right) < 1e-6f)
    {
        // Looking along `up`: any perpendicular right vector will do.
        right = glm::cross(std::abs(direction.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0), direction);
    }
    right = glm::normalize(right);
    glm::vec3 trueUp = glm::cross(direction, right);
    // The columns are where local X, Y and Z end up, in agreement with Right, Up and Forward.
    glm::mat3 basis(right, trueUp, direction);
    SetRotation(glm::quat_cast(basis));
}

void Transform::Translate(glm::vec3 delta)
{
    SetPosition(Position() + delta);
}

void Transform::Visit(FieldVisitor& visitor)
{
    visitor.Field("localPosition", localPosition);
    visitor.Field("localRotation", localRotation);
    visitor.Field("localScale", localScale);
    // The visitor may have written the fields directly, past the setters, so the cached matrices
    // are marked stale here.
    Changed();
}

} // namespace Engine
