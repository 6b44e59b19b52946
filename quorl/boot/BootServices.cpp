/*
 * Keeps one process-wide set of boot hooks, which Install replaces as a whole.
 */
#include "quorl/boot/BootServices.h"

namespace Quorl
{

BootServices& BootServices::Current()
{
    static BootServices services;
    return services;
}

void BootServices::Install(BootServices services)
{
    Current() = std::move(services);
}

} // namespace Quorl
