// Instantiate: deep copies with fields, children, remapped references, and
// activation once the whole copy exists.
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogSink.h"
#include "engine/core/SceneManager.h"
#include "engine/core/testing/FrameRunner.h"

using namespace Engine;

namespace
{

// A plain struct with its own Visit, so that Linker can hold it as a nested field.
struct Stats
{
    int Health = 0;
    std::vector<std::string> Tags;
    void Visit(FieldVisitor& v)
    {
        v.Field("health", Health);
        v.Field("tags", Tags);
    }
};

enum class Kind
{
    Small,
    Large,
};

// Holds one field of each kind the copy has to handle: plain values, an enum, a nested struct,
// lists, and pointers to a transform, an object and a component. The two AtAwake fields are left
// out of Visit, so on a copy they show what its own Awake saw.
class Linker : public Component
{
public:
    float Speed = 0.f;
    std::string Label;
    glm::vec3 Offset{0.f};
    Kind Size = Kind::Small;
    Stats Record;
    std::vector<int> Numbers;
    Transform* Target = nullptr;
    GameObject* Owner = nullptr;
    Linker* Peer = nullptr;
    std::vector<GameObject*> Items;
    // Set in Awake: what the copy could see at that point.
    std::size_t ChildrenAtAwake = 0;
    bool PeerSetAtAwake = false;

