#pragma once
// The overlay that covers a scene change, with a "." / ".." / "..." label.
#include <string>

#include "engine/core/Component.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Unit.h"

namespace Engine::UI
{
class Text;
}

namespace Quorl::Common::SceneManage
{

class LoadingView : public Engine::Component
{
public:
    // Editor value: the label the dots are written to.
    Engine::UI::Text* loadingAnimationText = nullptr;

    void ShowLoading();
    void HideLoading();
    // Shows the overlay and animates the dots every 0.5 s, the first tick at
    // once; after `loadingTime` the returned stream emits one value and
    // completes, and the overlay is hidden. The animation ends with the view.
    Engine::Rx::Observable<Engine::Rx::Unit> ShowLoading(float loadingTime);

    // `count` "." characters; empty for 0 or less.
    static std::string GetPointCountToString(int count);

    bool IsShown() const;
    int PointCount() const { return pointCount; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "LoadingView"; }

private:
    int pointCount = 1;
};

} // namespace Quorl::Common::SceneManage
