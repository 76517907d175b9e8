// Save Order interrupted at every moment: a child process saves with a file-size limit, so that
// its write that first reaches the limit kills it (as a kill would at that moment) or fails (as
// a full disk would). A new run on the folder then removes what the save left and finds the old
// or the new order, never neither; a failed save leaves no temporary file behind. Names of the
// folder's own files are never taken as orders.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "app/document/QnlOrderServices.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLZipArchive.h"
#include "tests/casting/OrderFixture.h"

namespace {

class OrderSaveInterrupted : public OrderFixture {
protected:
    // Many orders in the index, so that the index outgrows the order's own archive: some limits
    // then stop the save between the archive and the index.
    void FillIndex()
    {
        std::vector<OrderRecord> orders;
        for (int i = 0; i < 200; ++i) {
            OrderRecord r = Order(std::to_string(5000 + i), "Patient " + std::to_string(i), std::to_string(i) + ".zvc");
            r.m_Comment = std::string(300, 'c');
            orders.push_back(r);
        }
        AppendOrders(orders);
    }

    enum class Outcome { kKilled, kSaved, kFailed, kFailedWithLeftovers };

    // Saves the document in a child process whose files may not grow beyond the limit: with
    // kill, the child dies at the write that reaches it; otherwise that write fails.
    Outcome SaveWithLimit(rlim_t limit, bool kill) const
    {
        const pid_t child = fork();
        if (child == 0) {
            std::signal(SIGXFSZ, kill ? SIG_DFL : SIG_IGN);
            const rlimit size{limit, limit};
            setrlimit(RLIMIT_FSIZE, &size);
            const int result = CCastIO().SaveOrder();
            _exit(result == 0 ? 0 : AnyPartFile() ? 2 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status))
            return Outcome::kKilled;
        const int code = WEXITSTATUS(status);
        return code == 0 ? Outcome::kSaved : code == 1 ? Outcome::kFailed : Outcome::kFailedWithLeftovers;
    }

    // The next run of the program on the folder: its start, then Open Order's index check.
    void NextRun()
    {
        Restart();
        QnlRemoveLeftoverParts(m_Folder.string());
        QnlCheckOrderIndex(m_Folder.string());
    }

    bool AnyPartFile() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
            if (entry.path().extension() == ".part")
                return true;
        return false;
    }

    // How many index records name the archive.
    int Listed(const std::string& name)
    {
        int n = 0;
        for (const std::string& listed : IndexNames())
            n += listed == name;
        return n;
    }

    // The order archives in the folder.
    std::set<std::string> Archives() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
            if (entry.path().extension() == ".zvc")
                names.insert(entry.path().filename().string());
        return names;
    }
};

} // namespace

TEST_F(OrderSaveInterrupted, FirstSaveKilledOrOnAFullDiskLeavesTheOrderFindable)
{
    FillIndex();
    const rlim_t indexSize = std::filesystem::file_size(InFolder("Index.tlb"));
    int killedBetween = 0;
    for (const bool kill : {true, false}) {
        for (rlim_t limit = 0; limit < indexSize + 2000; limit += 1500) {
            SCOPED_TRACE(testing::Message() << (kill ? "killed" : "full") << " at " << limit << " bytes");
            NextRun();
            Doc().m_Order = Order("7001", "Interrupted", "");
            Doc().AddObject(nullptr, MakeMesh(40), 0);
            const std::set<std::string> before = Archives();
            const Outcome outcome = SaveWithLimit(limit, kill);
            ASSERT_NE(outcome, Outcome::kFailedWithLeftovers) << "a failed save removes its temporary files";
            // The archive the child wrote, if it got that far.
            std::string written;
            for (const std::string& name : Archives())
                if (!before.count(name))
                    written = name;
            NextRun();
            EXPECT_FALSE(AnyPartFile());
            if (outcome == Outcome::kSaved)
                ASSERT_FALSE(written.empty());
            if (written.empty())
                continue;
            killedBetween += outcome != Outcome::kSaved;
            ASSERT_EQ(Listed(written), 1) << "an archive without its index record is listed again";
            ASSERT_EQ(CCastIO().OpenOrderFile(written), 0);
            EXPECT_EQ(Doc().m_Order.m_Patient, "Interrupted");
            EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
            // Back to the folder as it was for the next limit.
            Doc().DeleteAllObjects();
            CCastIO().DeleteOrder(written);
        }
    }
    EXPECT_GT(killedBetween, 0) << "some limits stop the save between the archive and the index";
}

