/*
 * Checks that prefab and scene JSON becomes a live object tree, and that bad input fails with an
 * exact message and leaves nothing behind. The fixture registers the test components and points
 * Resources at the test data before each test, because type names and asset names are looked up
 * while loading. Text goes through Prefab parsing, then instantiation, where fields are filled and
 * references resolved before Awake runs. Scenes take the same route through PrefabSceneSource,
 * with SceneManager and the frame runner driving the asynchronous load.
 */
#include "TestComponents.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/PrefabSceneSource.h"
#include "engine/assets/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/testing/FrameRunner.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

namespace
{
using namespace AssetsTest;
using Engine::GameObject;
using Engine::Prefab;
using Engine::Resources;

// Component registration, the content directory, the cache and awakeCount are all global state, so
// each test sets or clears them here rather than relying on test order.
class PrefabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestComponents();
        Resources::SetContentDirectory(QUORL_TEST_DATA_DIR "/assets");
        // The counter is static and would otherwise carry over the balls woken by earlier tests.
        TestBall::awakeCount = 0;
    }
    void TearDown() override { Resources::ClearCache(); }

    // Counts the objects of the active scene, so a test can compare before and after a load that
    // should add nothing.
    std::size_t ObjectsInActiveScene()
    {
        return Engine::SceneManager::GetActiveScene()->GameObjects().size();
    }

    Engine::Testing::FrameRunner runner;
};

TEST_F(PrefabTest, BuildsTheTreeWithFieldsAndReferences)
{
    auto prefab = Resources::Load<Prefab>("Prefabs/Course");
    ASSERT_TRUE(prefab);
    // The count covers the whole tree, root included: Course, Anchors, Start, End and Ball.
    EXPECT_EQ(prefab->ObjectCount(), 5u);
    GameObject* course = prefab->Instantiate();
    ASSERT_NE(course, nullptr);

    EXPECT_EQ(course->Name(), "Course");
    EXPECT_EQ(course->Tag(), "Stage");
    EXPECT_EQ(course->Layer(), 3);
    auto* t = course->GetTransform();
    EXPECT_EQ(t->LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(t->LocalScale(), glm::vec3(2, 2, 2));
    // Angles are compared within 0.001 on each axis, while position and scale must match exactly.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(t->LocalEulerAngles(), glm::vec3(0, 90, 0), 1e-3f)));
    ASSERT_EQ(t->ChildCount(), 2u);

    // Find takes a path below this transform, without the root's own name. It reaches inactive
    // objects as well: Anchors is inactive, yet Anchors/Start is found through it.
    auto* anchors = t->Find("Anchors");
    ASSERT_NE(anchors, nullptr);
    EXPECT_FALSE(anchors->GetGameObject()->ActiveSelf());
    auto* start = t->Find("Anchors/Start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->LocalPosition(), glm::vec3(0, 0, 5));

    auto* ballObject = t->Find("Ball")->GetGameObject();
    EXPECT_EQ(ballObject->Tag(), "Player");
    auto* ball = ballObject->GetComponent<TestBall>();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->mass, 2.5f);
    EXPECT_EQ(ball->number, 8);
    EXPECT_EQ(ball->label, "eight");
    EXPECT_EQ(ball->velocity, glm::vec3(1, 0, -1));
    EXPECT_EQ(ball->stats.bounces, 4);
    EXPECT_EQ(ball->stats.drag, 0.5f); // not given: keeps its default
    // This reference points up the tree to the ball's own parent, and holeComponent to a component
    // on that parent.
    EXPECT_EQ(ball->hole, course);
    EXPECT_EQ(ball->holeComponent, course->GetComponent<TestHole>());
    EXPECT_EQ(course->GetComponent<TestHole>()->radius, 0.75f);
    EXPECT_EQ(ball->anchor, start);
    // A null entry in the list keeps its place, so the size is 3 and the last element is a null
    // pointer.
    ASSERT_EQ(ball->waypoints.size(), 3u);
    EXPECT_EQ(ball->waypoints[0], start);
    EXPECT_EQ(ball->waypoints[1], t->Find("Anchors/End"));
    EXPECT_EQ(ball->waypoints[2], nullptr);
    auto* marker = ballObject->GetComponent<TestMarker>();
    ASSERT_NE(marker, nullptr);
    // The field has the base type Component, so it can hold a component of any type; here it is
    // the marker on the same object.
    EXPECT_EQ(ball->anyComponent, marker);
    EXPECT_FALSE(marker->Enabled());
    ASSERT_NE(ball->settings.Get(), nullptr);
    EXPECT_EQ(ball->settings.Get()->speed, 12.5f);

    // One ball in the tree means one Awake. The flag below is true only if both hole and
    // holeComponent were set by then.
    EXPECT_EQ(TestBall::awakeCount, 1);
    EXPECT_TRUE(ball->awakeSawHole);

    // A second instance is a separate tree with its own references.
    GameObject* second = prefab->Instantiate(t);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetTransform()->Parent(), t);
    auto* secondBall = second->GetTransform()->Find("Ball")->GetGameObject()->GetComponent<TestBall>();
    // References resolve within the new copy: the second ball points at the second root, although
    // that root is a child of the first.
    EXPECT_EQ(secondBall->hole, second);
    EXPECT_NE(secondBall, ball);
}

