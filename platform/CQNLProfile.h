#pragma once
// The settings profile: sections of keys with int and string values in an INI file under the
// user's configuration folder ("Casting.ini" in $XDG_CONFIG_HOME/Tarvok Systems). Section and
// key look-ups ignore case, as the registry did; keys keep the case they were first written
// with. Every write is saved at once (atomically, through a temporary file).

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CQNLProfile {
public:
    // Opens the profile stored at path (missing file: empty profile).
    explicit CQNLProfile(std::filesystem::path path);

    // A whole number stored as "%d" writes it (QnlParseStoredInt); a missing key gives the
    // default silently, any other text the default and a line in the settings log.
    int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const;
    // A colour reference 0x00BBGGRR, stored as a whole number in decimal or in hexadecimal
    // ("0xDFCDD6"); as GetProfileInt, and a number outside 0 to 0xFFFFFF is no colour either.
    int GetProfileColor(const std::string& section, const std::string& key, int defaultValue) const;
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue = std::string()) const;
    // Write a value; false when the profile file could not be saved.
    bool WriteProfileInt(const std::string& section, const std::string& key, int value);
    bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);
    // Removes a key, or a whole section when key is empty.
    bool DeleteProfileEntry(const std::string& section, const std::string& key);

    const std::filesystem::path& GetPath() const { return m_Path; }

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    void Load();
    int ReadInt(const std::string& section, const std::string& key, int defaultValue, bool colour) const;
    bool Save() const;
    const Section* FindSection(const std::string& name) const;
    const Entry* FindEntry(const std::string& section, const std::string& key) const;
    Section& GetOrAddSection(const std::string& name);

    std::filesystem::path m_Path;
    std::vector<Section> m_Sections;
};

// Where the profile reports a stored number it sets aside (one line each, ending in a line end):
// the program installs its log; without one nothing is reported.
using CQNLProfileLog = std::function<void(const std::string& line)>;
void SetQnlProfileLog(CQNLProfileLog log);

// The program's profile ($XDG_CONFIG_HOME/Tarvok Systems/Casting.ini); tests may replace it.
CQNLProfile& QnlProfile();
void SetQnlProfilePath(const std::filesystem::path& path);
