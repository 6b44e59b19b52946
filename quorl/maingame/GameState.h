#pragma once
// The phases of one stage: Start (the main game scene is loading), Main (the
// shot has been fired), GameOver (never entered), GameClear (the ball is in
// the hole), EndInterstitial (the advertisement after the clear is over or
// skipped). One enumeration serves the app shell and the gameplay, which
// declares it beside its calls into the shell.
#include "quorl/play/shell/GameShell.h"
