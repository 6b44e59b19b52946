#pragma once
// Everything of the stream library in one include: streams and operators,
// subjects, disposables and the frame-loop sources.
#include "engine/rx/CompositeDisposable.h"
#include "engine/rx/Disposable.h"
#include "engine/rx/Errors.h"
#include "engine/rx/FrameSources.h"
#include "engine/rx/Observable.h"
#include "engine/rx/RefCountDisposable.h"
#include "engine/rx/SerialDisposable.h"
#include "engine/rx/Subject.h"
