#pragma once
// A failure told with its cause: the program's text first (its string-table text where it has
// one), then the cause on a line of its own, as a refused save adds its refusal. The whole
// text is written to the log and shown in a message box with an OK button.

#include <string>

// The text, and the cause on the next line when there is one.
std::string CastTextWithCause(const std::string& text, const std::string& cause);
// Logs CastTextWithCause(text, cause) and shows it (OK button).
void CastShowFailure(const std::string& text, const std::string& cause);
