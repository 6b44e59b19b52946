#include "qn/log/LogViewer.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "qn/log/QNDebug.h"

namespace QN
{

void LogViewer::Add(QNDebug* debug)
{
    if (debug == nullptr)
        return;
    debugList.push_back(debug);
    if (debug->LogName() == QNDebug::BasicLogName)
        showLog = debug;
}

void LogViewer::Remove(const QNDebug* debug)
{
    std::erase(debugList, debug);
    if (showLog == debug)
        showLog = nullptr;
}

void LogViewer::ResetState()
{
    isLeftOver = false;
    isShowLog = false;
}

void LogViewer::StepSwipe(bool releasedThisFrame, bool held, float pointerX, float screenWidth)
{
    if (isShowLog)
        return;
    if (releasedThisFrame)
    {
        ResetState();
        return;
    }
    if (isLeftOver && held && pointerX > screenWidth - EdgeWidth)
        isShowLog = true;
    if (!isLeftOver && held && pointerX < EdgeWidth)
        isLeftOver = true;
}

void LogViewer::SelectLog(QNDebug* debug)
{
    if (std::find(debugList.begin(), debugList.end(), debug) != debugList.end())
        showLog = debug;
}

void LogViewer::ResetLogs()
{
    for (QNDebug* debug : debugList)
        debug->Clear();
}

void LogViewer::CloseLog()
{
    ResetState();
}

void LogViewer::Update()
{
    const float width = static_cast<float>(Engine::Input::ScreenSize().x);
    if (width <= 0.f)
        return; // no screen (headless): no swipe to follow
    const bool wasShown = isShowLog;
    // A finger (also a scripted --input one, and the mouse acting as one)
    // when there is one; else the mouse itself.
    const auto& touches = Engine::Input::AllTouches();
    if (!touches.empty())
    {
        const Engine::Touch& touch = touches.front();
        const bool lifted =
            touch.Phase == Engine::TouchPhase::Ended || touch.Phase == Engine::TouchPhase::Canceled;
        StepSwipe(lifted, !lifted, touch.Position.x, width);
    }
    else
        StepSwipe(Engine::Input::GetMouseButtonUp(0), Engine::Input::GetMouseButton(0),
                  Engine::Input::MousePosition().x, width);
    // The swipe that opened the viewer is its own: the game does not get it
    // as a pull.
    if (isShowLog && !wasShown)
        for (const Engine::Touch& touch : Engine::Input::AllTouches())
            Engine::Input::ClaimTouch(touch.FingerId);
}

void LogViewer::OnDestroy()
{
    SingletonComponent::OnDestroy();
}

} // namespace QN
