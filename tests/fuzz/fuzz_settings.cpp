// The settings file: the input is the program's "Casting.ini", read at start as the program reads
// it (the "Settings" and "CASTCONST" numbers) and written back at exit. Whatever the input holds,
// what the program then writes it reads back whole: a second start sets nothing aside and a
// second exit writes the same file.
#include <fstream>
#include <iterator>
#include <string>

#include "app/program/CQNLApp.h"
#include "platform/CQNLProfile.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

int g_SetAside = 0;

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A start and an exit of the program on the settings file at path; the file's text afterwards.
std::string StartAndExit(CQNLApp& app, const std::string& path)
{
    SetQnlProfilePath(path);
    app.ReadSettings();
    app.LoadConstructionDefaults();
    app.WriteSettings();
    app.SaveConstructionDefaults();
    return FileText(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QnlFuzz::Setup();
    static const bool logged = [] {
        SetQnlProfileLog([](const std::string&) { ++g_SetAside; });
        return true;
    }();
    (void)logged;
    CQNLApp* app = QnlGetApp();
    QnlFuzz::Require(app != nullptr);
    const std::string path = QnlFuzz::WriteInput(data, size, "ini");
    const std::string written = StartAndExit(*app, path);
    g_SetAside = 0;
    const std::string again = StartAndExit(*app, path);
    QnlFuzz::Require(g_SetAside == 0);
    QnlFuzz::Require(again == written);
    // The marking colours are colour references whatever the file said.
    for (const int colour : {app->m_nDefColRA, app->m_nDefColBase, app->m_nDefColClasp, app->m_nDefColOR,
                             app->m_nDefColFL})
        QnlFuzz::Require(colour >= 0 && colour <= 0xFFFFFF);
    return 0;
}
