#pragma once

// Corner radii; all four corners round alike.
namespace AppSpacing {
inline constexpr int borderRadiusS = 8;
inline constexpr int borderRadiusM = 12;
inline constexpr int borderRadiusL = 16;
} // namespace AppSpacing
