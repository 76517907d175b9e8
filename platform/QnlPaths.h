#pragma once
// The folders the program works with: its own folder (where the executable lies), the user's
// configuration folder (settings profile) and the user's data folder (in place of the common
// documents folder: update downloads, the log when the program folder is read-only).

#include <filesystem>
#include <string>

// The folder of the running executable; can be overridden (tests, start-up from a path).
std::filesystem::path QnlProgramFolder();
void SetQnlProgramFolder(const std::filesystem::path& folder);

// $XDG_CONFIG_HOME/Tarvok Systems (default ~/.config/Tarvok Systems); not created here.
std::filesystem::path QnlConfigFolder();
// $XDG_DATA_HOME/Tarvok Systems (default ~/.local/share/Tarvok Systems); not created here.
std::filesystem::path QnlDataFolder();

// "<folder>/<baseName><extension>", or "" when the folder is empty or the base name is not a
// plain file name (empty, ".", a path separator or ".." in it): a name taken from an object
// never leads a read or write out of the folder.
std::string QnlFileInFolder(const std::string& folder, const std::string& baseName, const std::string& extension);

// A new, empty folder of this user only (mode 0700) whose name starts with the prefix, inside
// parent (created when missing); "" when it cannot be made. Two calls never share a folder.
std::filesystem::path QnlMakeWorkFolder(const std::filesystem::path& parent, const std::string& prefix);
