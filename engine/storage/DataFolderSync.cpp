/*
 * In the browser, queues a zero-delay timer that calls the page's sync hook if one is defined.
 */
#include "engine/storage/DataFolderSync.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Engine::Storage
{

void DataFolderChanged()
{
#ifdef __EMSCRIPTEN__
    // clang-format off
    EM_ASM({ setTimeout(function() { if (Module.quorlSyncData) Module.quorlSyncData(); }, 0); });
    // clang-format on
#endif
}

} // namespace Engine::Storage
