// Local and world placement through the hierarchy, the Version counter,
// Euler angles, LookAt and checked child access.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/testing/FrameRunner.h"

using namespace Engine;

namespace
{

// Checks how Transform combines local values with those of its ancestors, and how the hierarchy
// behaves when children are moved, removed or looked up. Each test starts from two unlinked root
// objects and builds the tree it needs, then reads results back through the public getters.
// Vectors are compared per component within 1e-4, since rotations in float rarely give exact
// values; versions, pointers and indices are compared exactly.
void ExpectNear(glm::vec3 actual, glm::vec3 expected)
{
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, 1e-4f)))
        << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected (" << expected.x
        << ", " << expected.y << ", " << expected.z << ")";
}

class TransformTest : public testing::Test
{
protected:
    // Members are initialised in declaration order, so the runner exists before the two Create
    // calls below.
    Testing::FrameRunner runner;
    Transform* parent = GameObject::Create("Parent")->GetTransform();
    Transform* child = GameObject::Create("Child")->GetTransform();
};

TEST_F(TransformTest, WorldFollowsParentPositionRotationAndScale)
{
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    // With false the child keeps its local values and takes on the parent's placement; the default
    // would keep its world placement instead.
    child->SetParent(parent, false);
    child->SetLocalPosition({0, 0, 1});
    ExpectNear(child->Position(), {12, 0, 0}); // +Z turned 90° about Y is +X, scaled by 2
    ExpectNear(child->Forward(), {1, 0, 0});
    ExpectNear(child->LossyScale(), {2, 2, 2});
    ExpectNear(parent->InverseTransformPoint(child->Position()), {0, 0, 1});
    // The result has length 1 although the parent's scale is 2: directions are turned but not
    // scaled.
    ExpectNear(parent->TransformDirection({0, 0, 1}), {1, 0, 0});

    // Setting a world position has to undo the parent's placement: minus (10, 0, 0) leaves (0, 0,
    // 4), turned back by 90° gives (-4, 0, 0), and divided by the scale of 2 gives (-2, 0, 0).
    child->SetPosition({10, 0, 4});
    ExpectNear(child->LocalPosition(), {-2, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementUnlessAskedNotTo)
{
    parent->SetPosition({5, 0, 0});
    child->SetPosition({1, 1, 1});
    child->SetParent(parent);
    ExpectNear(child->Position(), {1, 1, 1});
    ExpectNear(child->LocalPosition(), {-4, 1, 1});
    // Detaching with false keeps the local values, so the local (-4, 1, 1) becomes the world
    // position and the object jumps.
    child->SetParent(nullptr, false);
    ExpectNear(child->Position(), {-4, 1, 1});
}

TEST_F(TransformTest, VersionBumpsOnChangesOfSelfOrAncestor)
{
    child->SetParent(parent);
    // Despite its name it is never attached to parent here; it is the unrelated object whose
    // version must stay put.
    auto* sibling = GameObject::Create("Sibling")->GetTransform();
    auto childVersion = child->Version();
    auto siblingVersion = sibling->Version();
    parent->SetLocalPosition({0, 1, 0});
    // The child's own local values did not change, but its world placement did, and that is what
    // the version stands for.
    EXPECT_GT(child->Version(), childVersion);
    EXPECT_EQ(sibling->Version(), siblingVersion);
    auto parentVersion = parent->Version();
    child->SetLocalScale({3, 3, 3});
    // Changes travel down the tree only, so a child's edit leaves its parent's version alone.
    EXPECT_EQ(parent->Version(), parentVersion);
}

// A child leaving counts as a change of the parent and every remaining
// sibling subtree (the physics re-poses their colliders on it), and moving a
// subtree to another parent never brings back a version it had before.
TEST_F(TransformTest, VersionBumpsWhenAChildLeavesAndNeverRepeatsAcrossParents)
{
    child->SetParent(parent);
    auto* sibling = GameObject::Create("Sibling")->GetTransform();
    sibling->SetParent(parent);
    auto* leaf = GameObject::Create("Leaf")->GetTransform();
    leaf->SetParent(sibling);
    // A separate root, which must not notice the removal under parent.
    auto* other = GameObject::Create("Other")->GetTransform();
    const auto before = std::array{parent->Version(), sibling->Version(), leaf->Version(), other->Version()};
    DestroyImmediate(child->GetGameObject());
    EXPECT_GT(parent->Version(), before[0]);
    EXPECT_GT(sibling->Version(), before[1]);
    EXPECT_GT(leaf->Version(), before[2]);
    EXPECT_EQ(other->Version(), before[3]);

    std::set<std::uint64_t> seen{sibling->Version()};
    std::set<std::uint64_t> seenLeaf{leaf->Version()};
    for (int i = 0; i < 4; ++i)
    {
        sibling->SetParent(i % 2 == 0 ? other : parent);
        // insert reports false for a value already in the set, so this fails as soon as a version
        // comes back.
        EXPECT_TRUE(seen.insert(sibling->Version()).second) << "move " << i;
        EXPECT_TRUE(seenLeaf.insert(leaf->Version()).second) << "move " << i;
        // At i = 0 sibling has moved to other and gone is attached to parent; at i = 1 the roles
        // swap. The parent that sibling returns to next has thus changed in its absence, which is
        // when an old version could turn up again.
        auto* gone = GameObject::Create("Gone")->GetTransform();
        gone->SetParent(i % 2 == 0 ? parent : other);
        DestroyImmediate(gone->GetGameObject()); // raises the count of the chain left behind
    }
}

// Children taken from the front, the back and the middle in any mix keep the
// others in order.
TEST_F(TransformTest, ChildOrderSurvivesRemovalsAtEitherEnd)
{
    std::vector<Transform*> kids;
    for (int i = 0; i < 9; ++i)
    {
        kids.push_back(GameObject::Create("Kid" + std::to_string(i))->GetTransform());
        kids.back()->SetParent(parent);
    }
    // In turn this takes the front (0), the back (8), the front (1), the middle (4), the front (2)
    // and the back (7), leaving 3, 5 and 6.
    for (int i : {0, 8, 1, 4, 2, 7})
    {
        DestroyImmediate(kids[static_cast<std::size_t>(i)]->GetGameObject());
        // Blanked rather than erased, so the remaining numbers in the loop still match the kids'
        // creation order.
        kids[static_cast<std::size_t>(i)] = nullptr;
    }
    kids.erase(std::remove(kids.begin(), kids.end(), nullptr), kids.end());
    ASSERT_EQ(parent->ChildCount(), kids.size());
    for (std::size_t i = 0; i < kids.size(); ++i)
    {
        EXPECT_EQ(parent->GetChild(i), kids[i]);
        // Indices close up after removals: Kid3, Kid5 and Kid6 now report 0, 1 and 2.
        EXPECT_EQ(kids[i]->SiblingIndex(), i);
    }
    auto* late = GameObject::Create("Late")->GetTransform();
    late->SetParent(parent);
    EXPECT_EQ(parent->GetChild(kids.size()), late);
}

TEST_F(TransformTest, RefusesCyclesAndChecksChildIndex)
{
    child->SetParent(parent);
    // Child already hangs below parent, so this would close a loop. The call is ignored without
    // throwing and both links stay as they were.
    parent->SetParent(child);
    EXPECT_EQ(parent->Parent(), nullptr);
    parent->SetParent(parent);
    EXPECT_EQ(parent->Parent(), nullptr);
    EXPECT_EQ(parent->GetChild(0), child);
    EXPECT_THROW(parent->GetChild(1), std::out_of_range);
}

TEST_F(TransformTest, FindsDescendantsByPath)
{
    child->SetParent(parent);
    auto* grandchild = GameObject::Create("Leaf")->GetTransform();
    grandchild->SetParent(child);
    EXPECT_EQ(parent->Find("Child/Leaf"), grandchild);
    EXPECT_EQ(parent->Find("Child"), child);
    // A path starts at the direct children, and Leaf is one level further down.
    EXPECT_EQ(parent->Find("Leaf"), nullptr);
    EXPECT_EQ(parent->Find("Child/Nope"), nullptr);
    EXPECT_EQ(GameObject::Find("Parent/Child/Leaf"), grandchild->GetGameObject());

    // By name at any depth: depth first in child order, never the start itself.
    auto* sibling = GameObject::Create("Leaf")->GetTransform();
    // This second "Leaf" is nearer to parent but comes after child in order, so a breadth-first
    // search would wrongly return it below.
    sibling->SetParent(parent);
    EXPECT_EQ(parent->FindDescendant("Leaf"), grandchild);
    EXPECT_EQ(parent->FindDescendant("Parent"), nullptr);
    EXPECT_EQ(child->FindDescendant("Leaf"), grandchild);
    EXPECT_EQ(grandchild->FindDescendant("Leaf"), nullptr);
}

TEST_F(TransformTest, EulerAnglesRoundTrip)
{
    // The angles are compared as numbers, so each case lies in the range from 0 up to 360 that the
    // getter reports.
    const glm::vec3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 270, 0}, {10, 20, 30}, {45, 135, 300}};
    for (glm::vec3 angles : cases)
    {
        parent->SetEulerAngles(angles);
        ExpectNear(parent->EulerAngles(), angles);
    }
    // The same rotation read back in that range: -90 + 360 = 270.
    parent->SetEulerAngles({0, -90, 0});
    ExpectNear(parent->EulerAngles(), {0, 270, 0});
}

