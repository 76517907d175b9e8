// A file that cannot be loaded: the user sees "Unable to load %s!" with the reader's reason on
// the next line, and the log holds the reader's reason (empty, truncated, not of its format, no triangles, a kind no reader takes);
// the document is unchanged.
#include "tests/app/AppFixture.h"

#include <fstream>

#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"

namespace {

std::string WriteBytes(const std::filesystem::path& folder, const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// A binary STL header of 80 bytes and the triangle count, without the triangles.
std::string BinaryStlHeader(uint32_t count)
{
    std::string bytes(80, ' ');
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((count >> (8 * i)) & 0xFF);
    return bytes;
}

using LoadFailures = AppFixture;

TEST_F(LoadFailures, EachFailureIsReportedWithItsReasonInTheLog)
{
    Start();
    const std::filesystem::path folder = TestTempDir("load-failures");
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason; // a piece of the log line
        const char* cause;  // the reason the message gives after the path
    };
    const Case cases[] = {
        {"empty.stl", "", "empty.stl", "the file is empty"},
        {"truncated.stl", BinaryStlHeader(1000) + std::string(50 * 10, '\0'), "truncated.stl",
         "the file is truncated (1000 triangles need 50084 bytes, the file has 584)"},
        {"notply.ply", "solid nothing\nendsolid\n", "PLY import", "the file does not start with \"ply\""},
        {"none.stl", BinaryStlHeader(0), "holds no triangles", "the file holds no triangles"},
        // Point files are read only by the commands that take them (normals, grid scans).
        {"points.xyz", "1 2 3\n", "no reader takes files of this kind", "no reader takes files of this kind"},
        {"points.asc", "", "no reader takes files of this kind", "no reader takes files of this kind"},
        {"points.pts", "x y z\n", "no reader takes files of this kind", "no reader takes files of this kind"},
        {"points.txt", "1 2 3\n", "no reader takes files of this kind", "no reader takes files of this kind"},
        {"cloud.pcr", std::string(260, ' '), "no reader takes files of this kind", "no reader takes files of this kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessUI().Reset();
        const CMonitorLogCapture log;
        const std::string path = WriteBytes(folder, c.name, c.bytes);
        HeadlessUI().m_FileDialogAnswers = {{path}};
        CQNLImportData importer;
        // A PLY file is opened by its extension (command line, recent files); the others go
        // through Import, which reports each failure.
        if (std::string(c.name).ends_with(".ply")) {
            EXPECT_FALSE(importer.OpenFile(path));
            EXPECT_EQ(importer.GetLastError(), c.cause);
        } else {
            importer.ImportObjects();
            EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Unable to load " + path + "!\nCause: " + c.cause});
        }
        EXPECT_TRUE(log.Has(c.reason)) << log.Text();
        EXPECT_NE(log.Text().find(path), std::string::npos) << "the line names the file: " << log.Text();
        EXPECT_EQ(Doc().m_Objects.GetCount(), 0);
    }
}

} // namespace
