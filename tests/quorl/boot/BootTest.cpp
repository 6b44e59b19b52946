/*
 * Drives the application's boot in headless frames and checks what starts, in which order, and
 * what the player is told when data or storage is unusable. RunBoot installs a ServiceRecorder in
 * place of the outside services, starts the application, then fires the kept callbacks one at a
 * time and compares the recorded calls. The other tests prepare the stored records, the store
 * notice or the catalogue before starting, since the boot reads them on its way. Tests that wait
 * for the boot step frames until a condition holds, because loading finishes over several frames.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "qn/log/QNDebug.h"
#include "qn/persistence/SaveRecordStore.h"
#include "quorl/boot/BootServices.h"
#include "quorl/boot/GameManager.h"
#include "quorl/boot/RuntimeInitializer.h"
#include "quorl/boot/StoreNotice.h"
#include "quorl/config/GameConfig.h"
#include "quorl/popup/PopupManager.h"
#include "quorl/save/SaveDataManager.h"
#include "quorl/scene/SceneLoader.h"
#include "quorl/sound/SoundManager.h"
#include "tests/engine/storage/FileSystemCases.h"
#include "tests/quorl/AppTestSupport.h"

namespace
{

using Quorl::BootServices;
using Quorl::GameManager;
using Quorl::SoundManager;
using Quorl::UserSaveData;
using Quorl::Common::RuntimeInitializer;
using Quorl::Common::StartupProblem;
using Quorl::Common::SceneManage::SceneLoader;
using Quorl::Common::SceneManage::SceneName;
using Quorl::Common::SceneManage::ToString;

// Fakes of the outside services that write down every call; completions are
// kept so the test decides when each service answers.
struct ServiceRecorder
{
    // Call names in the order the boot made them; the boot order tests compare the whole list, so
    // an extra or a moved call fails too.
    std::vector<std::string> calls;
    // Each is filled only when the boot calls the matching service, so a test may invoke one only
    // after its name has appeared in `calls`.
    BootServices::Callback consentDone, bannerLoaded, eventsReady;

    std::string LoaderScene() const
    {
        // Without a loader the text is "none", so a boot event sent too early shows up as a wrong
        // name in the list and not as a crash.
        return SceneLoader::Instance() ? std::string(ToString(SceneLoader::Instance()->CurrentSceneName()))
                                       : "none";
    }

    BootServices Services()
    {
        // The lambdas hold `this`, so the recorder must stay where it is for as long as the boot
        // can call the services.
        BootServices s;
        s.InitializeTrackingConsent = [this](BootServices::Callback done)
        {
            calls.push_back("consent");
            consentDone = std::move(done);
        };
        s.InitializeAdNetwork = [this] { calls.push_back("ads"); };
        s.LoadBanner = [this](BootServices::Callback loaded)
        {
            calls.push_back("banner");
            bannerLoaded = std::move(loaded);
        };
        s.InitializeEventAnalytics = [this](BootServices::Callback ready)
        {
            calls.push_back("events");
            eventsReady = std::move(ready);
        };
        // The scene name is read when the call arrives, which puts the moment of sending into the
        // recorded text.
        s.SendEventAnalyticsBootEvent = [this] { calls.push_back("events.boot in " + LoaderScene()); };
        // Answers inside the call, unlike the three kept callbacks, so whatever the boot does
        // after "social" needs no step from the test.
        s.InitializeSocialSdk = [this](BootServices::Callback initialized)
        {
            calls.push_back("social");
            initialized();
        };
        s.ReportAppActivation = [this] { calls.push_back("social.activation"); };
        s.InitializeProgressionAnalytics = [this] { calls.push_back("progression"); };
        s.SendProgressionBootEvent = [this] { calls.push_back("progression.boot in " + LoaderScene()); };
        return s;
    }
};

class BootTest : public Quorl::Testing::AppFixture
{
protected:
    // The engine's start-up: the hook, then the first scene.
    void StartApplication()
    {
        RuntimeInitializer::InitializeBeforeSceneLoad();
        Engine::SceneManager::LoadScene("Boot");
    }

    // Walks one full boot with the given debug flag. The flag and the services are set before the
    // start because the boot consults both; `expected` is the complete call list right after
    // consent is settled, including "consent" itself.
    void RunBoot(bool debugMode, const std::vector<std::string>& expected)
    {
        QN::BasicConfig::Instance()->SetIsDebugMode(debugMode);
        ServiceRecorder recorder;
        BootServices::Install(recorder.Services());
        StartApplication();
        // The boot reaches consent only after its start-up data has loaded, which takes an unknown
        // number of frames.
        ASSERT_TRUE(StepUntil([&] { return !recorder.calls.empty(); }));
        EXPECT_EQ(ActiveScene(), "Boot");
        EXPECT_EQ(Engine::Time::TargetFrameRate(), 30);
        EXPECT_NE(GameManager::Instance()->UserSaveData(), nullptr); // the user record is open
        Step(10); // consent not settled yet: nothing else starts
        EXPECT_EQ(recorder.calls, std::vector<std::string>{"consent"});

        // Settling consent runs the rest of the boot inside this call: the list is compared with
        // no frame in between. The loader already names MainGame, while the active scene needs
        // more frames to follow. The progression event is recorded "in Boot", so it goes out
        // before the loader's name changes.
        recorder.consentDone();
        EXPECT_EQ(recorder.calls, expected);
        EXPECT_EQ(recorder.LoaderScene(), "MainGame");
        ASSERT_TRUE(StepUntil([&] { return ActiveScene() == "MainGame"; }));

        const auto& basicLog = QN::QNDebug::BasicLogObject().Logs();
        // Lines already in the log are counted first, so only the difference made by this one
        // callback is judged.
        const auto before = std::count(basicLog.begin(), basicLog.end(), "バナーロード成功");
        recorder.bannerLoaded(); // logged to the debug log, which keeps lines only in debug mode
        EXPECT_EQ(std::count(basicLog.begin(), basicLog.end(), "バナーロード成功") - before,
                  debugMode ? 1 : 0);
        // Nothing has sent the event analytics boot event so far; it waits for this callback and
        // therefore carries the scene current now, MainGame and not Boot.
        recorder.eventsReady(); // readiness after the main game scene has loaded
        EXPECT_EQ(recorder.calls.back(), "events.boot in MainGame");
    }
};

TEST_F(BootTest, BootOrderWithTheDebugFlagOnLeavesOutTheSocialSdk)
{
    // Compared with the list for the flag off, only "social" and "social.activation" are absent;
    // the order of the others is the same.
    RunBoot(true, {"consent", "ads", "banner", "events", "progression", "progression.boot in Boot"});
}

TEST_F(BootTest, BootOrderWithTheDebugFlagOffStartsTheSocialSdk)
{
    RunBoot(false, {"consent", "ads", "banner", "events", "social", "social.activation", "progression",
                    "progression.boot in Boot"});
}

TEST_F(BootTest, AbsentServicesAreSkippedWithOneLineEach)
{
    StartApplication();
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == "MainGame"; }));
    // Each name is set into the full phrase, for example "Boot: no banner in this build", and a
    // count of exactly 1 rejects both silence and repeats.
    for (const char* service :
         {"tracking-consent service", "ad network", "banner", "event analytics", "progression analytics"})
        EXPECT_EQ(log.Count(std::string("Boot: no ") + service + " in this build"), 1) << service;
    EXPECT_FALSE(StartupProblem::Current());
}

TEST_F(BootTest, SecondStartReleasesTheFirstPendingLoad)
{
    // No frame runs between this call and the one inside StartApplication, so the first load is
    // still pending when the second begins.
    RuntimeInitializer::InitializeBeforeSceneLoad();
    EXPECT_TRUE(RuntimeInitializer::IsLoading());
    StartApplication();
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == "MainGame"; }));
    EXPECT_FALSE(RuntimeInitializer::IsLoading());
    // One set of services: the first load's arrival was dropped.
    EXPECT_EQ(Engine::FindObjectsOfType<SceneLoader>().size(), 1u);
    // If both loads had been allowed to finish, each would have made its own objects and these
    // counts would be 2.
    EXPECT_EQ(Engine::FindObjectsOfType<SoundManager>().size(), 1u);
    EXPECT_EQ(SceneLoader::Instance()->GetGameObject()->GetScene(), Engine::SceneManager::PersistentScene());
}

TEST_F(BootTest, UserRecordIsWrittenOnlyWhenNoneIsStored)
{
    const std::string key = QN::SaveRecordStore::StoreKey(UserSaveData::FullTypeName);
    EXPECT_FALSE(UserSaveData::IsExist());
    // Built directly and not through Instance(), so the test decides when Initialize runs and can
    // see that no record is open before it.
    GameManager first;
    EXPECT_EQ(first.UserSaveData(), nullptr);
    first.Initialize();
    ASSERT_TRUE(UserSaveData::IsExist());
    EXPECT_NE(first.UserSaveData(), nullptr);
    const std::string stored = store->GetString(key);

    // Every write seals with a fresh IV, so an unchanged value means no write.
    GameManager later;
    // The first call finds the stored record and the second finds it already open; neither may
    // write, or the sealed text would differ.
    later.Initialize();
    later.Initialize();
    EXPECT_EQ(store->GetString(key), stored);
    // Deleting clears the stored copy only: the manager still holds a usable record in memory, so
    // callers need no null check afterwards.
    later.DeleteUserSaveData();
    EXPECT_FALSE(UserSaveData::IsExist());
    EXPECT_NE(later.UserSaveData(), nullptr);
}

TEST_F(BootTest, DamagedUserRecordIsKeptAsideAndAFreshOneStoredAtOnce)
{
    const std::string key = QN::SaveRecordStore::StoreKey(UserSaveData::FullTypeName);
    // Placed under the very key the user record is read from, so opening it fails while IsExist's
    // key is occupied.
    store->SetString(key, "not a sealed record");
    GameManager manager;
    manager.Initialize();
    EXPECT_NE(manager.UserSaveData(), nullptr);
    // In the same boot, not only at the next one.
    ASSERT_TRUE(UserSaveData::IsExist());
    EXPECT_NE(store->GetString(key), "not a sealed record");
    // The unreadable text moves unchanged to the same key with ".backup" added, so replacing the
    // record loses nothing.
    EXPECT_EQ(store->GetString(key + ".backup"), "not a sealed record");
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test; the reason after
    // the prefix is left free.
    EXPECT_EQ(errors[0].rfind("Load Error: Quorl.UserSaveData: ", 0), 0u) << errors[0];
}

TEST_F(BootTest, ADamagedStoreSetAsideIsToldOnceInAPopupAndTheGameGoesOn)
{
    // Reported before the boot, when no popup can be shown yet; the notice is held until the game
    // can display it.
    Quorl::StoreNotice::KeptAside("/data/prefs.sqlite.damaged");
    StartApplication();
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == "MainGame"; }));
    Quorl::PopupManager* popups = Quorl::PopupManager::Instance();
    ASSERT_NE(popups, nullptr);
    ASSERT_EQ(popups->popupHolderTr->ChildCount(), 1u);
    auto* popup = popups->popupHolderTr->GetChild(0)->GetGameObject()->GetComponent<Quorl::OkPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->messageText->GetText(),
              "Saved progress could not be read; it was kept as /data/prefs.sqlite.damaged. The game starts "
              "again from stage 1.");
    // With nothing left to show the call still returns true, and the log count below stays at 1.
    EXPECT_TRUE(Quorl::StoreNotice::ShowPending()); // told once only
    EXPECT_EQ(log.Count("Notice: Saved progress could not be read"), 1);
}

TEST_F(BootTest, WithoutAStoreTheBootStopsOnAScreenThatSaysWhy)
{
    Quorl::StoreNotice::Unavailable("/data/prefs.sqlite: cannot create the folder: Not a directory");
    StartApplication();
    // Nothing is expected to happen, so there is no condition to wait for; a fixed number of
    // frames gives the boot the chance to go on wrongly.
    Step(30);
    EXPECT_EQ(ActiveScene(), "Boot");
    ASSERT_TRUE(StartupProblem::Current());
    EXPECT_EQ(*StartupProblem::Current(),
              "Saved progress cannot be kept: /data/prefs.sqlite: cannot create the folder: Not a directory");
    EXPECT_FALSE(UserSaveData::IsExist());          // the boot went no further
    EXPECT_TRUE(Quorl::StoreNotice::ShowPending()); // and only once
}

// A disk that fills during play: the player sees that progress could not be
// saved, the save is retried, and once there is room again it lands and the
// player is told so.
TEST_F(BootTest, AFullDiskIsShownAndTheSaveRetriedUntilItLands)
{
    // The small file system has to be mounted, which not every machine permits; the test is then
    // skipped with the reason and not failed.
    StorageTest::TempFolder temp;
    StorageTest::SmallFilesystem disk(temp.Path() / "disk", 256 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    // The fixture's store is reopened inside the small disk, so later saves meet its limit. The
    // folder must be set before OpenStore.
    folder = disk.Path();
    OpenStore();
    Quorl::StoreNotice::WatchSaves(0.05f);
    StartApplication();
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == "MainGame"; }));
    Quorl::PopupManager* popups = Quorl::PopupManager::Instance();
    ASSERT_NE(popups, nullptr);
    // Reads the last child of the holder, the popup added latest. It gives an empty text when
    // there is no popup or the last one is not an OkPopup, so the checks below fail with a message
    // instead of crashing.
    auto shownText = [&]() -> std::string
    {
        const std::size_t count = popups->popupHolderTr->ChildCount();
        if (count == 0)
            return {};
        auto* popup =
            popups->popupHolderTr->GetChild(count - 1)->GetGameObject()->GetComponent<Quorl::OkPopup>();
        return popup ? popup->messageText->GetText() : std::string();
    };

    // Takes up the remaining room and gives back the path of the filler, which is removed later to
    // let the retry succeed.
    const auto filler = disk.Fill();
    Quorl::Common::Save::SaveDataManager::Load();
    Quorl::Common::Save::SaveDataManager::SaveData().CurrentStageID = 12;
    Quorl::Common::Save::SaveDataManager::Save();
    EXPECT_EQ(shownText().rfind("Progress could not be saved: ", 0), 0u) << shownText();
    EXPECT_NE(shownText().find("the game keeps trying"), std::string::npos) << shownText();
    // The disk is still full, so retries during these frames must leave the failure standing.
    Step(5);
    EXPECT_TRUE(QN::SaveDataContext::HasFailedSave());

    std::filesystem::remove(filler);
    // The large limit is only a ceiling: stepping ends at the first frame with no failed save.
    ASSERT_TRUE(StepUntil([&] { return !QN::SaveDataContext::HasFailedSave(); }, 100000));
    EXPECT_EQ(shownText(), Quorl::StoreNotice::SaveRecoveredMessage);
    // A second, read-only store reads the file again, so the comparison shows that the record
    // reached the disk and not just the open store's memory.
    Engine::PreferenceStore reopened(Engine::PreferenceStore::FileInFolder(disk.Path()),
                                     Engine::PreferenceStore::Access::ReadOnly);
    EXPECT_EQ(reopened.GetString(QN::SaveRecordStore::StoreKey("Quorl.Common.Save.OmbrelJsonSaveData")),
              store->GetString(QN::SaveRecordStore::StoreKey("Quorl.Common.Save.OmbrelJsonSaveData")));
    // The save context lets go of the store before it is closed, and both happen before `disk`, a
    // local, is destroyed at the end of the test.
    QN::SaveDataContext::SetStore(nullptr);
    store.reset();
}

TEST(GameConfigTest, LoadsFromTheBuiltInResources)
{
    Engine::Resources::SetContentDirectory(Quorl::Testing::ContentDir);
    EXPECT_NE(Quorl::Merrow::GameConfig::Instance(), nullptr);
}

// One faulty start: a catalogue folder under the test data and the piece of text its problem
// screen must contain.
struct BadStart
{
    const char* catalog;
    const char* problem; // nullptr: no problem screen
};

class BadStartTest : public Quorl::Testing::AppFixture, public ::testing::WithParamInterface<BadStart>
{
protected:
    // Lets the fixture take its catalogue from the test parameter, so each case boots against its
    // own broken data.
    std::filesystem::path CatalogFolder() const override
    {
        return Quorl::Testing::TestData / GetParam().catalog;
    }
};

TEST_P(BadStartTest, StaysOnAScreenThatSaysWhatIsWrong)
{
    RuntimeInitializer::InitializeBeforeSceneLoad();
    Engine::SceneManager::LoadScene("Boot");
    Step(60);
    // Allows up to 100 rounds of 10 frames, 1000 in all, for a slow load. The result of StepUntil
    // is dropped because the check after the loop judges the outcome.
    for (int i = 0; i < 100 && RuntimeInitializer::IsLoading(); ++i)
        StepUntil([] { return !RuntimeInitializer::IsLoading(); }, 10);
    EXPECT_FALSE(RuntimeInitializer::IsLoading());
    EXPECT_EQ(ActiveScene(), "Boot");
    // The scene loader is one of the objects a good start creates, so its absence shows that the
    // boot stopped before making services.
    EXPECT_EQ(SceneLoader::Instance(), nullptr);
    if (GetParam().problem)
    {
        ASSERT_TRUE(StartupProblem::Current());
        EXPECT_NE(StartupProblem::Current()->find(GetParam().problem), std::string::npos)
            << *StartupProblem::Current();
        EXPECT_EQ(log.Count(GetParam().problem), 1);
        EXPECT_NE(Engine::GameObject::Find("StartupProblem"), nullptr);
    }
    else
    {
        EXPECT_FALSE(StartupProblem::Current());
        EXPECT_EQ(Engine::FindObjectsOfType<SoundManager>().size(), 0u);
    }
}

// Each problem text is a fragment looked up inside the full message, so wording around it may
// change without touching the cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadStartTest,
    ::testing::Values(
        BadStart{"missing-data",
                 "The start-up data 'ScriptableObject/Common/Initialize Object Data' could not be loaded"},
        BadStart{"no-loader", "lists no scene loader"}, BadStart{"is-load-off", "has IsLoad off"}));

} // namespace