TEST_F(TransformTest, LookAtPointsForwardAtTarget)
{
    parent->SetPosition({1, 0, 1});
    parent->LookAt({1, 0, 5});
    ExpectNear(parent->Forward(), {0, 0, 1});
    // The offset from (1, 0, 1) is (3, 4, 0) with length 5, so forward becomes (0.6, 0.8, 0).
    parent->LookAt({4, 4, 1});
    ExpectNear(parent->Forward(), glm::normalize(glm::vec3(3, 4, 0)));
    // The offset (0, 9, 0) is parallel to a Y up vector; their cross product is zero, and
    // normalising it would yield NaN.
    parent->LookAt({1, 9, 1}); // straight up: still a valid rotation
    ExpectNear(parent->Forward(), {0, 1, 0});
    ExpectNear(parent->Position(), {1, 0, 1});
}

TEST_F(TransformTest, ReparentingMovesTheChildToTheParentsScene)
{
    auto* kept = GameObject::Create("Kept");
    // Puts the new parent in the persistent scene while child is still in the scene it was created
    // in, so the two differ before the move.
    KeepAcrossScenes(kept);
    child->SetParent(kept->GetTransform());
    EXPECT_EQ(child->GetGameObject()->GetScene(), kept->GetScene());
}

} // namespace
