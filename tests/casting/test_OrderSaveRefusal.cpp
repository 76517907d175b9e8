// Save Order and the autosave write nothing their own reader would refuse: an object with a
// coordinate that is no number is named in the message, and the order's archive and the
// autosave file stay byte for byte as they were, so that the last good order still opens.
#include <cmath>
#include <limits>

#include "casting/orders/CCastOrderCommands.h"
#include "tests/casting/OrderFixture.h"

namespace {

class OrderSaveRefusal : public OrderFixture {
protected:
    // A saved order with two objects and its autosave, both readable.
    void SaveGoodOrder()
    {
        Doc().AddObject(nullptr, MakeMesh(6), 0);
        m_pMesh = MakeMesh(5);
        m_pMesh->SetName("WorkModel");
        Doc().AddObject(nullptr, m_pMesh, 0);
        Doc().m_Order = Order("00042", "Ann", "");
        ASSERT_EQ(CCastIO().SaveOrder(), 0);
        ASSERT_EQ(CCastIO().AutosaveOrder(), 0);
        m_Archive = Doc().m_Order.m_ArchiveFileName;
        m_ArchiveBytes = ReadBytes(InFolder(m_Archive));
        m_AutosaveBytes = ReadBytes(InFolder("autosave.tmp"));
        m_IndexBytes = ReadBytes(InFolder("Index.tlb"));
    }
    void ExpectFilesUnchanged()
    {
        EXPECT_EQ(ReadBytes(InFolder(m_Archive)), m_ArchiveBytes);
        EXPECT_EQ(ReadBytes(InFolder("autosave.tmp")), m_AutosaveBytes);
        EXPECT_EQ(ReadBytes(InFolder("Index.tlb")), m_IndexBytes);
        EXPECT_FALSE(std::filesystem::exists(InFolder(m_Archive + ".part")));
        EXPECT_FALSE(std::filesystem::exists(InFolder("autosave.tmp.part")));
    }

    CObjTriMesh* m_pMesh = nullptr;
    std::string m_Archive;
    std::vector<unsigned char> m_ArchiveBytes, m_AutosaveBytes, m_IndexBytes;
};

} // namespace

TEST_F(OrderSaveRefusal, ObjectWithoutFiniteCoordinatesIsNamedAndNothingIsReplaced)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const float bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        HeadlessUI().Reset();
        SaveGoodOrder();
        m_pMesh->m_Points[3].y = bad;
        Doc().m_bOrderModified = true;

        CCastOrderCommands().SaveOrder(Doc());
        CCastOrderCommands().AutoSave(Doc());
        const std::string why = "Object 1 \"WorkModel\" holds coordinates that are not numbers (NaN or infinite): "
                                "nothing was saved.";
        EXPECT_EQ(HeadlessUI().m_Messages,
                  (std::vector<std::string>{"Error saving changes!\n" + why, "Error saving data!\n" + why}));
        EXPECT_TRUE(Doc().m_bOrderModified) << "the changes are still unsaved";
        ExpectFilesUnchanged();

        // The last good order and its autosave still open with both objects.
        Restart();
        ASSERT_EQ(CCastIO().OpenOrderFile(m_Archive), 0);
        EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
        Restart();
        ASSERT_EQ(CCastIO().LoadAutosave(), 0);
        EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
        Doc().DeleteAllObjects();
    }
}

// The reduced mesh goes into the same entry and is checked as well; a mended object saves again.
TEST_F(OrderSaveRefusal, ReducedMeshIsCheckedAndAMendedOrderSaves)
{
    SaveGoodOrder();
    CObjTriMesh* reduced = MakeMesh(4);
    reduced->m_Points[0].z = std::numeric_limits<float>::infinity();
    m_pMesh->SetReducedMesh(reduced);
    CCastIO io;
    EXPECT_EQ(io.SaveOrder(), -1);
    EXPECT_NE(io.m_Refusal.find("\"WorkModel\""), std::string::npos) << io.m_Refusal;
    ExpectFilesUnchanged();

    reduced->m_Points[0].z = 1.0f;
    CCastIO again;
    EXPECT_EQ(again.SaveOrder(), 0);
    EXPECT_TRUE(again.m_Refusal.empty());
    EXPECT_NE(ReadBytes(InFolder(m_Archive)), m_ArchiveBytes);
}
