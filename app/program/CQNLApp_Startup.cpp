// Start-up helpers of the application object: the program path from the command line, the
// language of the user interface and its help file.
#include <filesystem>

#include "app/program/CQNLApp.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"

namespace {
// Language files (string tables) and help files by "Language" 0 to 4.
const char* const kLanguageFiles[] = {"", "ResDeu.lng", "ResFra.lng", "ResEsp.lng", "ResIta.lng"};
const char* const kHelpFiles[] = {"Casting.chm", "Casting_d.chm", "Casting_f.chm", "Casting_e.chm", "Casting_I.chm"};
} // namespace

std::string CQNLApp::GetProgramPath(const std::string& commandLine)
{
    if (commandLine.empty())
        return {};
    if (commandLine[0] == '"') {
        const size_t close = commandLine.find('"', 1);
        return commandLine.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return commandLine.substr(0, commandLine.find(' '));
}

std::string CQNLApp::ProgramFolderOf(const std::string& programPath)
{
    const size_t last = programPath.find_last_of("/\\");
    return last == std::string::npos ? std::string() : programPath.substr(0, last);
}

int CQNLApp::SelectLanguage()
{
    QnlResetLanguage();
    if (m_nLanguage < 1 || m_nLanguage > 4) {
        m_nLanguage = 0;
        return 0;
    }
    const std::filesystem::path file = std::filesystem::path(m_ProgramFolder) / kLanguageFiles[m_nLanguage];
    if (!QnlLoadLanguageFile(file.string())) {
        AfxMessageBox(QnlLoadString(254));
        m_nLanguage = 0;
    }
    return m_nLanguage;
}

std::string CQNLApp::HelpFilePath() const
{
    const int language = m_nLanguage >= 0 && m_nLanguage <= 4 ? m_nLanguage : 0;
    return (std::filesystem::path(m_ProgramFolder) / kHelpFiles[language]).string();
}