// Runs each bad text through parsing and instantiation and compares the start of the error. A
// message goes from the file to the object path, then the component, then the field, as far as the
// failure got.
TEST_F(PrefabTest, LoadErrorsNameFileObjectComponentAndField)
{
    const std::string file = "content/Scenes/X.scene.json";
    // Builds 301 nested objects. Each of the 300 openers adds an object and an array, so the JSON
    // is 601 levels deep: under the parser's limit of 1000, which lets the object limit of 200 be
    // the one that fails.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += R"({"name": "A", "children": [)";
    deep += R"({"name": "Z"})" + std::string(300 * 2, ' ');
    for (int i = 0; i < 300; ++i)
        deep += "]}";
    // The error names the first object past the limit. Two hundred "A/" and the final "A" in the
    // expected message make 201 names, one more than the 200 levels allowed.
    std::string deepPath;
    for (int i = 0; i < 200; ++i)
        deepPath += "A/";
    struct Case
    {
        const char* label;
        std::string text;
        std::string message;
    };
    // An object whose name has not been read appears as "(root object)"; later failures use the
    // path of names, such as Root/Ball. Nested fields are joined with a dot (stats.bounces) and
    // list elements carry a zero-based index (waypoints[1]).
    const Case cases[] = {
        {"malformed JSON", R"({"objects": [ {"name": "Root" ] })", file + ": malformed JSON: parse error"},
        {"not an object", R"({"objects": [ 5 ]})", file + ": (root object): expected an object, got number"},
        {"missing name", R"({"objects": [ {"tag": "x"} ]})",
         file + ": (root object): member 'name': expected string, got nothing"},
        {"misspelt member", R"({"name": "Root", "chidren": []})", file + ": Root: no such member 'chidren'"},
        {"bad layer", R"({"name": "Root", "layer": 40})",
         file + ": Root: member 'layer': 40 is not a layer (0 to 31)"},
        {"bad transform", R"({"name": "Root", "transform": {"localPosition": "up"}})",
         file + ": Root: transform: field 'localPosition': expected a vector {x, y, z}, got string"},
        {"unknown component type",
         R"({"name": "Root", "children": [{"name": "Ball", "components": [{"type": "PlayerBal"}]}]})",
         file + ": Root/Ball: unknown component type 'PlayerBal' (not registered)"},
        {"wrong field type",
         R"({"name": "Root", "children": [{"name": "Ball", "components": [{"type": "TestBall", "fields": {"mass": "heavy"}}]}]})",
         file + ": Root/Ball: component TestBall: field 'mass': expected number, got string"},
        {"nested wrong field type",
         R"({"name": "Root", "components": [{"type": "TestBall", "fields": {"stats": {"bounces": true}}}]})",
         file + ": Root: component TestBall: field 'stats.bounces': expected number, got boolean"},
        {"misspelt field", R"({"name": "Root", "components": [{"type": "TestBall", "fields": {"mas": 1}}]})",
         file + ": Root: component TestBall: field 'mas': no such field"},
        {"unresolved reference",
         R"({"name": "Root", "components": [{"type": "TestBall", "fields": {"hole": "Root/Hole"}}]})",
         file + ": Root: component TestBall: field 'hole': no object 'Root/Hole' in this prefab"},
        {"unresolved reference in a list",
         R"({"name": "Root", "components": [{"type": "TestBall", "fields": {"waypoints": ["Root", "Nowhere"]}}]})",
         file + ": Root: component TestBall: field 'waypoints[1]': no object 'Nowhere' in this prefab"},
        {"reference to a missing component",
         R"({"name": "Root", "components": [{"type": "TestBall", "fields": {"holeComponent": "Root"}}]})",
         file + ": Root: component TestBall: field 'holeComponent': 'Root' has no component TestHole"},
        {"reference to a component of another type",
         R"({"name": "Root", "components": [{"type": "TestMarker"}, {"type": "TestBall", "fields": {"holeComponent": {"path": "Root", "component": "TestMarker"}}}]})",
         file + ": Root: component TestBall: field 'holeComponent': 'Root' component TestMarker is not a "
                "TestHole"},
        {"reference of a wrong kind",
         R"({"name": "Root", "components": [{"type": "TestBall", "fields": {"hole": 3}}]})",
         file + ": Root: component TestBall: field 'hole': expected a reference (a path, or {\"path\", "
                "\"component\"}), got number"},
        {"too deep", deep, file + ": " + deepPath + "A: objects are nested deeper than 200 levels"},
        {"a member nested 100,000 deep",
         R"({"x":)" + std::string(100000, '[') + std::string(100000, ']') + R"(,"name":"Root","tag":"t"})",
         file + ": malformed JSON: objects and arrays are nested deeper than 1000 levels"},
        {"reference with a bad member",
         R"({"name": "Root", "components": [{"type": "TestBall", "fields": {"hole": {"path": "Root", "component": 7}}}]})",
         file + ": Root: component TestBall: field 'hole': a reference has only \"path\" and \"component\" "
                "(a string)"},
        {"missing asset",
         R"({"name": "Root", "components": [{"type": "TestBall", "fields": {"settings": "NoSuchSettings"}}]})",
         file + ": Root: component TestBall: field 'settings': resource 'NoSuchSettings' does not load: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Counted anew for each case, so objects left by one case are not blamed on the next.
        std::size_t before = ObjectsInActiveScene();
        try
        {
            // Both steps are inside the try because either may throw: malformed JSON is found in
            // the text, while an unresolved reference needs the tree. The test accepts the error
            // from whichever step finds it.
            auto prefab = Prefab::FromText(c.text, file);
            prefab->InstantiateAll(nullptr);
            ADD_FAILURE() << "loaded";
        }
        catch (const Engine::AssetLoadError& e)
        {
            // Only the expected length is compared, since some messages continue with detail, such
            // as the parser's own text or the reason an asset did not load.
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << e.what();
        }
        EXPECT_EQ(ObjectsInActiveScene(), before) << "a failed load left objects behind";
    }
    // Several cases fail after a ball's type is known, for example on an unresolved hole. Even
    // then no Awake may run, because it would see a half-built tree.
    EXPECT_EQ(TestBall::awakeCount, 0);

    std::string error;
    // The overload with an error string does not throw here; it returns null and puts the message
    // in the string.
    EXPECT_EQ(Resources::Load<Prefab>("Prefabs/Missing", error), nullptr);
    EXPECT_EQ(error, Resources::PrefabFile("Prefabs/Missing").string() + ": no such file");
}

// An explicit null in the JSON acts like a missing member: the object stays active on layer 0, the
// component stays enabled, and mass keeps its default of 1. It is not a type error, even for a
// number.
TEST_F(PrefabTest, NullMembersReadAsNotGiven)
{
    auto prefab = Prefab::FromText(
        R"({"name":"Root","tag":null,"layer":null,"active":null,"transform":null,"children":null,)"
        R"("components":[{"type":"TestBall","enabled":null,"fields":{"mass":null,"label":null,"hole":null}}]})",
        "null-members.json");
    GameObject* root = prefab->Instantiate();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->ActiveSelf());
    EXPECT_EQ(root->Layer(), 0);
    auto* ball = root->GetComponent<TestBall>();
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->Enabled());
    EXPECT_EQ(ball->mass, 1.f);
    EXPECT_EQ(ball->hole, nullptr);
}

