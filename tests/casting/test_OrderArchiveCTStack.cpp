// A CT image stack in a saved order: the order keeps its source, geometry, level and slice, and
// a source that has gone missing leaves the order readable with a message naming the file.
#include <filesystem>

#include "ct/CQNLCTImageStack.h"
#include "tests/casting/OrderFixture.h"
#include "tests/support/CtVolumes.h"

namespace {

using OrderArchiveCTStack = OrderFixture;

CQNLCTImageStack* FindStack(CQNLDoc& doc)
{
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (auto* stack = dynamic_cast<CQNLCTImageStack*>(o))
            return stack;
    return nullptr;
}

} // namespace

TEST_F(OrderArchiveCTStack, StackComesBackWithItsGeometryAndAMissingSourceIsKeptForTheNextSave)
{
    const std::filesystem::path model = InFolder("sphere.rek");
    const ct_volume::Volume sphere = ct_volume::MakeSphere(24, 16, 8.0f);
    ct_volume::WriteBytes(model, ct_volume::RekBytes(sphere, 100, 100));
    auto* stack = new CQNLCTImageStack();
    ASSERT_EQ(stack->OpenVoxelFile(model), 0);
    Doc().AddObject(nullptr, stack, 0);
    stack->SetName("Head");
    stack->SetResampling(12, 12, 24);
    stack->SetIsoLevel(0.4f);
    ASSERT_EQ(stack->GotoSlice(10), 0);
    CQNLCTImage shown;
    ASSERT_EQ(stack->CopySliceImage(shown, 9, 1), 0);
    Doc().m_Order = Order("00084", "Stack", "");
    ASSERT_EQ(CCastIO().SaveOrder(), 0);
    const std::string name = Doc().m_Order.m_ArchiveFileName;

    Restart();
    ASSERT_EQ(CCastIO().OpenOrderFile(name), 0);
    CQNLCTImageStack* back = FindStack(Doc());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), "Head");
    int c, r, n;
    back->GetSize(c, r, n);
    EXPECT_EQ(std::vector<int>({c, r, n, back->GetGeometryMode(), back->GetCurrentIndex()}),
              std::vector<int>({12, 12, 24, 1, 9}));
    EXPECT_EQ(back->GetStoredIsoLevel(), 0.4f);
    EXPECT_EQ(back->GetVolumePath(), model);
    CQNLCTImage again;
    ASSERT_EQ(back->CopySliceImage(again, 9, 1), 0);
    EXPECT_EQ(again.m_Values, shown.m_Values);

    // The model file is moved away: the order still opens, the user reads which file is
    // missing, and saving the order keeps the stack's record, so it returns with the file.
    const std::filesystem::path moved = InFolder("moved.rek");
    std::filesystem::rename(model, moved);
    Restart();
    HeadlessUI().m_Messages.clear();
    ASSERT_EQ(CCastIO().OpenOrderFile(name), 0);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_NE(HeadlessUI().m_Messages[0].find(model.string()), std::string::npos);
    ASSERT_NE(FindStack(Doc()), nullptr);
    FindStack(Doc())->GetSize(c, r, n);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(CCastIO().SaveOrder(), 0);
    const std::string resaved = Doc().m_Order.m_ArchiveFileName;
    std::filesystem::rename(moved, model);
    Restart();
    ASSERT_EQ(CCastIO().OpenOrderFile(resaved), 0);
    back = FindStack(Doc());
    ASSERT_NE(back, nullptr);
    back->GetSize(c, r, n);
    EXPECT_EQ(std::vector<int>({c, r, n, back->GetCurrentIndex()}), std::vector<int>({12, 12, 24, 9}));
}
