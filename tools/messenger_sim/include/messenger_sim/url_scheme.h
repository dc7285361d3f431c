#pragma once

// The "kelvo" URL scheme as the messenger's installer registers it (Windows):
// HKCR\kelvo with an empty "URL Protocol" value, and the command that a
// "kelvo:" URL runs in HKCR\kelvo\shell\open\command. Registration under
// HKCU\Software\Classes alone is not enough for Wine's ShellExecute.

#include <string>

namespace messenger_sim {

// Writes the scheme with `command` (which carries "%1" where the URL goes).
bool RegisterUrlScheme(const std::wstring& command);
// Removes HKCR\kelvo; true when it is gone afterwards.
bool UnregisterUrlScheme();
// The registered command, empty when the scheme is not registered.
std::wstring RegisteredUrlSchemeCommand();

}  // namespace messenger_sim
