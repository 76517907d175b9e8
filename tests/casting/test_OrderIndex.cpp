/*
 * Checks the order index Index.tlb both as raw bytes and as the records CCastIO reads back from
 * it. Each test sets up the file in the fixture's order folder, through AppendOrders or byte by
 * byte, runs one index operation and then looks at what the file holds. Covered are appending,
 * conversion of the old format, deletion, update and reading past damage. Updates take their order
 * from the shared document, so m_Order has to be set before the call.
 */
#include "tests/casting/OrderFixture.h"

namespace {

using OrderIndexTest = OrderFixture;

// One old-format record: seven lengths, the state, seven texts (no dentist, no comment).
void PutOldRecord(std::vector<unsigned char>& b, const std::vector<std::string>& texts, int state)
{
    for (const std::string& t : texts)
        OrderFixture::PutInt(b, static_cast<int32_t>(t.size()));
    OrderFixture::PutInt(b, state);
    for (const std::string& t : texts)
        OrderFixture::PutText(b, t);
}

} // namespace

TEST_F(OrderIndexTest, FirstAppendWritesMarkerAndRecordInTheFileLayout)
{
    // A missing index and an empty one both start with the marker.
    for (const bool emptyFileFirst : {false, true}) {
        SCOPED_TRACE(emptyFileFirst);
        // Without this the second pass would append behind the first pass's record and the size
        // below would not match.
        std::filesystem::remove(InFolder("Index.tlb"));
        if (emptyFileFirst)
            WriteBytes(InFolder("Index.tlb"), {});
        OrderRecord order = Order("00042", "Ann", "17.zvc", 2);
        order.m_Dentist = "Dr B";
        order.m_Comment = ""; // zero-length text: stored as length 0 and no bytes
        AppendOrders({order});

        const std::vector<unsigned char> bytes = ReadBytes(InFolder("Index.tlb"));
        // The marker takes 4 bytes, nine lengths and the state take 10 * 4 = 40, and the texts 5 +
        // 3 + 6 + 4 = 18, which makes 62. The state therefore starts at byte 40 and the texts at
        // byte 44.
        ASSERT_EQ(bytes.size(), 4u + 40u + 5 + 3 + 6 + 4);
        EXPECT_EQ(IntAt(bytes, 0), 1893);
        const int32_t lengths[9] = {5, 3, 0, 0, 0, 0, 6, 4, 0};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(IntAt(bytes, 4 + 4 * i), lengths[i]) << "length " << i;
        EXPECT_EQ(IntAt(bytes, 40), 2);
        EXPECT_EQ(std::string(bytes.begin() + 44, bytes.end()), "00042Ann17.zvcDr B");

        std::vector<OrderRecord> records;
        Doc().m_Order.m_ArchiveFileName = "17.zvc";
        CCastIO io;
        EXPECT_EQ(io.ReadOrderIndex(InFolder("Index.tlb"), records), 0);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].m_Dentist, "Dr B");
        EXPECT_EQ(records[0].m_Comment, "");
        EXPECT_EQ(records[0].m_nState, 2);
    }
}

TEST_F(OrderIndexTest, OldFormatIsConvertedOnceWithEmptyDentistAndComment)
{
    std::vector<unsigned char> old;
    PutOldRecord(old, {"00001", "Ann", "01.02.2023", "Tom", "Monday", "10:00 o'clock", "1.zvc"}, 1);
    PutOldRecord(old, {"00002", "Bob", "", "", "", "", "2.zvc"}, 3);
    // No marker leads the old format: its first four bytes are the length of "00001", 5, where a
    // current file has 1893.
    WriteBytes(InFolder("Index.tlb"), old);

    CCastIO io;
    io.CheckOrderIndex();
    const std::vector<unsigned char> converted = ReadBytes(InFolder("Index.tlb"));
    EXPECT_EQ(IntAt(converted, 0), 1893);
    const std::vector<OrderRecord> records = IndexRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].m_CreationDate, "01.02.2023");
    EXPECT_EQ(records[0].m_Technician, "Tom");
    EXPECT_EQ(records[0].m_SaveTime, "10:00 o'clock");
    EXPECT_EQ(records[1].m_Patient, "Bob");
    EXPECT_EQ(records[1].m_nState, 3);
    for (const OrderRecord& r : records)
        EXPECT_TRUE(r.m_Dentist.empty() && r.m_Comment.empty());

    io.CheckOrderIndex(); // already current: unchanged
    EXPECT_EQ(ReadBytes(InFolder("Index.tlb")), converted);

    WriteBytes(InFolder("Index.tlb"), {});
    io.CheckOrderIndex();
    // The marker alone, low byte first: 0x0765 = 7 * 256 + 101 = 1893.
    EXPECT_EQ(ReadBytes(InFolder("Index.tlb")), (std::vector<unsigned char>{0x65, 0x07, 0, 0}));
}

