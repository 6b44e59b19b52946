// Linked into test programs that use the framework's configuration through
// the log or the save-record store: installs the start-up hooks before any
// test runs, as a program's main does.
#include "qn/startup/ConfigHooks.h"

namespace
{

const bool installed = (QN::Startup::InstallConfigHooks(), true);

} // namespace
