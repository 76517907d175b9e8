// No parameter dialog opens with a value it refuses: every framework command row is started on
// a small mesh and on a cloud, and each modal dialog and tool window it opens must take every
// number field as the opener filled it (the check OK makes), before it is cancelled or closed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "platform/CQNLNumberFields.h"
#include "platform/QnlModelessDialogs.h"
#include "tests/app/CommandRowTable.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/OpeningValueRefusals.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

class ParameterDialogDefaults : public MeshCommandFixture {
protected:
    // The next dialogs of one run: each enabled, visible number field's refusal of the text it
    // shows is noted, then the dialog is cancelled.
    void CheckAndCancelDialogs(int command)
    {
        for (int i = 0; i < 4; ++i)
            HeadlessDialogs().m_ModalScript.push_back([this, command](CQNLDialog& d) {
                ++m_nDialogs;
                CheckFields(command, d);
                d.UserClick(IDCANCEL);
            });
    }
    // Each enabled, visible number field's refusal of the text it shows is noted.
    void CheckFields(int command, const CQNLDialog& d)
    {
        NoteOpeningValueRefusals(std::to_string(command), d, m_Refused, m_nFields);
    }
    // The tool windows the row opened (the selection dialog of a later stage is none).
    void CheckToolWindows(int command)
    {
        for (CQNLDialog* d : QnlModelessDialogs())
            if (d != CObjectSelectionDlg::GetOpenDialog()) {
                ++m_nWindows;
                CheckFields(command, *d);
            }
    }

    int m_nDialogs = 0;
    int m_nWindows = 0;
    int m_nFields = 0;
    std::set<std::string> m_Refused;
};

} // namespace

TEST_F(ParameterDialogDefaults, EveryDialogTakesTheValuesItOpensWith)
{
    std::set<int> ids;
    for (const CRowCase& row : AllRowCases())
        ids.insert(row.id);
    ASSERT_GT(ids.size(), 100u);
    for (int id : ids)
        for (bool mesh : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "command " << id << (mesh ? " on a mesh" : " on a cloud"));
            // A row that opened a window of its own (a display tool) closes it before its
            // objects go, as the sweep does between rows.
            QnlDestroyModelessDialogs();
            Doc().DeleteAllObjects();
            Doc().m_Undo.Clear();
            HeadlessDialogs().m_ModalScript.clear();
            auto* sheet = new CObjTriMesh;
            MakeSheet(*sheet, 12, 12, 0.5f);
            sheet->SetName("Sheet");
            CQNLObject* object = sheet;
            if (!mesh) {
                auto* cloud = new CObjPtCloud;
                cloud->m_Points = sheet->m_Points;
                cloud->SetName("Cloud");
                delete sheet;
                object = cloud;
            }
            Doc().AddObject(nullptr, object, 0);
            CheckAndCancelDialogs(id);
            RunOn(id, {object});
            CheckToolWindows(id);
            CObjectSelectionDlg::CloseAll(Doc());
            HeadlessDialogs().m_ModalScript.clear();
        }
    // The walk reached the parameter dialogs: many dialogs with number fields were checked.
    EXPECT_GT(m_nDialogs, 40);
    EXPECT_GT(m_nWindows, 20);
    EXPECT_GT(m_nFields, 60);
    std::string names;
    for (const std::string& r : m_Refused)
        names += "\n  " + r;
    EXPECT_TRUE(m_Refused.empty()) << m_Refused.size() << " values refused as the dialogs opened:" << names;
}
