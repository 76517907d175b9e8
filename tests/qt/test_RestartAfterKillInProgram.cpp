// Faults the real program survives: killed (SIGKILL) right after Block Out and started again,
// the autosave offer answered Yes brings the order back as it was autosaved, every object
// whole; a damaged order archive and a scan file without a mesh each give a clear message, and
// the program goes on with the next order.
//
// The killed run is this test program started again as a child process with the folder in
// QNL_KILLED_RUN_FOLDER: the test then plays the killed run (new order, insertion direction,
// block-out), writes down what the document holds and waits for its end.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/document/CQNLDocCommandSupport.h"
#include "casting/preparation/CCastBlockOutDlg.h"
#include "casting/preparation/CCastInsertionDirDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "casting/archive/CCastIO.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLZipArchive.h"
#include "tests/qt/NewOrderRun.h"
#include "tests/qt/ProgramRun.h"

namespace {

constexpr char kKilledRunFolder[] = "QNL_KILLED_RUN_FOLDER";

// The settings and the order archive "orders" of both runs in the folder.
void UseOrderArchiveIn(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "orders");
    SetQnlProfilePath(folder / "Casting.ini");
    QnlProfile().WriteProfileInt("Settings", "Startmaxwnd", 0);
    QnlProfile().WriteProfileString("Settings", "ArchivePath", (folder / "orders").string());
}

// Answers the next message box with the button and keeps its text.
void AnswerMessage(QMessageBox::StandardButton button, std::string& text)
{
    WhenModalShown([button, &text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr) << "a message box";
        text = box->text().toStdString();
        ASSERT_NE(box->button(button), nullptr);
        box->button(button)->click();
    });
}

// The archive's entries with their bytes, changed by edit and written back as a sound zip: the
// new archive's bytes.
using ArchiveEntries = std::vector<std::pair<std::string, std::vector<unsigned char>>>;
std::string Rewritten(const std::filesystem::path& archive, const std::function<void(ArchiveEntries&)>& edit)
{
    const std::string password = CCastIO::OrderArchivePassword();
    ArchiveEntries entries;
    {
        CQNLZipReader in;
        if (!in.Open(archive.string(), password))
            return {};
        for (size_t i = 0; i < in.Entries().size(); ++i) {
            std::vector<unsigned char> bytes;
            if (in.Extract(i, bytes, CCastIO::kMaxOrderObjectBytes))
                entries.emplace_back(in.Entries()[i].name, std::move(bytes));
        }
    }
    edit(entries);
    const std::string copy = archive.string() + ".copy";
    CQNLZipWriter out;
    if (!out.Create(copy, password))
        return {};
    for (const auto& [name, bytes] : entries)
        out.AddEntry(name, bytes.data(), bytes.size());
    out.Close();
    std::ifstream file(copy, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(file), {});
    file.close();
    std::filesystem::remove(copy);
    return bytes;
}

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// One line per object, sorted: name, group, number of points and triangles, and the sum of
// its coordinates (x + 2y + 3z).
std::vector<std::string> Contents(CQNLDoc& doc)
{
    std::vector<std::string> lines;
    for (CQNLObject* o : DocumentObjects(doc)) {
        const std::vector<CQNLPt>* points = nullptr;
        int triangles = 0;
        if (auto* cloud = dynamic_cast<CObjPtCloud*>(o))
            points = &cloud->m_Points;
        if (auto* mesh = dynamic_cast<CObjTriMesh*>(o)) {
            points = &mesh->m_Points;
            triangles = mesh->GetNumTriangles();
        }
        double sum = 0;
        for (const CQNLPt& p : points ? *points : std::vector<CQNLPt>())
            sum += p.x + 2.0 * p.y + 3.0 * p.z;
        char line[512];
        std::snprintf(line, sizeof line, "%s|%s|%zu|%d|%.3f", o->GetName().c_str(), o->GetGroupName().c_str(),
                      points ? points->size() : 0, triangles, sum);
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Open Order: the order of the row chosen in the list by a double click; afterChoice runs once
// the list is answered.
void OpenOrderRow(CProgramRun& run, int row, bool& chosen, std::function<void()> afterChoice = {})
{
    chosen = false;
    WhenModalShown([row, &chosen, afterChoice](QWidget* modal) {
        CQNLDialog* list = QnlQtDialogOfWindow(modal);
        ASSERT_NE(list, nullptr);
        auto* rows = ControlOf<QTreeWidget>(*list, 1002);
        ASSERT_NE(rows, nullptr);
        ASSERT_GT(rows->topLevelItemCount(), row);
        const QRect rect = rows->visualItemRect(rows->topLevelItem(row));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        chosen = true;
        if (afterChoice)
            afterChoice();
    });
    run.Choose("Open Order");
    QApplication::processEvents();
}

// The killed run: a new order on the scan, Insertion Direction kept with Enter, Block Out with
// its draft angle; the document's contents go to "autosaved.txt" and the run waits to be
// killed (it gives up after five minutes).
void PlayTheKilledRun(const std::filesystem::path& folder, const std::string& scan)
{
    UseOrderArchiveIn(folder);
    auto* run = new CProgramRun; // never quits: the run ends by the kill
    ASSERT_TRUE(run->started);
    ASSERT_TRUE(CreateOrder(*run, "Ola Berg", scan));
    ASSERT_TRUE(run->Choose("Insertion Direc", "&Preparation"));
    QApplication::processEvents();
    ASSERT_NE(dynamic_cast<CCastInsertionDirDlg*>(QnlActiveElement()), nullptr);
    QTest::keyClick(run->window->Pane(0), Qt::Key_Return);
    QApplication::processEvents();
    WhenModalShown([](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
    });
    ASSERT_TRUE(run->Choose("Block Out", "&Preparation"));
    QApplication::processEvents();
    ASSERT_NE(run->Doc().m_Objects.FindByName("BlockedModel"), nullptr);
    {
        std::ofstream out(folder / "autosaved.part");
        out << run->Doc().m_Order.m_Patient << '\n' << run->Doc().m_Order.m_nState << '\n';
        for (const std::string& line : Contents(run->Doc()))
            out << line << '\n';
    }
    std::filesystem::rename(folder / "autosaved.part", folder / "autosaved.txt");
    for (int i = 0; i < 3000; ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "the run was not killed";
}

// Starts this test program again for the killed run; its process id, or -1.
pid_t StartKilledRun(const std::filesystem::path& folder)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(kKilledRunFolder) + "=" + folder.string());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=RestartAfterKillInProgram.KilledAfterBlockOutComesBackFromTheAutosave";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = -1;
    return posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? pid : -1;
}

} // namespace