    void Visit(FieldVisitor& v) override
    {
        v.Field("speed", Speed);
        v.Field("label", Label);
        v.Field("offset", Offset);
        v.Field("size", Size);
        v.Field("record", Record);
        v.Field("numbers", Numbers);
        v.Field("target", Target);
        v.Field("owner", Owner);
        v.Field("peer", Peer);
        v.Field("items", Items);
    }

protected:
    void Awake() override
    {
        ChildrenAtAwake = GetTransform()->ChildCount();
        PeerSetAtAwake = Peer != nullptr;
    }
};

// Its only ordinary constructor needs an int, so it cannot be built from its type alone. That
// makes it the component Instantiate is unable to copy.
class Unregistered : public Component
{
public:
    explicit Unregistered(int) {}
};

class InstantiateTest : public testing::Test
{
protected:
    // Built anew for each test. No test here steps it, so everything they check must already hold
    // when the call returns, without a frame in between.
    Testing::FrameRunner runner;
};

TEST_F(InstantiateTest, CopiesTreeFieldsAndRemapsReferencesInsideIt)
{
    auto* outside = GameObject::Create("Outside");
    auto* root = GameObject::Create("Template");
    root->SetTag("Enemy");
    root->SetLayer(5);
    auto* child = GameObject::Create("Arm");
    child->GetTransform()->SetParent(root->GetTransform());
    child->GetTransform()->SetLocalPosition({1, 2, 3});
    auto* hidden = GameObject::Create("Hidden");
    hidden->GetTransform()->SetParent(child->GetTransform());
    // An inactive object must still be copied, and stay inactive in the copy.
    hidden->SetActive(false);

    auto* a = root->AddComponent<Linker>();
    auto* b = child->AddComponent<Linker>();
    a->Speed = 2.5f;
    a->Label = "boss";
    a->Offset = {4, 5, 6};
    a->Size = Kind::Large;
    a->Record = {7, {"x", "y"}};
    a->Numbers = {1, 2, 3};
    a->Target = child->GetTransform();
    a->Owner = outside;
    a->Peer = b;
    // Mixes a descendant, an object outside the tree and the root itself. In the copy the first
    // and last must point to their copies, the middle one stays, and the order is kept.
    a->Items = {hidden, outside, root};
    b->SetEnabled(false);
    // The two peers point at each other, so neither reference can be remapped until both copies
    // exist.
    b->Peer = a;

    GameObject* copy = Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    // Only the root's name gets the "(Clone)" suffix; the child below is still "Arm".
    EXPECT_EQ(copy->Name(), "Template(Clone)");
    EXPECT_EQ(copy->Tag(), "Enemy");
    EXPECT_EQ(copy->Layer(), 5);
    ASSERT_EQ(copy->GetTransform()->ChildCount(), 1u);
    GameObject* copyChild = copy->GetTransform()->GetChild(0)->GetGameObject();
    EXPECT_NE(copyChild, child);
    EXPECT_EQ(copyChild->Name(), "Arm");
    EXPECT_EQ(copyChild->GetTransform()->LocalPosition(), glm::vec3(1, 2, 3));
    // Find also returns inactive children, which is how the hidden copy is reached.
    Transform* copyHidden = copyChild->GetTransform()->Find("Hidden");
    ASSERT_NE(copyHidden, nullptr);
    EXPECT_FALSE(copyHidden->GetGameObject()->ActiveSelf());

    auto* ca = copy->GetComponent<Linker>();
    auto* cb = copyChild->GetComponent<Linker>();
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    EXPECT_FLOAT_EQ(ca->Speed, 2.5f);
    EXPECT_EQ(ca->Label, "boss");
    EXPECT_EQ(ca->Offset, glm::vec3(4, 5, 6));
    EXPECT_EQ(ca->Size, Kind::Large);
    EXPECT_EQ(ca->Record.Health, 7);
    EXPECT_EQ(ca->Record.Tags, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(ca->Numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ca->Target, copyChild->GetTransform());
    EXPECT_EQ(ca->Owner, outside); // outside the tree: kept
    EXPECT_EQ(ca->Peer, cb);
    EXPECT_EQ(cb->Peer, ca);
    EXPECT_EQ(ca->Items, (std::vector<GameObject*>{copyHidden->GetGameObject(), outside, copy}));
    EXPECT_FALSE(cb->Enabled());
    // Awake ran after the whole copy was built and its fields set.
    EXPECT_EQ(ca->ChildrenAtAwake, 1u);
    // On the original this is false, because Awake ran in AddComponent before Peer was assigned.
    // True here can only come from the copy's own Awake running after its references were set.
    EXPECT_TRUE(ca->PeerSetAtAwake);
    EXPECT_TRUE(ca->IsActiveAndEnabled());
    // Its object is active, but the disabled state was copied from the original.
    EXPECT_FALSE(cb->IsActiveAndEnabled());
    // The original is untouched.
    EXPECT_EQ(a->Peer, b);
    EXPECT_EQ(root->Name(), "Template");
}

TEST_F(InstantiateTest, PlacementWithAndWithoutParent)
{
    auto* holder = GameObject::Create("Holder");
    holder->GetTransform()->SetPosition({10, 0, 0});
    auto* parentOfTemplate = GameObject::Create("Shelf");
    parentOfTemplate->GetTransform()->SetPosition({0, 5, 0});
    auto* item = GameObject::Create("Item");
    item->GetTransform()->SetParent(parentOfTemplate->GetTransform(), false);
    // The item's world position is the shelf's (0, 5, 0) plus this offset, so (1, 5, 0).
    item->GetTransform()->SetLocalPosition({1, 0, 0});
    item->GetTransform()->SetLocalScale({2, 2, 2});

    // Given a parent, the copy keeps its local values and the holder moves it: 10 + 1 = 11 on x.
    // The shelf's height of 5 plays no part.
    GameObject* underHolder = Instantiate(*item, holder->GetTransform());
    EXPECT_EQ(underHolder->GetTransform()->Parent(), holder->GetTransform());
    EXPECT_EQ(underHolder->GetTransform()->LocalPosition(), glm::vec3(1, 0, 0)); // local placement kept
    EXPECT_EQ(underHolder->GetTransform()->Position(), glm::vec3(11, 0, 0));

    // Without a parent the copy goes to the top level rather than under the shelf, and takes the
    // item's world position so that it appears in the same place.
    GameObject* loose = Instantiate(*item);
    EXPECT_EQ(loose->GetTransform()->Parent(), nullptr);
    EXPECT_EQ(loose->GetTransform()->Position(), glm::vec3(1, 5, 0)); // world placement kept
    EXPECT_EQ(loose->GetTransform()->LocalScale(), glm::vec3(2, 2, 2));
    EXPECT_EQ(loose->GetScene(), SceneManager::GetActiveScene());
}

TEST_F(InstantiateTest, UncopyableComponentIsReportedAndTheRestIsCopied)
{
    auto* root = GameObject::Create("T");
    root->AddComponent<Unregistered>(1);
    // Added after the component that cannot be copied, so finding it on the copy shows that the
    // failure did not end the copying.
    root->AddComponent<Linker>()->Speed = 3.f;
    std::vector<std::string> errors;
    auto id = Log::AddListener(
        [&](Log::Level level, std::string_view m)
        {
            if (level == Log::Level::Error)
                errors.emplace_back(m);
        });
    GameObject* copy = Instantiate(*root);
    // Removed before the assertions, since a failing ASSERT returns at once and would leave a
    // listener holding a reference to the local errors vector.
    Log::RemoveListener(id);
    ASSERT_EQ(errors.size(), 1u);
    // The message has to name the type even though it was never registered under a name.
    EXPECT_NE(errors[0].find("Unregistered"), std::string::npos);
    EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);
    ASSERT_NE(copy->GetComponent<Linker>(), nullptr);
    EXPECT_FLOAT_EQ(copy->GetComponent<Linker>()->Speed, 3.f);
}

TEST_F(InstantiateTest, RegistryCreatesByNameAndReportsNames)
{
    ComponentRegistry::Register<Linker>("TestLinker");
    // This name is both the key for Create and Has and the text TypeName returns for the created
    // component.
    auto made = ComponentRegistry::Create("TestLinker");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<Linker*>(made.get()), nullptr);
    EXPECT_STREQ(made->TypeName(), "TestLinker");
    // An unknown name gives null, so callers must check the result before using it.
    EXPECT_EQ(ComponentRegistry::Create("NoSuchComponent"), nullptr);
    EXPECT_TRUE(ComponentRegistry::Has("TestLinker"));
    EXPECT_EQ(ComponentRegistry::NameOf(typeid(Unregistered)), nullptr);
    // Transform has a registered name without this test adding one.
    EXPECT_STREQ(GameObject::Create("t")->GetTransform()->TypeName(), "Transform");
}

// Instantiate returns null for a template that has been destroyed, so its result needs a check
// wherever the template may already be gone.
TEST_F(InstantiateTest, DestroyedTemplateGivesNothing)
{
    auto* root = GameObject::Create("T");
    DestroyImmediate(root);
    EXPECT_EQ(Instantiate(*root), nullptr);
}

} // namespace
