#pragma once
// The user's data folder ($XDG_DATA_HOME) moved into a test's own folder while the object
// lives, so that work folders made below it stay inside the test; the old value comes back.
#include <cstdlib>
#include <filesystem>
#include <string>

class CScopedDataFolder {
public:
    explicit CScopedDataFolder(const std::filesystem::path& folder)
    {
        const char* previous = std::getenv("XDG_DATA_HOME");
        m_bHad = previous != nullptr;
        m_Previous = previous ? previous : "";
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~CScopedDataFolder()
    {
        if (m_bHad)
            setenv("XDG_DATA_HOME", m_Previous.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    CScopedDataFolder(const CScopedDataFolder&) = delete;
    CScopedDataFolder& operator=(const CScopedDataFolder&) = delete;

private:
    bool m_bHad = false;
    std::string m_Previous;
};