TEST(RestartAfterKillInProgram, KilledAfterBlockOutComesBackFromTheAutosave)
{
    const std::string scan = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    if (const char* killedRun = std::getenv(kKilledRunFolder)) {
        PlayTheKilledRun(killedRun, scan);
        return;
    }
    const std::filesystem::path folder = TestTempDir("restart-after-kill");
    const pid_t child = StartKilledRun(folder);
    ASSERT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    int status = 0;
    bool ended = false;
    while (!std::filesystem::exists(folder / "autosaved.txt") && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(std::filesystem::exists(folder / "autosaved.txt")) << "the killed run got through Block Out";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(folder / "orders" / "autosave.tmp")) << "Block Out autosaved";
    std::vector<std::string> autosaved;
    std::string patient, state;
    {
        std::ifstream in(folder / "autosaved.txt");
        std::getline(in, patient);
        std::getline(in, state);
        for (std::string line; std::getline(in, line);)
            autosaved.push_back(line);
    }

    // The next start offers the autosave; Yes brings the order back.
    UseOrderArchiveIn(folder);
    std::string offer;
    AnswerMessage(QMessageBox::Yes, offer);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    for (int i = 0; i < 50 && offer.empty(); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(offer.find("Autosave file"), std::string::npos) << offer;
    EXPECT_EQ(run.Doc().m_Order.m_Patient, patient);
    EXPECT_EQ(std::to_string(run.Doc().m_Order.m_nState), state);
    EXPECT_EQ(Contents(run.Doc()), autosaved) << "every object as it was autosaved";
    auto* blocked = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("BlockedModel"));
    ASSERT_NE(blocked, nullptr);
    CObjTriMesh copy(*blocked);
    const CCastMeshCheckResult check = CheckCastingMesh(&copy);
    EXPECT_EQ(check.multiNeighbourEdges + check.inconsistentNormals, 0) << "the blocked model is whole";
    EXPECT_TRUE(run.Doc().m_bOrderModified) << "the recovered order still asks to be saved";

    // The program goes on: the recovered order is saved as an order of its own.
    ASSERT_TRUE(run.Choose("Save Order"));
    EXPECT_FALSE(run.Doc().m_Order.m_ArchiveFileName.empty());
    EXPECT_FALSE(run.Doc().m_bOrderModified);
}

