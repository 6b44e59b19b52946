// The game executable.
#include "app/main/SampleScene.h"
#include "engine/app/App.h"

int main(int argc, char** argv)
{
    Quorl::RegisterSampleScene();
    Engine::App::Options options;
    options.ProductName = "quorl";
    options.FirstScene = Quorl::SampleSceneName;
    return Engine::App::Run(argc, argv, options);
}
