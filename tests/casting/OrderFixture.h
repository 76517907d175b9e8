#pragma once
// A headless application and document with an order folder of its own per test, and helpers to
// restart the session (a new run of the program on the same folder) and to handle raw files.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/document/CQNLHeadlessSession.h"
#include "casting/archive/CCastIO.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "platform/CQNLZipArchive.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/TestSupport.h"

class OrderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessUI().Reset();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_Root = TestTempDir("order-" + name);
        m_Folder = m_Root / "orders";
        std::filesystem::create_directories(m_Folder);
        SetQnlProfilePath(m_Root / "Casting.ini");
        Restart();
    }
    void TearDown() override { m_pSession.reset(); }

    // A new session on the same order folder (as after a restart of the program).
    void Restart()
    {
        m_pSession.reset();
        m_pSession = std::make_unique<CQNLHeadlessSession>();
        m_pSession->App().m_ArchivePath = m_Folder.string();
    }
    CQNLDoc& Doc() { return m_pSession->Doc(); }
    CQNLApp& App() { return m_pSession->App(); }
    std::string InFolder(const std::string& name) const { return (m_Folder / name).string(); }

public:
    static std::vector<unsigned char> ReadBytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static void PutInt(std::vector<unsigned char>& b, int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    }
    static void PutText(std::vector<unsigned char>& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }
    // The entry names of an archive in directory order (none when it does not open).
    static std::vector<std::string> EntryNames(const std::string& path)
    {
        CQNLZipReader zip;
        std::vector<std::string> names;
        if (zip.Open(path, CCastIO::kDefaultOrderPassword))
            for (const auto& e : zip.Entries())
                names.push_back(e.name);
        return names;
    }
    using Entries = std::vector<std::pair<std::string, std::vector<unsigned char>>>;
    // An archive with the given entries, written with the order password.
    static void WriteArchive(const std::string& path, const Entries& entries)
    {
        CQNLZipWriter zip;
        ASSERT_TRUE(zip.Create(path, CCastIO::kDefaultOrderPassword));
        for (const auto& [name, bytes] : entries)
            ASSERT_TRUE(zip.AddEntry(name, bytes.data(), bytes.size()));
        ASSERT_TRUE(zip.Close());
    }
    // Every entry of an archive with its inflated bytes, in directory order.
    static Entries ReadArchive(const std::string& path)
    {
        CQNLZipReader zip;
        Entries entries;
        if (!zip.Open(path, CCastIO::kDefaultOrderPassword))
            return entries;
        for (size_t i = 0; i < zip.Entries().size(); ++i) {
            std::vector<unsigned char> bytes;
            EXPECT_TRUE(zip.Extract(i, bytes, CCastIO::kMaxOrderObjectBytes)) << zip.Entries()[i].name;
            entries.emplace_back(zip.Entries()[i].name, std::move(bytes));
        }
        return entries;
    }
    static int32_t IntAt(const std::vector<unsigned char>& b, size_t offset)
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(b.at(offset + i)) << (8 * i);
        return static_cast<int32_t>(v);
    }

    // Offset of the end record ("PK\5\6") and of the central directory it names.
    struct Directory {
        size_t endRecord = 0;
        size_t start = 0;
    };
    static Directory FindDirectory(const std::vector<unsigned char>& bytes)
    {
        Directory d;
        for (size_t i = bytes.size() - 22 + 1; i-- > 0;)
            if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 5 && bytes[i + 3] == 6) {
                d.endRecord = i;
                d.start = static_cast<size_t>(static_cast<uint32_t>(IntAt(bytes, i + 16)));
                break;
            }
        return d;
    }
    // Sets the end record's two entry counts (this disk, all disks).
    static void SetEndRecordCount(std::vector<unsigned char>& bytes, uint16_t count)
    {
        const Directory d = FindDirectory(bytes);
        for (size_t at : {d.endRecord + 8, d.endRecord + 10}) {
            bytes[at] = static_cast<unsigned char>(count & 0xFF);
            bytes[at + 1] = static_cast<unsigned char>(count >> 8);
        }
    }

    // What an opened order holds, to compare with the saved one: name and vertex count of each
    // object in list order, and the order record's state and texts.
    struct OrderContent {
        std::vector<std::string> objects;
        std::vector<std::string> fields;
        bool operator==(const OrderContent&) const = default;
    };
    static OrderContent ContentOf(CQNLDoc& doc)
    {
        OrderContent c;
        for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext()) {
            auto* mesh = dynamic_cast<CObjTriMesh*>(o);
            c.objects.push_back(o->GetName() + "/" + std::to_string(mesh ? mesh->m_Points.size() : 0));
        }
        const OrderRecord& r = doc.m_Order;
        c.fields = {std::to_string(r.m_nState), r.m_JobId, r.m_Patient, r.m_CreationDate, r.m_Dentist,
                    r.m_Technician, r.m_SaveDate, r.m_SaveTime, r.m_Comment};
        return c;
    }

    // A strip of triangles over the vertices, each vertex with its own state and colour.
    static CObjTriMesh* MakeMesh(int vertices)
    {
        auto* mesh = new CObjTriMesh();
        for (int i = 0; i < vertices; ++i) {
            CQNLPt p;
            p.x = static_cast<float>(i);
            p.y = static_cast<float>(i % 2);
            p.z = static_cast<float>(i * i) * 0.5f;
            p.state = 100 + i;
            p.colour = 0x102030 + i;
            mesh->AddPoint(p);
        }
        for (int i = 0; i + 2 < vertices; ++i) {
            CQNLMeshTri t;
            t.v[0] = i, t.v[1] = i + 1, t.v[2] = i + 2;
            t.flag = -i;
            mesh->AddTriangle(t);
        }
        return mesh;
    }

protected:
    static OrderRecord Order(std::string job, std::string patient, std::string archive, int state = 1)
    {
        OrderRecord r;
        r.m_JobId = std::move(job);
        r.m_Patient = std::move(patient);
        r.m_ArchiveFileName = std::move(archive);
        r.m_nState = state;
        return r;
    }
    // The records of the order folder's index, in file order.
    std::vector<OrderRecord> IndexRecords()
    {
        CCastIO io;
        std::vector<OrderRecord> records;
        io.ReadOrderIndex(InFolder("Index.tlb"), records);
        return records;
    }
    std::vector<std::string> IndexNames()
    {
        std::vector<std::string> names;
        for (const OrderRecord& r : IndexRecords())
            names.push_back(r.m_ArchiveFileName);
        return names;
    }
    // Appends records through the document's order, as first saves do.
    void AppendOrders(const std::vector<OrderRecord>& orders)
    {
        for (const OrderRecord& o : orders) {
            Doc().m_Order = o;
            CCastIO io;
            ASSERT_EQ(io.AppendIndexRecord(), 0);
        }
    }

    std::unique_ptr<CQNLHeadlessSession> m_pSession;
    std::filesystem::path m_Root;
    std::filesystem::path m_Folder;
};
