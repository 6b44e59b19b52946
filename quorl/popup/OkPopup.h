#pragma once
// A message with a close button.
#include <string>

#include "quorl/popup/BasePopup.h"

namespace Engine::UI
{
class Text;
}

namespace Quorl
{

class OkPopup : public Common::BasePopup
{
public:
    Engine::UI::Text* messageText = nullptr;

    void Init(const std::string& message);

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "OkPopup"; }
};

} // namespace Quorl
