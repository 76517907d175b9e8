/*
 * Keeps named sections of key and value texts in memory and mirrors them to an INI file.
 * Construction loads the file once; after that reads are answered from m_Sections alone, while
 * each write, and each delete that finds its target, rewrites the whole file through Save. Numbers
 * are stored as text, so the integer reads parse the entry on every call and report a rejected one
 * through the installed log. One shared instance is created on first use or when a path is set.
 */
#include "platform/CQNLProfile.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <strings.h>
#include <system_error>
#include <unordered_map>

#include "platform/QnlPaths.h"
#include "platform/QnlStoredText.h"

namespace {

bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The text with A-Z in lower case, as SameText compares.
std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Values are stored on one line: backslash, newline and carriage return are escaped.
std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Undoes Escape in one pass from left to right. The character after a backslash is consumed with
// it, so two stored backslashes and an n give one backslash and the letter n, not a line break. A
// lone backslash at the end stays.
std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::unique_ptr<CQNLProfile> g_profile;

// A function-local static, so the log exists from the first call on, whichever code makes it.
CQNLProfileLog& ProfileLog()
{
    static CQNLProfileLog log;
    return log;
}

} // namespace

CQNLProfile::CQNLProfile(std::filesystem::path path) : m_Path(std::move(path))
{
    Load();
}

void CQNLProfile::Load()
{
    std::ifstream in(m_Path);
    std::string line;
    // Sections by their name in lower case, so that a file of many sections loads in linear
    // time (a repeated section header goes on with the section it names).
    std::unordered_map<std::string, size_t> sections;
    Section* current = nullptr;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        // Blank and comment lines are not stored, so the next Save writes the file without them.
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t.front() == '[' && t.back() == ']') {
            std::string name = t.substr(1, t.size() - 2);
            // Maps to indexes rather than pointers, because push_back may move the sections. The
            // size passed here is the index the new section gets if it is added below.
            const auto [it, added] = sections.try_emplace(LowerAscii(name), m_Sections.size());
            if (added)
                m_Sections.push_back({std::move(name), {}});
            current = &m_Sections[it->second];
            continue;
        }
        size_t eq = t.find('=');
        if (!current || eq == std::string::npos)
            continue;
        // The line "A = 5" gives the key "A" and the value " 5".
        std::string key = Trim(t.substr(0, eq));
        // The value keeps its blanks up to the line end (without the trailing CR).
        std::string value = line.substr(line.find('=') + 1);
        if (!value.empty() && value.back() == '\r')
            value.pop_back();
        current->entries.push_back({key, Unescape(value)});
    }
}

bool CQNLProfile::Save() const
{
    std::error_code ec;
    // The error code is not tested here: without the folder the open below fails and Save returns
    // false.
    std::filesystem::create_directories(m_Path.parent_path(), ec);
    std::filesystem::path tmp = m_Path;
    // The temporary file lies beside the target, so that the rename stays in one folder and the
    // old file remains whole until then.
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out)
            return false;
        for (const Section& s : m_Sections) {
            out << '[' << s.name << "]\n";
            for (const Entry& e : s.entries)
                out << e.key << '=' << Escape(e.value) << '\n';
            out << '\n';
        }
        // Flushing brings a failed write into the stream state before the old file is replaced;
        // the end of the block closes the stream ahead of the rename.
        out.flush();
        if (!out)
            return false;
    }
    std::filesystem::rename(tmp, m_Path, ec);
    return !ec;
}

const CQNLProfile::Section* CQNLProfile::FindSection(const std::string& name) const
{
    for (const Section& s : m_Sections)
        if (SameText(s.name, name))
            return &s;
    return nullptr;
}

const CQNLProfile::Entry* CQNLProfile::FindEntry(const std::string& section, const std::string& key) const
{
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            if (SameText(e.key, key))
                return &e;
    return nullptr;
}

// The reference holds only until m_Sections next grows or shrinks.
CQNLProfile::Section& CQNLProfile::GetOrAddSection(const std::string& name)
{
    for (Section& s : m_Sections)
        if (SameText(s.name, name))
            return s;
    m_Sections.push_back({name, {}});
    return m_Sections.back();
}

int CQNLProfile::GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const
{
    return ReadInt(section, key, defaultValue, false);
}

int CQNLProfile::GetProfileColor(const std::string& section, const std::string& key, int defaultValue) const
{
    return ReadInt(section, key, defaultValue, true);
}

// Stays silent for a missing key; for a rejected text, why holds the reason to log. As a colour,
// "16777216" parses but is one above 0xFFFFFF, so the default is returned.
int CQNLProfile::ReadInt(const std::string& section, const std::string& key, int defaultValue, bool colour) const
{
    const Entry* entry = FindEntry(section, key);
    if (!entry)
        return defaultValue;
    int value = 0;
    const char* why = nullptr;
    if (!QnlParseStoredInt(entry->value, value, colour))
        why = colour ? "is no whole number in decimal or \"0x\" hexadecimal" : "is no whole number";
    else if (colour && (value < 0 || value > 0xFFFFFF))
        why = "is no colour (0 to 0xFFFFFF)";
    if (!why)
        return value;
    // An empty std::function tests as false, so nothing is composed without a log.
    if (const CQNLProfileLog& log = ProfileLog())
        log(QnlSettingSetAsideText(section, key, entry->value, why, std::to_string(defaultValue)));
    return defaultValue;
}

std::string CQNLProfile::GetProfileString(const std::string& section, const std::string& key,
                                          const std::string& defaultValue) const
{
    const Entry* entry = FindEntry(section, key);
    return entry ? entry->value : defaultValue;
}

bool CQNLProfile::WriteProfileInt(const std::string& section, const std::string& key, int value)
{
    return WriteProfileString(section, key, std::to_string(value));
}

// The value changes in memory before the save, so later reads see it even when this returns false.
bool CQNLProfile::WriteProfileString(const std::string& section, const std::string& key, const std::string& value)
{
    Section& s = GetOrAddSection(section);
    for (Entry& e : s.entries)
        if (SameText(e.key, key)) {
            e.value = value;
            return Save();
        }
    s.entries.push_back({key, value});
    return Save();
}

// Returns true without saving when nothing matches, so false means a failed save.
bool CQNLProfile::DeleteProfileEntry(const std::string& section, const std::string& key)
{
    for (size_t i = 0; i < m_Sections.size(); ++i) {
        Section& s = m_Sections[i];
        if (!SameText(s.name, section))
            continue;
        if (key.empty()) {
            m_Sections.erase(m_Sections.begin() + static_cast<long>(i));
            return Save();
        }
        for (size_t k = 0; k < s.entries.size(); ++k)
            if (SameText(s.entries[k].key, key)) {
                s.entries.erase(s.entries.begin() + static_cast<long>(k));
                return Save();
            }
    }
    return true;
}

void SetQnlProfileLog(CQNLProfileLog log)
{
    ProfileLog() = std::move(log);
}

CQNLProfile& QnlProfile()
{
    if (!g_profile)
        g_profile = std::make_unique<CQNLProfile>(QnlConfigFolder() / "Casting.ini");
    return *g_profile;
}

// Destroys the former profile: references obtained from QnlProfile before this call must not be
// used afterwards.
void SetQnlProfilePath(const std::filesystem::path& path)
{
    g_profile = std::make_unique<CQNLProfile>(path);
}