// A damaged order archive says "Error reading order!" and why, and leaves an empty document;
// the intact archive opens afterwards. A scan file that holds no mesh (a point cloud) says
// "Error loading data!" in New Order, with the file and the reader's reason, and New Order then
// takes the real scan.
TEST(RestartAfterKillInProgram, DamagedArchiveAndScanWithoutAMeshGiveAMessageAndTheProgramGoesOn)
{
    const std::string scan = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    const std::filesystem::path folder = TestTempDir("damaged-inputs");
    UseOrderArchiveIn(folder);
    // A scan file that holds no mesh: a point cloud.
    const std::filesystem::path cloud = folder / "points.ply";
    std::ofstream(cloud) << "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                            "property float z\nend_header\n0 0 0\n1 0 0\n0 1 0\n";

    CProgramRun run;
    ASSERT_TRUE(run.started);
    {
        ASSERT_TRUE(run.Choose("New Order"));
        auto* order = dynamic_cast<CQNLDialog*>(QnlActiveElement());
        ASSERT_NE(order, nullptr);
        std::string message;
        ImportWorkingModel(*order, cloud.string(), [&message] { AnswerMessage(QMessageBox::Ok, message); });
        EXPECT_EQ(message, "Error loading data!\n" + cloud.string() + "\nCause: the file declares no vertices or no faces");
        EXPECT_EQ(run.Doc().m_Objects.FindByName("WorkModel"), nullptr);
        EXPECT_FALSE(order->IsDlgItemEnabled(IDOK)) << "no order without a working model";
        QTest::mouseClick(ControlOf<QPushButton>(*order, IDCANCEL), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(QnlActiveElement(), nullptr);
    }
    ASSERT_TRUE(CreateOrder(run, "Ida Lund", scan)) << "the real scan makes the order";
    ASSERT_TRUE(run.Choose("Save Order"));
    const std::filesystem::path archive = folder / "orders" / run.Doc().m_Order.m_ArchiveFileName;
    ASSERT_TRUE(std::filesystem::is_regular_file(archive));
    const std::vector<std::string> saved = Contents(run.Doc());
    const std::string intact = FileBytes(archive);
    ASSERT_GT(intact.size(), 1000u);

    // Cut short, overwritten in the middle, and a sound zip without "Info2" (a cut file
    // repaired): each names the archive and what is wrong with it.
    std::string overwritten = intact;
    std::fill(overwritten.begin() + overwritten.size() / 3, overwritten.begin() + overwritten.size() / 2, '\x5a');
    const std::string name = archive.filename().string();
    const struct {
        std::string bytes;
        std::string why;
    } damages[] = {{intact.substr(0, intact.size() / 2), "\"" + name + "\" cannot be opened"},
                   {overwritten, "\"" + name + "\" holds a damaged entry"},
                   {Rewritten(archive,
                              [](ArchiveEntries& entries) {
                                  std::erase_if(entries, [](const auto& e) { return e.first == "Info2"; });
                              }),
                    "\"" + name + "\" is not whole: it lacks \"Info2\""}};
    for (const auto& damaged : damages) {
        SCOPED_TRACE(damaged.why);
        std::ofstream(archive, std::ios::binary | std::ios::trunc) << damaged.bytes;
        std::string message;
        bool chosen = false;
        OpenOrderRow(run, 0, chosen, [&message] { AnswerMessage(QMessageBox::Ok, message); });
        EXPECT_TRUE(chosen);
        EXPECT_EQ(message.rfind("Error reading order!\nThe order archive " + damaged.why, 0), 0u) << message;
        EXPECT_EQ(run.Doc().m_Objects.GetCount(), 0) << "nothing half read";
    }
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << intact;
    bool chosen = false;
    OpenOrderRow(run, 0, chosen);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(Contents(run.Doc()), saved) << "the intact archive opens";
}

// Another run saved the order with one object more since this run wrote it: Save Order asks,
// naming what would be lost; No keeps the archive and its index record, Yes saves this run's
// order.
TEST(RestartAfterKillInProgram, SaveOverAnArchiveThatHoldsMoreAsksFirst)
{
    const std::string scan = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    const std::filesystem::path folder = TestTempDir("save-over-more");
    UseOrderArchiveIn(folder);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(CreateOrder(run, "Ida Lund", scan));
    ASSERT_TRUE(run.Choose("Save Order"));
    const std::string name = run.Doc().m_Order.m_ArchiveFileName;
    const std::filesystem::path archive = folder / "orders" / name;
    const int objects = run.Doc().m_Objects.GetCount();
    ASSERT_GT(objects, 0);

    // The other run's save: a copy of the first object as one more entry, which "Info" counts.
    const std::string grown = Rewritten(archive, [objects](ArchiveEntries& entries) {
        for (auto& [entry, bytes] : entries)
            if (entry == "Info")
                bytes[bytes.size() - 4] = static_cast<unsigned char>(objects + 1);
        entries.insert(entries.begin() + objects, {"37Object" + std::to_string(objects), entries.front().second});
    });
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << grown;
    const std::string index = FileBytes(folder / "orders" / "Index.tlb");

    run.Doc().m_bOrderModified = true;
    const std::string question = "The order archive \"" + name +
                                 "\" and its index record hold more than this order: saving replaces them and loses 1 "
                                 "of the " + std::to_string(objects + 1) + " objects it holds.\nSave anyway?";
    std::string message;
    AnswerMessage(QMessageBox::No, message);
    ASSERT_TRUE(run.Choose("Save Order"));
    EXPECT_EQ(message, question);
    EXPECT_EQ(FileBytes(archive), grown) << "No keeps the archive";
    EXPECT_EQ(FileBytes(folder / "orders" / "Index.tlb"), index) << "and its index record";
    EXPECT_TRUE(run.Doc().m_bOrderModified);

    message.clear();
    AnswerMessage(QMessageBox::Yes, message);
    ASSERT_TRUE(run.Choose("Save Order"));
    EXPECT_EQ(message, question);
    EXPECT_FALSE(run.Doc().m_bOrderModified);
    CQNLZipReader saved;
    ASSERT_TRUE(saved.Open(archive.string(), CCastIO::OrderArchivePassword()));
    EXPECT_EQ(saved.Entries().size(), static_cast<size_t>(objects) + 2) << "Yes saves this run's order";
}
