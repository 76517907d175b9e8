#pragma once
// The folders the program works with: its own folder (where the executable lies), the user's
// configuration folder (settings profile) and the user's data folder (in place of the common
// documents folder: update downloads, the log when the program folder is read-only).

#include <filesystem>

// The folder of the running executable; can be overridden (tests, start-up from a path).
std::filesystem::path QnlProgramFolder();
void SetQnlProgramFolder(const std::filesystem::path& folder);

// $XDG_CONFIG_HOME/Tarvok Systems (default ~/.config/Tarvok Systems); not created here.
std::filesystem::path QnlConfigFolder();
// $XDG_DATA_HOME/Tarvok Systems (default ~/.local/share/Tarvok Systems); not created here.
std::filesystem::path QnlDataFolder();
