#pragma once
// Texts of the upper base and the lower-jaw retention dialogs.

namespace CastAreaTexts {
inline constexpr const char* kPositiveValue = "Please enter a value greater than 0.000";
inline constexpr const char* kEditingNotPossible =
    "Editing not possible!\nPlease delete and create the element once again.";
inline constexpr const char* kRetentionArea = "Retention Area";
inline constexpr const char* kStopsFailed = "Unable to add stops to construction!";
} // namespace CastAreaTexts
