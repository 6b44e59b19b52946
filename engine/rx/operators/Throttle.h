/*
 * Lets a value through, then drops those that follow until enough time or enough frames have
 * passed. The clock is read only when a value arrives, so no timer runs and dropped values are not
 * delivered later. Each subscription has its own window, and the empty optional lets its first
 * value pass.
 */
#pragma once
// Rate-limiting operators driven by engine time.
#include "engine/core/Time.h"
#include "engine/rx/Observable.h"

namespace Engine::Rx
{

template <class T> Observable<T> Observable<T>::ThrottleFirst(float seconds, bool ignoreTimeScale) const
{
    return Detail::Lift<T>(*this,
                           Detail::NextHandler{[seconds, ignoreTimeScale,
                                                openAt = std::optional<float>{}](const T& v, auto& s) mutable
                                               {
                                                   const float now = ignoreTimeScale ? Time::UnscaledTime()
                                                                                     : Time::TimeSinceStart();
                                                   // Dropped values leave openAt alone, so a steady
                                                   // flow cannot keep the window shut. With 0.5
                                                   // seconds, a value at 1.0 passes and sets 1.5; one
                                                   // at 1.2 is dropped and one at 1.5 passes.
                                                   if (openAt && now < *openAt)
                                                   {
                                                       return;
                                                   }
                                                   openAt = now + seconds;
                                                   s.Emit(v);
                                               }});
}

template <class T> Observable<T> Observable<T>::ThrottleFirstFrame(int frameCount) const
{
    return Detail::Lift<T>(*this, Detail::NextHandler{[frameCount, passedAt = std::optional<std::int64_t>{}](
                                                          const T& v, auto& s) mutable
                                                      {
                                                          const std::int64_t frame = Time::FrameCount();
                                                          // With frameCount 2 and a value passed in frame 10,
                                                          // frames 11 and 12 are dropped and 13 passes. A
                                                          // count of 0 still limits the stream to one value
                                                          // per frame.
                                                          if (passedAt && frame - *passedAt <= frameCount)
                                                          {
                                                              return;
                                                          }
                                                          passedAt = frame;
                                                          s.Emit(v);
                                                      }});
}

} // namespace Engine::Rx
