/*
 * Shows and hides the loading object, and can run a timed display with animated dots. The timed
 * form returns an observable that fires when the time is up.
 */
#include "quorl/scene/LoadingView.h"

#include <memory>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/rx/FrameSources.h"
#include "engine/rx/Subject.h"
#include "engine/ui/Text.h"

namespace Quorl::Common::SceneManage
{

void LoadingView::Visit(Engine::FieldVisitor& v)
{
    v.Field("loadingAnimationText", loadingAnimationText);
}

void LoadingView::ShowLoading()
{
    GetGameObject()->SetActive(true);
}

void LoadingView::HideLoading()
{
    GetGameObject()->SetActive(false);
}

bool LoadingView::IsShown() const
{
    return GetGameObject()->ActiveInHierarchy();
}

Engine::Rx::Observable<Engine::Rx::Unit> LoadingView::ShowLoading(float loadingTime)
{
    ShowLoading();
    pointCount = 1;
    // An AsyncSubject hands its last value out on completion, also to those who subscribe
    // afterwards.
    auto finished = std::make_shared<Engine::Rx::AsyncSubject<Engine::Rx::Unit>>();
    // Ticks come every half second, hence the doubling: a loadingTime of 1.5 lets ticks 0, 1 and 2
    // through, and tick 3 ends the display at 1.5 s.
    Engine::Rx::Timer(0.f, 0.5f)
        .TakeWhile([loadingTime](std::int64_t tick) { return loadingTime * 2.f > static_cast<float>(tick); })
        .Subscribe(
            [this](std::int64_t)
            {
                // Counts 1 to 3 in a circle; starting from 1, the first tick shows two dots, then
                // three, then one.
                pointCount = pointCount + 1 >= 4 ? 1 : pointCount + 1;
                if (loadingAnimationText)
                    loadingAnimationText->SetText(GetPointCountToString(pointCount));
            },
            [this, finished]
            {
                // Subscribers are told before the view is hidden, so it is still showing while
                // they react.
                finished->OnNext(Engine::Rx::Unit{});
                finished->OnCompleted();
                HideLoading();
            })
        .AddTo(this);
    return finished->AsObservable();
}

std::string LoadingView::GetPointCountToString(int count)
{
    // The check keeps a negative count from becoming a huge length in the cast.
    return count > 0 ? std::string(static_cast<std::size_t>(count), '.') : std::string();
}

} // namespace Quorl::Common::SceneManage
