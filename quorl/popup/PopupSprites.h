#pragma once
// The rounded shapes popup templates are drawn with, made once in code and
// added to the texture library by name:
//   "UI/RoundedPanel"  (31:21, the popup panel)
//   "UI/RoundedButton" (12:5, the big buttons)
// White with soft edges, so an Image's colour tints them.
namespace Quorl::Common
{

inline constexpr const char* RoundedPanelSprite = "UI/RoundedPanel";
inline constexpr const char* RoundedButtonSprite = "UI/RoundedButton";

// Idempotent.
void RegisterPopupSprites();

} // namespace Quorl::Common
