#pragma once
// Coroutine tasks on the frame loop in one include.
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/async/UnobservedException.h"
#include "engine/async/Waits.h"