TEST_F(OrderIndexTest, DeleteMovesTheLastRecordIntoTheGapAndRemovesTheArchive)
{
    struct Case {
        std::string name;
        std::vector<std::string> left;
        bool archiveRemoved;
    };
    // The names left are in file order, which shows the slot that was filled: deleting a.zvc from
    // a, b, c puts c in front of b, while deleting c.zvc, itself the last, moves nothing. No
    // record names x.zvc, so its file stays although it exists.
    const Case cases[] = {
        {"c.zvc", {"a.zvc", "b.zvc"}, true},
        {"a.zvc", {"c.zvc", "b.zvc"}, true},
        {"x.zvc", {"a.zvc", "b.zvc", "c.zvc"}, false},
        // A name that leaves the order folder deletes nothing, even when the index holds it.
        {"../a.zvc", {"a.zvc", "b.zvc", "c.zvc", "../a.zvc"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(InFolder("Index.tlb"));
        AppendOrders({Order("1", "A", "a.zvc"), Order("2", "B", "b.zvc"), Order("3", "C", "c.zvc")});
        for (const char* f : {"a.zvc", "b.zvc", "c.zvc", "x.zvc"})
            WriteBytes(InFolder(f), {1});
        // This file lies outside the order folder, where "../a.zvc" leads, and has to survive
        // every case.
        WriteBytes(m_Root / "a.zvc", {1});
        if (c.name == "../a.zvc")
            AppendOrders({Order("4", "D", "../a.zvc")});

        CCastIO io;
        io.DeleteOrder(c.name);
        EXPECT_EQ(IndexNames(), c.left);
        if (c.name != "../a.zvc") {
            EXPECT_EQ(std::filesystem::exists(InFolder(c.name)), !c.archiveRemoved);
        }
        EXPECT_TRUE(std::filesystem::exists(m_Root / "a.zvc"));
    }
}

TEST_F(OrderIndexTest, UpdateRewritesOnlyTheLastMatchingRecord)
{
    AppendOrders({Order("1", "first", "a.zvc"), Order("2", "other", "b.zvc"), Order("3", "second", "a.zvc")});
    // The number 9 is in no record, so only the archive name can match. Records 0 and 2 both have
    // a.zvc, and the later one is replaced.
    Doc().m_Order = Order("9", "updated", "a.zvc", 2);
    CCastIO io;
    EXPECT_EQ(io.UpdateOrderIndex(), 0);
    const std::vector<OrderRecord> records = IndexRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].m_Patient, "first");
    EXPECT_EQ(records[1].m_Patient, "other");
    EXPECT_EQ(records[2].m_Patient, "updated");
    EXPECT_EQ(records[2].m_nState, 2);

    const std::vector<unsigned char> before = ReadBytes(InFolder("Index.tlb"));
    Doc().m_Order = Order("9", "nobody", "missing.zvc");
    EXPECT_EQ(io.UpdateOrderIndex(), -1);
    EXPECT_EQ(ReadBytes(InFolder("Index.tlb")), before);
}

TEST_F(OrderIndexTest, DamagedRecordEndsReadingAndAnAppendAfterItStaysVisible)
{
    AppendOrders({Order("1", "A", "a.zvc"), Order("2", "B", "b.zvc")});
    const std::vector<unsigned char> good = ReadBytes(InFolder("Index.tlb"));

    struct Case {
        const char* what;
        std::vector<unsigned char> tail;
    };
    std::vector<unsigned char> cut;
    CCastIO::BuildIndexRecord(cut, Order("9", "X", "x.zvc"));
    // The lengths stay whole but now promise two more text bytes than the file holds.
    cut.resize(cut.size() - 2);
    std::vector<unsigned char> huge, negative;
    // Ten integers are the nine lengths and the state. The second length is the largest 32-bit
    // value, so adding any offset to it in 32 bits would overflow.
    for (int i = 0; i < 10; ++i)
        PutInt(huge, i == 1 ? 0x7FFFFFFF : 0);
    for (int i = 0; i < 10; ++i)
        PutInt(negative, i == 0 ? -5 : 0);
    // With text behind it, a length sum of -5 would pass a check that only asks whether the record
    // fits in the rest of the file.
    PutText(negative, "abcdef");
    for (const Case& c : {Case{"torn record", cut}, Case{"length past the end", huge},
                          Case{"negative length", negative}}) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = good;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        WriteBytes(InFolder("Index.tlb"), bytes);
        EXPECT_EQ(IndexNames(), (std::vector<std::string>{"a.zvc", "b.zvc"}));
        // Reading ends at the damage, so a record simply written behind the tail would never be
        // found.
        AppendOrders({Order("3", "C", "c.zvc")});
        EXPECT_EQ(IndexNames(), (std::vector<std::string>{"a.zvc", "b.zvc", "c.zvc"}));
    }

    // Half a marker is an error, unlike an empty file, which counts as a new index.
    WriteBytes(InFolder("Index.tlb"), {0x65, 0x07});
    std::vector<OrderRecord> records;
    CCastIO io;
    EXPECT_EQ(io.ReadOrderIndex(InFolder("Index.tlb"), records), -1);
    EXPECT_TRUE(records.empty());
}