TEST_F(OrderSaveInterrupted, LaterSaveKilledOrOnAFullDiskKeepsTheOldOrTheNewOrder)
{
    FillIndex();
    Doc().m_Order = Order("7002", "Twice", "");
    Doc().AddObject(nullptr, MakeMesh(30), 0);
    ASSERT_EQ(CCastIO().SaveOrder(), 0);
    const std::string name = Doc().m_Order.m_ArchiveFileName;
    const std::vector<unsigned char> saved = ReadBytes(InFolder(name));
    const rlim_t total = std::filesystem::file_size(InFolder("Index.tlb")) + saved.size();
    std::set<int> seen;
    for (const bool kill : {true, false}) {
        for (rlim_t limit = 0; limit < total; limit += 1500) {
            SCOPED_TRACE(testing::Message() << (kill ? "killed" : "full") << " at " << limit << " bytes");
            WriteBytes(InFolder(name), saved);
            NextRun();
            ASSERT_EQ(CCastIO().OpenOrderFile(name), 0);
            Doc().AddObject(nullptr, MakeMesh(50), 0);
            Doc().m_Order.m_Comment = "second save";
            const Outcome outcome = SaveWithLimit(limit, kill);
            ASSERT_NE(outcome, Outcome::kFailedWithLeftovers) << "a failed save removes its temporary files";
            NextRun();
            EXPECT_FALSE(AnyPartFile());
            ASSERT_EQ(Listed(name), 1);
            ASSERT_EQ(CCastIO().OpenOrderFile(name), 0) << "the old or the new order opens";
            const int objects = Doc().m_Objects.GetCount();
            EXPECT_TRUE(objects == 1 || objects == 2) << objects;
            if (outcome == Outcome::kSaved)
                EXPECT_EQ(objects, 2);
            seen.insert(objects);
        }
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2})) << "the limits cover both the old and the new order";
}

TEST_F(OrderSaveInterrupted, LeftoverTemporaryFilesGoAtTheNextStart)
{
    WriteBytes(InFolder("1700000000.zvc.part"), {1, 2, 3});
    WriteBytes(InFolder("Index.tlb.PART"), {1});
    WriteBytes(InFolder("notes.txt"), {1});
    NextRun();
    EXPECT_FALSE(AnyPartFile());
    EXPECT_FALSE(std::filesystem::exists(InFolder("Index.tlb.PART")));
    EXPECT_TRUE(std::filesystem::exists(InFolder("notes.txt"))) << "other files stay";
}

TEST_F(OrderSaveInterrupted, BookkeepingNamesAreNeverOrders)
{
    // An autosave whose archive name is the autosave itself (or the index, or a temporary file):
    // the recovered order is saved under a new name, never into the file deleted at exit.
    for (const char* bookkeeping : {"autosave.tmp", "Index.tlb", "1700000000.zvc.part", "AUTOSAVE.TMP"}) {
        SCOPED_TRACE(bookkeeping);
        Restart();
        Doc().m_Order = Order("7003", "Kept", bookkeeping);
        Doc().AddObject(nullptr, MakeMesh(6), 0);
        ASSERT_EQ(CCastIO().AutosaveOrder(), 0);
        Restart();
        ASSERT_EQ(CCastIO().LoadAutosave(), 0);
        EXPECT_EQ(Doc().m_Order.m_ArchiveFileName, "") << "the name is not taken";
        Doc().m_Order.m_ArchiveFileName = bookkeeping; // even when it got there some other way
        ASSERT_EQ(CCastIO().SaveOrder(), 0);
        const std::string name = Doc().m_Order.m_ArchiveFileName;
        EXPECT_FALSE(CCastIO::IsBookkeepingName(name)) << name;
        EXPECT_EQ(Listed(name), 1);
        EXPECT_EQ(Listed(bookkeeping), 0);
    }
    // Index records that name bookkeeping files are not listed, not opened and not deleted.
    AppendOrders({Order("1", "A", "autosave.tmp"), Order("2", "B", "index.TLB"), Order("3", "C", "x.zvc.part")});
    for (const char* bookkeeping : {"autosave.tmp", "index.TLB", "x.zvc.part"})
        EXPECT_EQ(Listed(bookkeeping), 0) << bookkeeping;
    ASSERT_TRUE(std::filesystem::exists(InFolder("autosave.tmp")));
    EXPECT_EQ(CCastIO().OpenOrderFile("autosave.tmp"), -1);
    CCastIO().DeleteOrder("Index.tlb");
    EXPECT_TRUE(std::filesystem::exists(InFolder("Index.tlb")));
    EXPECT_TRUE(std::filesystem::exists(InFolder("autosave.tmp")));
}

TEST_F(OrderSaveInterrupted, AnArchiveWithItsOrderRecordAloneIsNoOrder)
{
    // A foreign archive, or one cut after "Info": refused for the "Info2" it lacks, the document
    // empty and without the archive's name, so no later save can replace the archive by nothing.
    CQNLZipWriter zip;
    ASSERT_TRUE(zip.Create(InFolder("1700000001.zvc"), CCastIO::kDefaultOrderPassword));
    std::vector<unsigned char> info;
    CCastIO::BuildInfoRecord(info, Order("7004", "Empty", ""), CCastIO::kObjectsNotStated);
    ASSERT_TRUE(zip.AddEntry("Info", info.data(), info.size()));
    ASSERT_TRUE(zip.Close());
    AppendOrders({Order("7004", "Empty", "1700000001.zvc")});
    EXPECT_EQ(CCastIO().OpenOrderFile("1700000001.zvc"), -1);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 0);
    EXPECT_EQ(Doc().m_Order.m_ArchiveFileName, "");
    std::string ofn;
    CCastIO io;
    EXPECT_EQ(io.OpenOrderArchive(InFolder("1700000001.zvc"), ofn), -1);
    EXPECT_NE(io.m_ArchiveFault.find("lacks \"Info2\""), std::string::npos) << io.m_ArchiveFault;
}
