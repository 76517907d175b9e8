#pragma once
// The user's data folder ($XDG_DATA_HOME) moved into a test's own folder while the object
// lives, so that work folders made below it stay inside the test; the old value comes back.
#include <cstdlib>
#include <filesystem>
#include <string>

// An environment variable set to a value while the object lives; the old value (or its
// absence) comes back.
class CScopedEnvironment {
public:
    CScopedEnvironment(const char* name, const std::string& value) : m_Name(name)
    {
        const char* previous = std::getenv(name);
        m_bHad = previous != nullptr;
        m_Previous = previous ? previous : "";
        setenv(name, value.c_str(), 1);
    }
    ~CScopedEnvironment()
    {
        if (m_bHad)
            setenv(m_Name.c_str(), m_Previous.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    std::string m_Name;
    bool m_bHad = false;
    std::string m_Previous;
};

class CScopedDataFolder : public CScopedEnvironment {
public:
    explicit CScopedDataFolder(const std::filesystem::path& folder) : CScopedEnvironment("XDG_DATA_HOME", folder.string()) {}
};
