// Writes the progress record of a data folder so the game starts on a given
// stage with the tutorial done (measured runs, screenshots of later stages):
//
//     quorl_stage_save --data-dir DIR --stage 29
//     quorl --data-dir DIR ...
#include <filesystem>
#include <iostream>
#include <optional>

#include <CLI/CLI.hpp>

#include "engine/app/CommandLine.h"
#include "engine/storage/PreferenceStore.h"
#include "qn/persistence/SaveDataContext.h"
#include "qn/startup/ConfigHooks.h"
#include "quorl/save/SaveDataManager.h"

int main(int argc, char** argv)
{
    QN::Startup::InstallConfigHooks();
    CLI::App cli{"Sets the stage a game data folder starts on"};
    std::string dataDir;
    int stage = 1;
    cli.add_option("--data-dir", dataDir, "The game's data folder (as quorl --data-dir)")->required();
    cli.add_option("--stage", stage, "Stage number, 1 to 999")->check(CLI::Range(1, 999));
    Engine::App::AddVersionFlag(cli, "quorl_stage_save", QUORL_VERSION);
    // A value here means the run ends now with that exit code; an empty optional means the options
    // parsed and work goes on. The range check runs during parsing, so --stage 0 or 1000 never
    // reaches the record.
    if (const std::optional<int> done = Engine::App::ParseCommandLine(cli, argc, argv, "quorl_stage_save"))
        return *done;
    std::error_code ec;
    // A folder that already exists leaves ec clear, so repeated runs on one folder pass.
    std::filesystem::create_directories(dataDir, ec);
    if (ec)
    {
        std::cerr << "cannot create the data folder '" << dataDir << "': " << ec.message() << "\n";
        return 1;
    }
    Engine::PreferenceStore store(
        Engine::PreferenceStore::FileInFolder(std::filesystem::absolute(dataDir).string()));
    QN::SaveDataContext::SetStore(&store);
    using Quorl::Common::Save::SaveDataManager;
    // Starts from the defaults, not from a record already in the folder, so only the stage and the
    // first-run flag differ from a fresh record.
    auto record = Quorl::Common::Save::OmbrelJsonSaveData::Default();
    record.CurrentStageID = stage;
    record.IsFirst = false;
    SaveDataManager::SetSaveData(record);
    SaveDataManager::Save();
    // The context was given the address of a local, so it is detached before either return below
    // can destroy the store.
    QN::SaveDataContext::SetStore(nullptr);
    try
    {
        // Failures arrive as exceptions and become exit code 1, so a calling script can detect
        // them.
        store.Save();
    }
    catch (const std::exception& e)
    {
        std::cerr << "cannot write the progress record in '" << dataDir << "': " << e.what() << "\n";
        return 1;
    }
    std::cout << "stage " << stage << " stored in " << dataDir << "\n";
    return 0;
}
