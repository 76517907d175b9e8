// Broken alignment and point files, made by mutating good ones with a fixed random seed: every
// reader answers 0 or -1 and never crashes, hangs or leaves half a result behind.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "scanmodules/plenk/CPlenk_JawAlign.h"
#include "scanmodules/plenk/CPlenk_MainOOC.h"
#include "tests/support/ScopedDataFolder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// One mutation of the bytes: a flipped byte, a byte set to an extreme value, a cut, a doubled
// or a dropped stretch, or random bytes spliced in.
std::string Mutate(std::string bytes, std::mt19937& random)
{
    const int rounds = 1 + static_cast<int>(random() % 4);
    for (int r = 0; r < rounds; ++r) {
        const size_t at = bytes.empty() ? 0 : random() % bytes.size();
        switch (random() % 6) {
        case 0:
            if (!bytes.empty())
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
            break;
        case 1:
            if (!bytes.empty())
                bytes[at] = static_cast<char>((random() % 2) ? 0xFF : 0x7F);
            break;
        case 2:
            bytes.resize(at);
            break;
        case 3:
            bytes.insert(at, bytes.substr(at, random() % 64));
            break;
        case 4:
            bytes.erase(at, random() % 64);
            break;
        default:
            for (int k = static_cast<int>(random() % 16); k > 0; --k)
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at, bytes.size())),
                             static_cast<char>(random()));
        }
    }
    return bytes;
}

class PlenkFileRobustness : public ::testing::Test {
protected:
    fs::path Dir()
    {
        if (m_Dir.empty())
            m_Dir = TestTempDir("plenk-robust-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        return m_Dir;
    }
    fs::path m_Dir;
    CMonitorLogCapture m_Log;
    CScopedDataFolder m_Data{Dir() / "data"};
};

} // namespace

TEST_F(PlenkFileRobustness, BrokenAlignmentFilesAreReadOrRefusedWhole)
{
    const std::string good = "[General]\nNumObj=3\n"
                             "[Object1]\nGlobalX=1.5\nGlobalY=-2\nFineX=3\nFineY=4\n"
                             "[Object2]\nGlobalX=10\nGlobalY=20\nFineX=30\nFineY=40\n"
                             "[Object3]\nGlobalX=-1\nGlobalY=-2\nFineX=-3\nFineY=-4\n";
    std::mt19937 random(93);
    CPlenk_JawAlign align;
    int accepted = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string broken = Mutate(good, random);
        Write(Dir() / "broken.aln", broken);
        std::vector<float> entries = {7.0f};
        const int result = align.ReadAlignmentFile((Dir() / "broken.aln").string(), entries);
        ASSERT_TRUE(result == 0 || result == -1) << broken;
        if (result == 0) {
            ++accepted;
            EXPECT_EQ(entries.size() % 4, 0u) << broken;
            EXPECT_LE(entries.size(), 4u * 200u) << broken;
        } else {
            EXPECT_EQ(entries, std::vector<float>{7.0f}) << "a refused file leaves the entries: " << broken;
        }
    }
    // Both answers occur, so the mutations reach the reader's checks.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 2000);
}

namespace {
// The out-of-core split of the bytes as the merge file of a new work folder: its part count,
// or -1 when it refuses them (-2: no work folder).
int SplitAsMergeFile(const std::string& bytes)
{
    CPlenk_MainOOC ooc;
    if (!ooc.MakeWorkFolder())
        return -2;
    Write(CPlenk_MainOOC::PscPath(ooc.GetWorkFolder(), "merge"), bytes);
    std::vector<CPlenk_MainOOC::CoordIdx> records;
    const int parts = ooc.SplitMergeFile(records);
    std::error_code ec;
    fs::remove_all(ooc.GetWorkFolder(), ec);
    return parts;
}
} // namespace

TEST_F(PlenkFileRobustness, BrokenPointFilesAreReadWholeOrNotAtAll)
{
    CObjPtCloud cloud;
    for (int i = 0; i < 40; ++i) {
        CQNLPt p;
        p.x = static_cast<float>(i % 7), p.y = static_cast<float>(i), p.z = 0.5f * static_cast<float>(i);
        p.nz = 1.0f;
        p.state = i;
        cloud.AddPoint(p);
    }
    ASSERT_EQ(CPlenk_MainOOC::WritePsc(Dir() / "good.psc", &cloud), 0);
    const std::string good = Bytes(Dir() / "good.psc");
    std::mt19937 random(33351);
    int accepted = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string broken = Mutate(good, random);
        Write(Dir() / "broken.psc", broken);
        CObjPtCloud read;
        const int result = CPlenk_MainOOC::ReadPsc(Dir() / "broken.psc", &read);
        ASSERT_TRUE(result == 0 || result == -1);
        int32_t header = -1;
        if (broken.size() >= 4)
            std::memcpy(&header, broken.data(), 4);
        if (result == 0) {
            ++accepted;
            EXPECT_EQ(read.GetNumPoints(), header);
            EXPECT_GE(broken.size(), 4u + 28u * static_cast<size_t>(header));
            for (const CQNLPt& p : read.m_Points)
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.nx) &&
                            std::isfinite(p.ny) && std::isfinite(p.nz));
        } else {
            EXPECT_EQ(read.GetNumPoints(), 0);
        }
        // The split of a broken merge file: five parts or a refusal.
        const int parts = SplitAsMergeFile(broken);
        EXPECT_TRUE(parts == 5 || parts == -1);
        EXPECT_EQ(parts == 5, result == 0 && header > 0);
    }
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 2000);

    // A record whose position or normal is not a finite number refuses the file and its split.
    for (int field = 0; field < 6; ++field)
        for (float bad : {std::nanf(""), HUGE_VALF, -HUGE_VALF}) {
            std::string broken = good;
            std::memcpy(&broken[4 + 28 * 17 + 4 * field], &bad, 4);
            Write(Dir() / "nan.psc", broken);
            CObjPtCloud read;
            EXPECT_EQ(CPlenk_MainOOC::ReadPsc(Dir() / "nan.psc", &read), -1) << field << " " << bad;
            EXPECT_EQ(read.GetNumPoints(), 0);
            EXPECT_EQ(SplitAsMergeFile(broken), -1) << field << " " << bad;
        }
}
