// The document's file commands: Open, Save and Add Workspace, Import and Export.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/document/QnlOrderServices.h"
#include "objects/io/CQNLExportData.h"
#include "objects/io/CQNLImportData.h"

// Hands workspace, import and export work to an importer or exporter that lives for one call, and
// order saving to the order services. The rows reuse the handlers and return false, so the
// dispatcher redraws afterwards only when its result check refuses the outcome.
void CQNLDoc::OnOpenWorkspace()
{
    CQNLImportData importer(0);
    importer.OpenWorkspace();
}

void CQNLDoc::OnAddWorkspace()
{
    CQNLImportData importer(0);
    importer.AddWorkspace();
}

void CQNLDoc::OnSaveWorkspace()
{
    CQNLExportData exporter;
    exporter.SaveWorkspace();
}

void CQNLDoc::OnImport()
{
    CQNLImportData importer(0);
    importer.ImportObjects();
    // Redraws here because the row for 32870 returns false and so asks the dispatcher for no
    // redraw.
    UpdateAllViews(0);
}

static void RegisterFileCommandRows(CQNLCommandRows& rows)
{
    rows.Register(32809, [](CQNLDoc& doc) {
        doc.OnOpenWorkspace();
        return false;
    });
    rows.Register(33181, [](CQNLDoc& doc) {
        doc.OnAddWorkspace();
        return false;
    });
    rows.Register(32810, [](CQNLDoc& doc) {
        doc.OnSaveWorkspace();
        return false;
    });
    rows.Register(32870, [](CQNLDoc& doc) {
        doc.OnImport();
        return false;
    });
    // Export works on the objects of the first selection stage.
    rows.Register(32876, [](CQNLDoc& doc) {
        // The dispatcher drops stale selections before it runs a row, so m_Selection1 holds only
        // objects still in the document.
        CQNLExportData exporter;
        exporter.ExportSelected(doc.m_Selection1);
        return false;
    });
}

static const CQNLCommandSource kFileCommandRows(RegisterFileCommandRows);

bool CQNLDoc::AskSaveOrder()
{
    return QnlAskSaveOrder(*this);
}

void CQNLDoc::AutoSave()
{
    QnlAutoSaveOrder(*this);
}
