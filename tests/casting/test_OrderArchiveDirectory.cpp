// The archive directory of orders, the autosave and the library archive: read whole, counted as
// the end record says, or refused as damaged; never taken for a shorter archive.
#include <string>
#include <vector>

#include "casting/archive/CCastIO.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLZipArchive.h"
#include "tests/casting/OrderFixture.h"

using OrderArchiveDirectoryTest = OrderFixture;

// Saves one order, then opens a copy of it for each damaged byte. An open may fail and leave no
// objects, or succeed with content equal to the saved order; a successful open with other content
// fails the test.
TEST_F(OrderArchiveDirectoryTest, EveryFlippedDirectoryByteGivesTheOrderBackWholeOrRefusesIt)
{
    for (const char* name : {"Base", "Second"}) {
        CObjTriMesh* mesh = MakeMesh(5);
        mesh->SetName(name);
        Doc().AddObject(nullptr, mesh, 0);
    }
    OrderRecord order = Order("00042", "Ann", "");
    order.m_Dentist = "Dr. Who";
    order.m_Comment = "Two clasps";
    Doc().m_Order = order;
    ASSERT_EQ(CCastIO().SaveOrder(), 0);
    const std::string archive = Doc().m_Order.m_ArchiveFileName;
    const OrderContent saved = ContentOf(Doc());
    const std::vector<unsigned char> good = ReadBytes(InFolder(archive));
    const Directory d = FindDirectory(good);
    // A start of 0 would put the entries' own data into the loop below, and a start at the end
    // record would mean a directory without entries.
    ASSERT_GT(d.start, 0u);
    ASSERT_LT(d.start, d.endRecord);

    int refused = 0, whole = 0;
    // Runs to the end of the file, so the end record is damaged as well as the directory entries
    // before it.
    for (size_t at = d.start; at < good.size(); ++at)
        for (unsigned char mask : {0x01, 0xFF}) {
            // A fresh copy keeps the damage to one byte per try. Mask 0x01 turns 0x50 into 0x51, a
            // near miss; 0xFF turns it into 0xAF, with every bit changed.
            std::vector<unsigned char> bytes = good;
            bytes[at] ^= mask;
            WriteBytes(InFolder("flipped.zvc"), bytes);
            Restart();
            std::string ofn;
            if (CCastIO().OpenOrderArchive(InFolder("flipped.zvc"), ofn) < 0) {
                ++refused;
                EXPECT_EQ(Doc().m_Objects.GetCount(), 0) << "byte " << at << " ^ " << int(mask);
                continue;
            }
            ++whole;
            EXPECT_TRUE(ContentOf(Doc()) == saved) << "byte " << at << " ^ " << int(mask) << " opened otherwise";
        }
    // Both answers occur: names, counts and offsets refuse; version and attribute bytes do not
    // matter to the reader.
    EXPECT_GT(refused, 0);
    EXPECT_GT(whole, 0);
}

TEST_F(OrderArchiveDirectoryTest, DirectoryShorterThanItsEndRecordIsDamagedForOrderAutosaveAndLibrary)
{
    Doc().AddObject(nullptr, MakeMesh(4), 0);
    Doc().m_Order = Order("00043", "Bob", "");
    ASSERT_EQ(CCastIO().SaveOrder(), 0);
    ASSERT_EQ(CCastIO().AutosaveOrder(), 0);
    // Taken before the loop, since Restart() there drops the document's order and its archive
    // name.
    const std::string order = InFolder(Doc().m_Order.m_ArchiveFileName);

    // The same order and autosave with one entry more counted than the directory holds.
    for (const std::string& path : {order, CCastIO().AutosavePath()}) {
        SCOPED_TRACE(path);
        std::vector<unsigned char> bytes = ReadBytes(path);
        CQNLZipReader zip;
        ASSERT_TRUE(zip.Open(path, CCastIO::kDefaultOrderPassword));
        const size_t count = zip.Entries().size();
        // The same reader opens the altered copy below, so it lets go of the intact archive first.
        zip.Close();
        // Only the count changes, not the entries: an order of one object holds "37Object0",
        // "Info" and "Info2", so its 3 becomes 4.
        SetEndRecordCount(bytes, static_cast<uint16_t>(count + 1));
        WriteBytes(InFolder("counted.zvc"), bytes);
        EXPECT_FALSE(zip.Open(InFolder("counted.zvc"), CCastIO::kDefaultOrderPassword));
        EXPECT_EQ(zip.Error(), "has a damaged directory");
        Restart();
        // The -1 alone gives no reason, because an archive without its "Ofn: " entry is refused
        // here too; the reader's error text above ties the refusal to the directory.
        EXPECT_EQ(CCastIO().LoadAutosave(InFolder("counted.zvc")), -1);
        EXPECT_EQ(Doc().m_Objects.GetCount(), 0);
    }

    // A library archive counted so loads no part, although the part's own entry is whole.
    std::vector<unsigned char> part;
    {
        CQNLZipWriter zip;
        const std::string path = InFolder("lib.bin");
        ASSERT_TRUE(zip.Create(path, "pw"));
        const std::string data = "part data";
        ASSERT_TRUE(zip.AddEntry("a.ois", data.data(), data.size()));
        ASSERT_TRUE(zip.Close());
        // Read only after Close(), which completes the zip with its directory and end record.
        part = ReadBytes(path);
    }
    // One entry was added, so a count of 2 is one too many.
    SetEndRecordCount(part, 2);
    WriteBytes(InFolder("lib.bin"), part);
    CQNLZipReader zip;
    EXPECT_FALSE(zip.Open(InFolder("lib.bin"), "pw"));
}

TEST_F(OrderArchiveDirectoryTest, ArchiveWithoutItsOrderRecordIsNoOrder)
{
    CObjTriMesh* mesh = MakeMesh(4);
    std::vector<unsigned char> entry;
    CCastIO::BuildObjectEntry(entry, mesh);
    // The mesh was never added to the document, so the test still owns it; its entry bytes are
    // already built.
    delete mesh;
    std::vector<unsigned char> info2;
    CCastIO::BuildInfo2Record(info2, "Dr. No", "none");
    CQNLZipWriter zip;
    ASSERT_TRUE(zip.Create(InFolder("norecord.zvc"), CCastIO::kDefaultOrderPassword));
    ASSERT_TRUE(zip.AddEntry("37Object0", entry.data(), entry.size()));
    ASSERT_TRUE(zip.AddEntry("Info2", info2.data(), info2.size()));
    ASSERT_TRUE(zip.Close());

    // Set before the open so that the last check can show the refused archive did not replace the
    // order in the document.
    Doc().m_Order = Order("00044", "Kept", "");
    std::string ofn;
    EXPECT_EQ(CCastIO().OpenOrderArchive(InFolder("norecord.zvc"), ofn), -1);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 0);
    EXPECT_EQ(Doc().m_Order.m_Patient, "Kept");
}
