#pragma once
// Connects the framework's lower modules to its configuration record
// "QN.Basic.Config": the debug log reads its flag (isDebugMode) and the
// save-record store its key (EncryptHashKey) through hooks installed here, so
// neither needs the configuration. Every program that uses them calls this
// once at start-up (the game's main, the tools, the tests' set-up); calling
// it again changes nothing.
namespace QN::Startup
{

void InstallConfigHooks();

} // namespace QN::Startup
