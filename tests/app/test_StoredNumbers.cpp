// Every number the program keeps in the settings file, read from texts it never writes: each is
// read whole or set aside with a line in the log, in the sections "Settings" and "CASTCONST",
// whole numbers (colours, tolerances, switches, sizes) and decimals (dimensions, options) alike.
#include "tests/app/AppFixture.h"

#include <clocale>
#include <map>
#include <set>

#include "platform/QnlStoredText.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProfileSection.h"

namespace {

using StoredNumbers = AppFixture;

const char* const kSections[] = {"Settings", "CASTCONST"};

enum class EKind { kWhole, kColour, kDecimal };

struct CStoredKey {
    std::string section, key, written; // as a first start writes it
    EKind kind;
};

// The numbers of both sections as a first start writes them at exit; texts (the folders) are
// left out: a decimal is written with its point, a whole number as "%d", a colour's key starts
// with "DefCol".
std::vector<CStoredKey> WrittenNumbers()
{
    CQNLApp app;
    app.ReadSettings();
    app.LoadConstructionDefaults();
    EXPECT_TRUE(app.WriteSettings());
    EXPECT_TRUE(app.SaveConstructionDefaults());
    std::vector<CStoredKey> out;
    for (const char* section : kSections)
        for (const std::string& key : ProfileSectionKeys(section)) {
            const std::string text = QnlProfile().GetProfileString(section, key);
            int whole = 0;
            if (text.find('.') != std::string::npos)
                out.push_back({section, key, text, EKind::kDecimal});
            else if (QnlParseStoredInt(text, whole))
                out.push_back({section, key, text, key.rfind("DefCol", 0) == 0 ? EKind::kColour : EKind::kWhole});
        }
    return out;
}

// Switches the program writes at exit and sets itself at start without reading them.
const std::set<std::string> kWrittenOnly = {"SelectFrame", "KOD", "Reload", "STLVMode", "MosaicOn", "Modern",
                                            "RealTranspa"};

// Sets LC_NUMERIC to a comma-decimal locale for the scope when one is installed.
class CCommaLocale {
public:
    CCommaLocale()
    {
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        m_Saved = old ? old : "C";
        m_bComma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    ~CCommaLocale() { std::setlocale(LC_NUMERIC, m_Saved.c_str()); }
    bool Comma() const { return m_bComma; }

private:
    std::string m_Saved;
    bool m_bComma = false;
};

} // namespace

// Each text goes into every number of both sections at once; a start then reads the built-in
// value for each (a save at exit writes what a first start writes) and logs the key and the
// text, except where the text is a form the program writes for that key: a colour in "0x"
// hexadecimal is that colour. Read under a comma-decimal locale when one is installed.
TEST_F(StoredNumbers, EveryStoredNumberIsReadWholeOrTakesItsBuiltInValueWithALogLine)
{
    const std::vector<CStoredKey> keys = WrittenNumbers();
    std::map<EKind, int> kinds;
    for (const CStoredKey& k : keys)
        ++kinds[k.kind];
    ASSERT_EQ(kinds[EKind::kColour], 5);
    ASSERT_GT(kinds[EKind::kWhole], 20) << "tolerances, switches, sizes";
    ASSERT_GT(kinds[EKind::kDecimal], 50) << "dimensions, reflection, align factor";
    const CCommaLocale locale;
    if (!locale.Comma())
        std::printf("de_DE.UTF-8 is not installed: read in the C locale only\n");

    struct Case {
        const char* text;
        bool decimals; // also given to the decimals ("5.9" and "1e2" are decimals as written)
        const char* colour = nullptr; // what a colour key takes and writes back, null: set aside
    };
    const Case cases[] = {
        {"0x32", true, "50"}, {"5.9", false}, {"1e2", false}, {"50abc", true}, {"99999999999", false},
        {"nan", true},        {"inf", true},  {"", true},     {"0x1p3", true}, {"2,5", true},
        {"-inf", true},       {"1e999", true}, {"0xDFCDD6", true, "14667222"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        CQNLProfile& p = QnlProfile();
        for (const CStoredKey& k : keys)
            p.WriteProfileString(k.section, k.key, k.kind == EKind::kDecimal && !c.decimals ? k.written : c.text);
        CMonitorLogCapture log;
        CQNLApp app;
        app.ReadSettings();
        app.LoadConstructionDefaults();
        ASSERT_TRUE(app.WriteSettings());
        ASSERT_TRUE(app.SaveConstructionDefaults());
        for (const CStoredKey& k : keys) {
            if (k.kind == EKind::kDecimal && !c.decimals)
                continue;
            SCOPED_TRACE(k.section + " " + k.key);
            const bool taken = k.kind == EKind::kColour && c.colour;
            EXPECT_EQ(p.GetProfileString(k.section, k.key), taken ? c.colour : k.written);
            const std::string line = "Settings: " + k.section + " " + k.key + " = \"" + c.text + "\" ";
            if (!kWrittenOnly.count(k.key))
                EXPECT_EQ(log.Has(line), !taken) << log.Text();
        }
    }
}

// What the program writes is read back as it stands, in the same comma-decimal locale.
TEST_F(StoredNumbers, WhatAnExitWritesAStartReadsWithoutALogLine)
{
    const CCommaLocale locale;
    {
        CQNLApp app;
        app.ReadSettings();
        app.LoadConstructionDefaults();
        app.m_fDefClaspDiameter = 2.75f;
        app.m_nDefColClasp = 0x123456;
        app.m_nCompareClasp = -160;
        app.m_fReflection = 0.25f;
        app.m_nDefaultPtSize = 3;
        ASSERT_TRUE(app.WriteSettings());
        ASSERT_TRUE(app.SaveConstructionDefaults());
    }
    CMonitorLogCapture log;
    CQNLApp app;
    app.ReadSettings();
    app.LoadConstructionDefaults();
    EXPECT_FLOAT_EQ(app.m_fDefClaspDiameter, 2.75f);
    EXPECT_EQ(app.m_nDefColClasp, 0x123456);
    EXPECT_EQ(app.m_nCompareClasp, -160);
    EXPECT_FLOAT_EQ(app.m_fReflection, 0.25f);
    EXPECT_EQ(app.m_nDefaultPtSize, 3);
    EXPECT_FALSE(log.Has("Settings: ")) << log.Text();
}
