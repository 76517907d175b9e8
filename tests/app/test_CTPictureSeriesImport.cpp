// CT picture series through File > Import and by dropping a file: grey TIFFs import like
// bitmaps, a single picture imports as a series of one, and a later picture that is missing,
// cut short or of another size is named with its reason instead of becoming a black slice.
#include "tests/app/AppFixture.h"

#include "ct/CQNLCTImageStack.h"
#include "objects/io/CQNLImportData.h"
#include "tests/ct/CtTestFiles.h"

namespace {

using ct_test::Bytes;

class CTPictureSeriesImport : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Start();
        m_Folder = TestTempDir(std::string("ct-series-") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::string Put(const std::string& name, const Bytes& bytes)
    {
        ct_test::WriteFile(m_Folder / name, bytes);
        return (m_Folder / name).string();
    }
    // The only object of the document as a stack, or null.
    CQNLCTImageStack* OnlyStack()
    {
        return Doc().m_Objects.GetCount() == 1 ? dynamic_cast<CQNLCTImageStack*>(Doc().m_Objects.GetFirst()) : nullptr;
    }
    std::filesystem::path m_Folder;
};

unsigned char Grey(int x, int r) { return static_cast<unsigned char>(20 * x + 3 * r); }
uint32_t Colour(int x, int y) { return static_cast<uint32_t>(0x010101 * (10 * x + y)); }

} // namespace

// 8-bit grey uncompressed TIFFs, the filter's "*.tif", are read from the folder the dialog chose.
TEST_F(CTPictureSeriesImport, GreyTiffSeriesImports)
{
    const std::vector<std::string> paths = {Put("s0.tif", ct_test::MakeGreyTiff(5, 4, Grey)),
                                            Put("s1.tif", ct_test::MakeGreyTiff(5, 4, Grey)),
                                            Put("s2.tif", ct_test::MakeGreyTiff(5, 4, Grey))};
    HeadlessUI().m_FileDialogAnswers = {paths};
    CQNLImportData().ImportObjects();
    EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    CQNLCTImageStack* stack = OnlyStack();
    ASSERT_NE(stack, nullptr);
    int columns, rows, slices;
    stack->GetSize(columns, rows, slices);
    EXPECT_EQ(std::vector<int>({columns, rows, slices}), std::vector<int>({5, 4, 3}));
    EXPECT_NEAR(stack->GetGreyValue(2, 0), Grey(2, 3) / 255.0f, 1e-6f) << "row 0 is the file's last row";
}

// One picture is a series of one, chosen in the dialog or dropped on the window.
TEST_F(CTPictureSeriesImport, OnePictureImportsAsASeriesOfOne)
{
    const std::string bmp = Put("single.bmp", ct_test::MakeBmp(3, 2, 24, Colour));
    const std::string tif = Put("single.tif", ct_test::MakeGreyTiff(3, 2, Grey));
    for (const bool dropped : {false, true})
        for (const std::string& path : {bmp, tif}) {
            SCOPED_TRACE(path + (dropped ? " dropped" : " imported"));
            Doc().DeleteAllObjects();
            HeadlessUI().Reset();
            if (dropped) {
                EXPECT_TRUE(CQNLImportData().OpenFile(path));
            } else {
                HeadlessUI().m_FileDialogAnswers = {{path}};
                CQNLImportData().ImportObjects();
            }
            EXPECT_TRUE(HeadlessUI().m_Messages.empty());
            CQNLCTImageStack* stack = OnlyStack();
            ASSERT_NE(stack, nullptr);
            int columns, rows, slices;
            stack->GetSize(columns, rows, slices);
            EXPECT_EQ(std::vector<int>({columns, rows, slices}), std::vector<int>({3, 2, 1}));
        }
}

// A later picture that cannot be a slice of the series is named with its reason; nothing is
// imported.
TEST_F(CTPictureSeriesImport, ABrokenLaterPictureIsNamedWithItsReason)
{
    for (const bool tiff : {false, true}) {
        const char* ext = tiff ? ".tif" : ".bmp";
        const auto picture = [tiff](int width, int height) {
            return tiff ? ct_test::MakeGreyTiff(width, height, Grey) : ct_test::MakeBmp(width, height, 24, Colour);
        };
        Bytes cut = picture(4, 3);
        cut.resize(cut.size() - 30);
        struct Case {
            const char* what;
            Bytes second; // empty: the file is missing
            const char* reason;
        };
        const Case cases[] = {
            {"missing", {}, ""},
            {"cut short", cut, ""},
            {"another size", picture(5, 3), "it has 5 x 3 pixels, the first picture 4 x 3"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ext);
            Doc().DeleteAllObjects();
            HeadlessUI().Reset();
            const std::string first = Put(std::string("a") + ext, picture(4, 3));
            const std::string second = (m_Folder / (std::string("b") + ext)).string();
            std::filesystem::remove(second);
            if (!c.second.empty())
                Put(std::string("b") + ext, c.second);
            const std::string third = Put(std::string("c") + ext, picture(4, 3));
            HeadlessUI().m_FileDialogAnswers = {{first, second, third}};
            CQNLImportData().ImportObjects();
            EXPECT_EQ(Doc().m_Objects.GetCount(), 0);
            ASSERT_EQ(HeadlessUI().m_Messages.size(), 2u);
            const std::string named = std::string("CT picture series: picture 2 of 3, b") + ext + ": ";
            EXPECT_EQ(HeadlessUI().m_Messages[0].rfind(named, 0), 0u) << HeadlessUI().m_Messages[0];
            EXPECT_GT(HeadlessUI().m_Messages[0].size(), named.size()) << "a reason follows";
            EXPECT_NE(HeadlessUI().m_Messages[0].find(c.reason), std::string::npos) << HeadlessUI().m_Messages[0];
            EXPECT_EQ(HeadlessUI().m_Messages[1], "Unable to load " + first + "!");
        }
    }
}