TEST_F(PrefabTest, ScenesLoadFromFilesThroughTheSceneSource)
{
    // Must come before the load, as it makes the scene files available to SceneManager.
    Engine::PrefabSceneSource::Install();
    auto op = Engine::SceneManager::LoadSceneAsync("TwoRoots");
    // The load completes while frames run, so the test steps the runner until the operation is
    // done, with a bound that stops a hang.
    ASSERT_TRUE(runner.StepUntil([&] { return op->IsDone(); }, 5));
    EXPECT_EQ(op->Error(), "");
    Engine::Scene* scene = Engine::SceneManager::GetSceneByName("TwoRoots");
    ASSERT_NE(scene, nullptr);
    auto roots = scene->RootGameObjects();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->Name(), "Ground");
    auto* ball = roots[1]->GetComponent<TestBall>();
    ASSERT_NE(ball, nullptr);
    // The ball is in the second root and its hole is the first, so references are resolved across
    // all roots of the file, not within one root.
    EXPECT_EQ(ball->hole, roots[0]);
    EXPECT_TRUE(ball->awakeSawHole);

    auto broken = Engine::SceneManager::LoadSceneAsync("Broken");
    ASSERT_TRUE(runner.StepUntil([&] { return broken->IsDone(); }, 5));
    // A failed scene load reports through the operation's Error, with the same file, object,
    // component and field layout as a prefab error.
    EXPECT_NE(
        broken->Error().find(Engine::PrefabSceneSource::SceneFile("Broken").string() +
                             ": Root/Ball: component TestBall: field 'mass': expected number, got string"),
        std::string::npos)
        << broken->Error();
    // The failed single load left the loaded scene as it was.
    EXPECT_NE(Engine::SceneManager::GetSceneByName("TwoRoots"), nullptr);

    // A scene name may not be a path that climbs out of the scenes folder, even when it leads to
    // an existing record.
    auto missing = Engine::SceneManager::LoadSceneAsync("../Resources/TestSettings");
    ASSERT_TRUE(runner.StepUntil([&] { return missing->IsDone(); }, 5));
    EXPECT_NE(missing->Error().find("is not a scene name"), std::string::npos) << missing->Error();
}

TEST_F(PrefabTest, TheSampleSceneLoadsFromTheContentFolder)
{
    // Switches from the test data to the real content folder; SetUp sets the directory again for
    // the next test.
    Resources::SetContentDirectory(QUORL_CONTENT_DIR);
    std::string error;
    // The scene is a local object filled by Build directly, so this test needs neither
    // SceneManager nor frames.
    Engine::Scene scene("SampleScene");
    ASSERT_TRUE(Engine::PrefabSceneSource::Build("SampleScene", scene, error)) << error;
    auto roots = scene.RootGameObjects();
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->Tag(), "MainCamera");
    auto* ball = roots[1]->GetTransform()->Find("Balls/Ball4");
    ASSERT_NE(ball, nullptr);
    // World position through the scaled parent: (0.2*6, 0.5, -0.1*12).
    EXPECT_TRUE(glm::all(glm::epsilonEqual(ball->Position(), glm::vec3(1.2f, 0.5f, -1.2f), 1e-5f)));
}

} // namespace
