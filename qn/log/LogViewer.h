#pragma once
// LogViewer: the on-screen reader of the QNDebug logs. A swipe from the left
// edge (within 100 px) to the right edge (within 100 px) without lifting opens
// a full-screen overlay listing the registered logs; the selected log's
// report is shown beside the list, with "Reset" (clear every log) and "Close".
//
// Created on demand (SingletonComponent::CreateInstance) by the first log
// built with isShowGUI while debug mode is on; lives for the rest of the run.
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "qn/core/SingletonComponent.h"

namespace QN
{

class QNDebug;

class LogViewer : public SingletonComponent<LogViewer>
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::LogViewer";
    // Distance from a screen edge, in pixels, that arms and completes the swipe.
    static constexpr float EdgeWidth = 100.f;

    // Appends the log; the basic log becomes the shown log.
    void Add(QNDebug* debug);
    // Forgets a log that is going away (a destroyed QNDebug calls this).
    void Remove(const QNDebug* debug);
    // Clears the swipe and hides the overlay.
    void ResetState();
    // Shows the overlay at once (scripted runs and tools, which have no finger).
    void Open() { isShowLog = true; }

    // One frame of the opening swipe: the primary button's state this frame,
    // the pointer's x in pixels and the screen width in pixels.
    void StepSwipe(bool releasedThisFrame, bool held, float pointerX, float screenWidth);

    // The overlay's buttons.
    void SelectLog(QNDebug* debug);
    void ResetLogs(); // "Reset": clears every registered log
    void CloseLog();  // "Close"

    bool IsLeftOver() const { return isLeftOver; }
    bool IsShowLog() const { return isShowLog; }
    const std::vector<QNDebug*>& DebugList() const { return debugList; }
    QNDebug* ShowLog() const { return showLog; }

    glm::vec2 scrollPosA{0.f, 0.f};
    glm::vec2 scrollPosB{0.f, 0.f};

protected:
    void Update() override;
    void OnDestroy() override;

private:
    bool isLeftOver = false;
    bool isShowLog = false;
    std::vector<QNDebug*> debugList;
    QNDebug* showLog = nullptr;
};

} // namespace QN
