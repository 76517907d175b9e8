// Every value a number field takes is one the command can run with. Each framework command
// row is started on a small mesh, a cloud and an indexed scan cloud (two of them when one opens
// no dialog), a row offered on CT image stacks also on a stack of a few slices, the manual hole
// filling also on a sheet with a hole, a crown command on the scene it works in (a labelled
// crown over its stump, a stump with a crown file made for it, a stump with its margin line),
// the files a row reads written by the test, and the number fields of the dialogs and tool
// windows it opens are noted, also those that one check box, radio button, list entry or
// "More >>" button enables and those a tool window's route opens (its step buttons one after
// the other, or a way of its own: the wizard's pages), in the window or in a modal dialog a
// step opens (the row's dialogs answered with OK). Then, for each such field and each of its
// two bounds, the row runs again with that field set to the bound and every other value as its
// dialog opened, OK pressed in every dialog. The runs of a row go to a process of their own,
// each in a fresh session: the inputs are small (81 points, the crown scenes a few thousand),
// so that what a run may do is bounded by the input and the values; a run may allocate at most kMemoryCapMiB beyond what the
// process holds when it starts and spend at most kProcessorSeconds of processor time, and a
// watchdog ends it after kWatchdogSeconds (a run on such an input that has not ended by then
// never ends: a hang, not a speed figure). The test names the row, input, dialog, field and bound of
// every run that crashed, hit a cap, never ended or could not set its field (a run that ends
// its process is reported, and the next process goes on after it). A second test names every
// field of the framework's table that no row run drives: there must be none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/archive/CCastIO.h"
#include "casting/archive/CCastLibraryFiles.h"
#include "casting/library/CCastLibraryArchiveWriter.h"
#include "casting/library/CastLibraryParts.h"
#include "ct/CQNLCTImageStack.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLExportData.h"
#include "objects/primitives/CObjCylinder.h"
#include "objects/primitives/CObjPlane.h"
#include "platform/CQNLNumberFields.h"
#include "platform/QnlModelessDialogs.h"
#include "platform/QnlPaths.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "tests/app/CommandRowTable.h"
#include "resources/TelCrownWizardIds.h"
#include "tests/casting/AnatomicCrownSession.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/casting/ImportedCrownScene.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/meshops/fillhole/HoleFixtures.h"
#include "tests/support/CtVolumes.h"
#include "tests/app/StoredSettingsAtEnds.h"
#include "tests/support/OpeningValueRefusals.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

constexpr long kMemoryCapMiB = 1024;
#if defined(__SANITIZE_ADDRESS__)
// The sanitized Debug build runs the program 10 to 20 times slower than the Release build:
// the processor cap and the watchdog of a run grow with it (a run on these inputs is still
// bounded, and a hang still ends inside the sanitized run's entry limit of 30 minutes).
constexpr long kProcessorSeconds = 10 * 60;
constexpr unsigned kWatchdogSeconds = 5 * 240;
#else
constexpr long kProcessorSeconds = 60;
constexpr unsigned kWatchdogSeconds = 240;
#endif
// Dialogs one run answers with OK; a row that opens more gets the later ones cancelled.
constexpr int kDialogsAnswered = 12;
constexpr const char* kRunVariable = "QNL_FIELD_BOUND_RUN";
constexpr const char* kChildTest = "FieldBoundRunChild.DISABLED_RunsTheRowWithTheFieldAtItsBound";

// The inputs a row is started on: a mesh, a cloud of points and a scan's indexed point cloud;
// the rows offered on CT image stacks also on a stack (for them only); the crown commands each on
// the scene it works in (for them only): a labelled crown over its stump and wall, a stump as
// the model with a crown file made for it, a stump with its margin line; the manual hole
// filling also on a sheet with a hole and the hole's border.
constexpr int kInputCount = 8;
constexpr int kStackInput = 3;
constexpr int kCrownInput = 4;
constexpr int kImportInput = 5;
constexpr int kWizardInput = 6;
constexpr int kHoleInput = 7;
constexpr const char* kInputs[kInputCount] = {"a mesh",
                                              "a cloud",
                                              "an indexed cloud",
                                              "a CT stack",
                                              "a crown over its stump",
                                              "a stump with a crown file made for it",
                                              "a stump with its margin line",
                                              "a sheet with a hole and its border"};
// The crown library's molar, "16" in the wizard's tooth list.
constexpr int kLibraryMolar = 5;

// One run: the row, the object it starts on, the dialog (its place among the modal dialogs the
// run opens, its template and caption), the field and the text typed into it.
struct CBoundRun {
    int command = 0;
    // The input: its kind (kInputs) and whether the row starts with two of them.
    int input = 0;
    bool two = false;
    int dialog = 0;
    int templateId = 0;
    int field = 0;
    // The control the user works first to enable or show the field (0 none) and, for a list,
    // the entry chosen in it (-1 a click).
    int switchId = 0;
    int switchEntry = -1;
    // A tool window's field that its route opens: the number of the route's steps worked first
    // (0 none) and whether the field is in a modal dialog the last of them opens.
    int steps = 0;
    bool inModal = false;
    std::string value;
    std::string caption;

    std::string Name() const
    {
        std::string name = StrFormat("command %d on %s, dialog %d \"%s\" field %d at \"%s\"", command,
                                     two ? (std::string("two ") + kInputs[input] + "s").c_str() : kInputs[input],
                                     templateId, caption.c_str(), field, value.c_str());
        if (steps)
            name += StrFormat(inModal ? " (in the dialog step %d of the tool window's route opens)"
                                      : " (the tool window's route worked to step %d)",
                              steps);
        if (switchId)
            name += switchEntry < 0 ? StrFormat(" (control %d clicked)", switchId)
                                    : StrFormat(" (entry %d of control %d chosen)", switchEntry, switchId);
        return name;
    }
    // The run as one line of text for the child's environment (the caption last: it may hold
    // the separator).
    std::string Encode() const
    {
        return StrFormat("%d|%d|%d|%d|%d|%d|%d|%d|%d|%s|%s", command, input + (two ? 8 : 0), dialog, templateId, field,
                         switchId, switchEntry, steps, inModal ? 1 : 0, value.c_str(), caption.c_str());
    }
    static CBoundRun Decode(const std::string& text)
    {
        CBoundRun run;
        std::vector<std::string> parts;
        size_t from = 0;
        for (int i = 0; i < 10; ++i) {
            const size_t bar = text.find('|', from);
            parts.push_back(text.substr(from, bar - from));
            from = bar == std::string::npos ? text.size() : bar + 1;
        }
        run.command = std::atoi(parts[0].c_str());
        run.input = std::atoi(parts[1].c_str()) % 8;
        run.two = std::atoi(parts[1].c_str()) >= 8;
        run.dialog = std::atoi(parts[2].c_str());
        run.templateId = std::atoi(parts[3].c_str());
        run.field = std::atoi(parts[4].c_str());
        run.switchId = std::atoi(parts[5].c_str());
        run.switchEntry = std::atoi(parts[6].c_str());
        run.steps = std::atoi(parts[7].c_str());
        run.inModal = parts[8] == "1";
        run.value = parts[9];
        run.caption = text.substr(from);
        return run;
    }
};

// A field's bound as the user types it.
std::string BoundText(const CQNLNumberField& f, double v)
{
    return f.integer ? StrFormat("%.0f", v) : StrFormat("%.17g", v);
}

CQNLObject* MakeInput(int input, float z, const std::string& name);

// The number of points of an input sheet.
int SheetPoints()
{
    std::unique_ptr<CQNLObject> sheet(MakeInput(0, 0.0f, ""));
    return static_cast<int>(static_cast<CObjTriMesh*>(sheet.get())->m_Points.size());
}

// The crown scenes stand on MakeStump's stump (radius 3 mm, 4 mm of wall from z 0, a round cap
// to z 7); the highest point of its cap, where the user picks it.
constexpr float kStumpTip[3] = {0.0f, 0.0f, 7.0f};

// The files the runs read, written by the test: a voxel model of 8 x 8 x 8 voxels 0.1 mm
// apart holding a sphere of grey values (a CT stack's source, and the voxel model Optimize
// Contour reads), a normals file of the sheet's points (Mesh Point-Normals), a crown made for
// the stump (its fitting surface the cap above a level 2 mm under the tip, as a crown designed
// elsewhere is seated) and the crown library with one molar (the wizard's tooth list).
std::filesystem::path InputFile(const char* name)
{
    static const std::filesystem::path dir = TestTempDir("field-bound-inputs");
    const std::filesystem::path path = dir / name;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        return path;
    const std::string file = name;
    if (file == "sphere.rek") {
        ct_volume::WriteBytes(path, ct_volume::RekBytes(ct_volume::MakeSphere(8, 8, 2.5f), 100.0f, 100.0f));
    } else if (file == "crown.stl") {
        CObjTriMesh stump, crown;
        MakeStump(stump);
        const float axis[3] = {kStumpTip[0], kStumpTip[1], kStumpTip[2] - 2.0f};
        if (SampleCrown(stump, axis, 12, 48, 4.0f, crown))
            CQNLExportData().WriteBinarySTL(path.string(), &crown);
    } else if (file == "sheet.stl") {
        std::unique_ptr<CQNLObject> sheet(MakeInput(0, 0.0f, "Model"));
        CQNLExportData().WriteBinarySTL(path.string(), static_cast<CObjTriMesh*>(sheet.get()));
    } else if (file == "SurfData.bin") {
        CObjTriMesh tooth;
        if (MakeLibraryTooth(kLibraryMolar, &tooth) == 0)
            WriteLibraryArchive(dir, CCastIO::kDefaultLibraryPassword,
                                {{LibraryToothFiles[kLibraryMolar], CCastLibraryArchiveWriter::EncodePart(tooth, true)}});
    } else {
        std::ofstream out(path);
        for (int i = 0; i < SheetPoints(); ++i)
            out << "0 0 1\n";
    }
    return path;
}

// The files a row's file dialogs are answered with, in order (the other rows' file dialogs
// are cancelled).
std::deque<std::vector<std::string>> FileAnswers(int command)
{
    if (command == 32886) // Mesh Point-Normals
        return {{InputFile("Input.nrv").string()}};
    if (command == 33323) // Optimize Contour
        return {{InputFile("sphere.rek").string()}};
    if (command == 33709) // Import Crown
        return {{InputFile("crown.stl").string()}};
    return {};
}

// Whether the row is offered on CT image stacks (it runs on the stack input as well).
bool TakesStacks(int command)
{
    const CQNLCommandRowData* data = CQNLCommandRows::Get().FindData(command);
    return data && std::find(data->stage1Types.begin(), data->stage1Types.end(), int(CQNLObject::kCTImageStack)) !=
                       data->stage1Types.end();
}

// The program's own commands whose dialogs hold number fields (run through the program as
// the menu runs them, on the mesh input only): the options.
constexpr int kProgramCommands[] = {32829};
// The tool windows of rows the row table does not hold: Translate, Scale, Rotate.
constexpr int kToolWindowCommands[] = {32911, 32921, 32927};
constexpr int kEvaluation = 33190;

bool IsProgramCommand(int command)
{
    return std::find(std::begin(kProgramCommands), std::end(kProgramCommands), command) != std::end(kProgramCommands);
}

// The casting program's crown commands whose dialogs hold number fields, each on the input of
// its scene only, run as the user starts them: Anatomic Reduction and Import Crown from the
// menu; the telescopic crown wizard (its menu command) as the margin line's definition opens it
// once the line is accepted.
struct CCrownCommand {
    int command;
    int input;
};
constexpr CCrownCommand kCrownCommands[] = {{33683, kCrownInput}, {33709, kImportInput}, {33672, kWizardInput}};
constexpr int kWizardCommand = 33672;
// The manual hole filling runs on the sheet with a hole as well.
constexpr int kManualFilling = 33433;

const CCrownCommand* FindCrownCommand(int command)
{
    for (const CCrownCommand& c : kCrownCommands)
        if (c.command == command)
            return &c;
    return nullptr;
}

bool IsCrownCommand(int command)
{
    return FindCrownCommand(command) != nullptr;
}

bool InputFits(int command, int input)
{
    if (IsProgramCommand(command))
        return input == 0;
    if (const CCrownCommand* crown = FindCrownCommand(command))
        return crown->input == input;
    if (input == kHoleInput)
        return command == kManualFilling;
    return input < kCrownInput && (input != kStackInput || TakesStacks(command));
}

// An input of the kind: an 8 x 8 sheet, 0.75 mm apart, with a bump of 1 mm in its middle
// (lifted by z), or its points; or the CT stack of the sphere's voxel model.
CQNLObject* MakeInput(int input, float z, const std::string& name)
{
    if (input == kStackInput) {
        auto* stack = new CQNLCTImageStack;
        stack->OpenVoxelFile(InputFile("sphere.rek"));
        stack->SetName(name);
        return stack;
    }
    auto* sheet = new CObjTriMesh;
    MakeSheet(*sheet, 8, 8, 0.75f);
    for (CQNLPt& p : sheet->m_Points) {
        const float dx = p.x - 2.625f, dy = p.y - 2.625f;
        p.z = z + std::exp(-(dx * dx + dy * dy) / 2.0f);
    }
    sheet->CalcBoundingBox();
    sheet->CalcNormals();
    sheet->SetName(name);
    if (input == 0)
        return sheet;
    CQNLObject* out = nullptr;
    if (input == 1) {
        auto* cloud = new CObjPtCloud;
        cloud->m_Points = sheet->m_Points;
        cloud->m_bHasNormals = true;
        cloud->CalcBoundingBox();
        out = cloud;
    } else {
        auto* cloud = new CObjPointCloud(0, true);
        for (const CQNLPt& p : sheet->m_Points)
            cloud->AddPoint(p.x, p.y, p.z);
        cloud->CalcBoundingBox();
        out = cloud;
    }
    out->SetName(name);
    delete sheet;
    return out;
}

// The sheet with a hole: the fan of triangles round its vertex at (2.25, 2.25) taken out.
void MakeHole(CObjTriMesh& sheet)
{
    CutTriangles(sheet, [](const float* c) { return std::hypot(c[0] - 2.25f, c[1] - 2.25f) < 0.6f; });
    sheet.UpdateEdges();
}

// A number field of a dialog as it opened.
struct CSeenField {
    int dialog = 0;
    int templateId = 0;
    std::string caption;
    // The field with the range its dialog holds now (a tool window's range may follow its state).
    CQNLNumberField field;
    int switchId = 0;
    int switchEntry = -1;
    int steps = 0;
    bool inModal = false;
};

// A control the user works to change what a dialog offers: a check box, a radio button or a
// "More >>" button is clicked, a list gets another entry chosen. Nested dialogs it may open are closed by the
// user, the script of the run's own dialogs untouched.
void WorkSwitch(CQNLDialog& d, int id, int entry)
{
    std::deque<std::function<void(CQNLDialog&)>> script;
    script.swap(HeadlessDialogs().m_ModalScript);
    if (entry < 0)
        d.UserClick(id);
    else
        d.UserSelect(id, entry);
    script.swap(HeadlessDialogs().m_ModalScript);
}

// The dialog's number field as it holds it now, its message left out (a tool window's own
// message lives with the window).
CQNLNumberField HeldField(const CQNLDialog& d, int id)
{
    CQNLNumberField field = *d.NumberField(id);
    field.rangeText = nullptr;
    return field;
}

bool IsNumberFieldShown(const CQNLDialog& d, const CQNLControlState& c)
{
    return c.enabled && c.visible && QnlFindNumberField(d.GetTemplateId(), c.tmpl.id, d.GetWindowText());
}

// A tool window's step button: a push button other than OK, Cancel and "More >>" / "<< Less"
// (a calculation whose result opens the next fields).
bool IsStepButton(const CQNLControlState& c)
{
    return c.tmpl.kind == CQNLControlKind::kPushButton && c.tmpl.id != IDOK && c.tmpl.id != IDCANCEL &&
           c.text.find(">>") == std::string::npos && c.text.find("<<") == std::string::npos;
}

// The tool window's step buttons in the window's order.
std::vector<int> StepButtons(const CQNLDialog& d)
{
    std::vector<int> steps;
    for (const CQNLControlState& c : d.GetControls())
        if (IsStepButton(c))
            steps.push_back(c.tmpl.id);
    return steps;
}

// One thing the user does in a tool window on the way to its later fields: a button clicked
// (entry -1), a list's or tab's entry chosen.
struct CRouteStep {
    int id = 0;
    int entry = -1;
};

// The tool windows whose later fields the user reaches by a way of their own, and the button
// that then runs what a field was typed for. The telescopic crown wizard: Next to the wall's
// page and to the outer surface, the library's molar chosen, Next to freeforming and to the
// reduction, its second tab (full reduction), back to the outer surface, the offset tab and
// Next to the lingual band; a field is run by the page's Next (or Finish).
struct CWindowRoute {
    int templateId;
    int run;
    std::vector<CRouteStep> steps;
};
const CWindowRoute kWindowRoutes[] = {
    {546,
     IDC_TCW_NEXT,
     {{IDC_TCW_NEXT, -1},
      {IDC_TCW_NEXT, -1},
      {IDC_TCW_LIBRARY, 0},
      {IDC_TCW_TOOTH, kLibraryMolar},
      {IDC_TCW_NEXT, -1},
      {IDC_TCW_NEXT, -1},
      {IDC_TCW_REDUCTION_TAB, 1},
      {IDC_TCW_BACK, -1},
      {IDC_TCW_BACK, -1},
      {IDC_TCW_OUTER_TAB, 1},
      {IDC_TCW_NEXT, -1}}},
};

const CWindowRoute* FindWindowRoute(int templateId)
{
    for (const CWindowRoute& r : kWindowRoutes)
        if (r.templateId == templateId)
            return &r;
    return nullptr;
}

// The tool window's route: its own one, else its step buttons in the window's order, each
// clicked.
std::vector<CRouteStep> RouteOf(const CQNLDialog& d)
{
    if (const CWindowRoute* route = FindWindowRoute(d.GetTemplateId()))
        return route->steps;
    std::vector<CRouteStep> steps;
    for (int id : StepButtons(d))
        steps.push_back({id, -1});
    return steps;
}

// One step of a tool window's route, worked when its control is enabled and shown; each modal
// dialog the step opens is handed to `modal` (when set) and then answered with OK.
void WorkStep(CQNLDialog& d, const CRouteStep& step, const std::function<void(CQNLDialog&)>& modal)
{
    const CQNLControlState* c = d.FindControl(step.id);
    if (!d.IsWindow() || !c || !c->enabled || !c->visible)
        return;
    std::deque<std::function<void(CQNLDialog&)>> script;
    for (int i = 0; i < kDialogsAnswered; ++i)
        script.push_back([modal](CQNLDialog& m) {
            if (modal)
                modal(m);
            m.UserClick(IDOK);
        });
    script.swap(HeadlessDialogs().m_ModalScript);
    if (step.entry < 0)
        d.UserClick(step.id);
    else
        d.UserSelect(step.id, step.entry);
    script.swap(HeadlessDialogs().m_ModalScript);
}

// The first `count` steps of the tool window's route; the modal dialogs of the last go to
// `modal`.
void WorkRoute(CQNLDialog& d, int count, const std::function<void(CQNLDialog&)>& modal)
{
    const std::vector<CRouteStep> route = RouteOf(d);
    for (int k = 0; k < count && k < static_cast<int>(route.size()); ++k)
        WorkStep(d, route[static_cast<size_t>(k)], k + 1 == count ? modal : nullptr);
}

// The number fields of the dialog as it is, and those that one switch enables or shows (each
// switch worked and then put back) or a tool window's route opens, noted at the place.
void NoteFields(CQNLDialog& d, int place, std::vector<CSeenField>& seen)
{
    // A tool window the user cannot see yet (Import Crown's before the pick) offers nothing.
    if (place < 0 && !d.IsWindowVisible())
        return;
    const auto note = [&](int switchId, int switchEntry, const std::set<int>& before) {
        for (const CQNLControlState& c : d.GetControls())
            if (IsNumberFieldShown(d, c) && !before.count(c.tmpl.id))
                seen.push_back({place, d.GetTemplateId(), d.GetWindowText(), HeldField(d, c.tmpl.id), switchId, switchEntry});
    };
    std::set<int> shown;
    note(0, -1, shown);
    for (const CQNLControlState& c : d.GetControls())
        if (IsNumberFieldShown(d, c))
            shown.insert(c.tmpl.id);
    // A tool window's route, worked step by step: after each step the fields it opened in the
    // window and in the modal dialogs it opened (each answered with OK as it opened).
    const auto noteRoute = [&] {
        if (place >= 0)
            return;
        const std::vector<CRouteStep> route = RouteOf(d);
        for (size_t k = 0; k < route.size() && d.IsWindow(); ++k) {
            const int steps = static_cast<int>(k) + 1;
            WorkStep(d, route[k], [&](CQNLDialog& m) {
                for (const CQNLControlState& c : m.GetControls())
                    if (IsNumberFieldShown(m, c))
                        seen.push_back({place, m.GetTemplateId(), m.GetWindowText(), HeldField(m, c.tmpl.id), 0, -1,
                                        steps, true});
            });
            const size_t before = seen.size();
            note(0, -1, shown);
            for (size_t i = before; i < seen.size(); ++i)
                seen[i].steps = steps;
            for (const CQNLControlState& now : d.GetControls())
                if (IsNumberFieldShown(d, now))
                    shown.insert(now.tmpl.id);
        }
    };
    // The switches as the dialog opened (working one may change the others).
    std::vector<CQNLControlState> switches;
    for (const CQNLControlState& c : d.GetControls())
        if (c.enabled && c.visible &&
            (c.tmpl.kind == CQNLControlKind::kCheckBox || c.tmpl.kind == CQNLControlKind::kRadio ||
             c.tmpl.kind == CQNLControlKind::kDropList || c.tmpl.kind == CQNLControlKind::kComboBox ||
             (c.tmpl.kind == CQNLControlKind::kPushButton && c.text.find(">>") != std::string::npos)))
            switches.push_back(c);
    for (const CQNLControlState& sw : switches) {
        if (!d.IsWindow())
            break;
        const bool list = sw.tmpl.kind == CQNLControlKind::kDropList || sw.tmpl.kind == CQNLControlKind::kComboBox;
        const std::vector<CQNLControlState> was = d.GetControls();
        const int entries = list ? static_cast<int>(sw.items.size()) : 1;
        for (int e = 0; e < entries && d.IsWindow(); ++e) {
            if (list && e == sw.curSel)
                continue;
            WorkSwitch(d, sw.tmpl.id, list ? e : -1);
            note(sw.tmpl.id, list ? e : -1, shown);
            // Back as it was: the list's entry, the check box, the radio group's button.
            if (!d.IsWindow())
                break;
            if (sw.tmpl.kind == CQNLControlKind::kPushButton)
                WorkSwitch(d, sw.tmpl.id, -1); // "<< Less" again
            for (const CQNLControlState& c : was) {
                const CQNLControlState* now = d.FindControl(c.tmpl.id);
                if (!now || !now->enabled || !now->visible)
                    continue;
                if (list && c.tmpl.id == sw.tmpl.id && now->curSel != c.curSel && c.curSel >= 0)
                    WorkSwitch(d, c.tmpl.id, c.curSel);
                if ((c.tmpl.kind == CQNLControlKind::kCheckBox && now->check != c.check) ||
                    (c.tmpl.kind == CQNLControlKind::kRadio && c.check == 1 && now->check != 1))
                    WorkSwitch(d, c.tmpl.id, -1);
            }
        }
    }
    noteRoute();
}

// Whether the row's first stage takes two objects.
bool NeedsTwo(int command)
{
    for (const CRowCase& row : AllRowCases())
        if (row.id == command)
            return row.needsTwo;
    return false;
}

class FieldBoundRunBase : public MeshCommandFixture {
protected:
    // One more input of every kind, 2 mm above (the second of a row that starts with two), a
    // plane and a cylinder.
    void AddOthers(int input, bool two, std::vector<CQNLObject*>& stage1)
    {
        for (int other = 0; other < kStackInput; ++other) {
            CQNLObject* more = MakeInput(other, 2.0f, std::string("Other ") + std::to_string(other));
            Doc().AddObject(nullptr, more, 0);
            if (two && other == input)
                stage1.push_back(more);
        }
        if (two && input == kStackInput) {
            CQNLObject* more = MakeInput(input, 0.0f, "Other stack");
            Doc().AddObject(nullptr, more, 0);
            stage1.push_back(more);
        }
        // A plane across the sheet's middle and a cylinder around its bump, for the stages
        // that ask for them.
        auto* plane = new CObjPlane(0);
        plane->SetCenterPoint(2.625f, 2.625f, 0.5f);
        plane->SetNormal(1.0f, 0.0f, 0.0f);
        plane->SetExtents(8.0f, 8.0f);
        plane->SetName("Plane");
        Doc().AddObject(nullptr, plane, 0);
        auto* cylinder = new CObjCylinder(0);
        cylinder->SetBaseCenter(2.625f, 2.625f, -1.0f);
        cylinder->SetTopCenter(2.625f, 2.625f, 2.0f);
        cylinder->SetRadius(1.5f);
        cylinder->SetName("Cylinder");
        Doc().AddObject(nullptr, cylinder, 0);
    }

    // Runs the row on an input of the kind (two of them with two), the modal dialogs answered
    // by the script (kDialogsAnswered entries; later ones are cancelled). The document holds
    // one more input of every kind, 2 mm above, a plane and a cylinder: a later stage's
    // selection dialog gets the first object it lists. The tool windows the row opened are handed to `window` (with
    // their place in the order they opened) before they close.
    void RunRow(int command, int input, bool two, const std::function<void(int, CQNLDialog&)>& answer,
                const std::function<void(int, CQNLDialog&)>& window)
    {
        QnlDestroyModelessDialogs();
        Doc().DeleteAllObjects();
        Doc().m_Undo.Clear();
        HeadlessDialogs().m_ModalScript.clear();
        HeadlessUI().m_Messages.clear();
        HeadlessUI().m_FileDialogAnswers = FileAnswers(command);
        std::vector<CQNLObject*> stage1;
        const auto add = [this](CQNLObject* object, const char* name) {
            Doc().AddObject(nullptr, object, 0);
            object->SetName(name);
            return object;
        };
        if (input == kCrownInput) {
            CObjTriMesh stump, wall, crown;
            AnatomicCrownSession::MakeScene(stump, wall, crown);
            for (auto [mesh, name] : {std::pair{&stump, "InnerCrown"}, {&wall, "MinWallThickness"}, {&crown, "Anatomic Crown"}})
                add(new CObjTriMesh(*mesh), name);
        } else if (input == kImportInput || input == kWizardInput) {
            auto* model = new CObjTriMesh;
            MakeStump(*model);
            add(model, "FixedModel");
            if (input == kWizardInput) {
                // The margin line as its definition stores it: round the stump's wall 2 mm up.
                auto* margin = new CObjPtCloud;
                MakeCircle(*margin, 3.0f, 2.0f, 120);
                add(margin, "TelCrownPL")->SetGroupName("Defined");
                SetQnlProgramFolder(InputFile("SurfData.bin").parent_path());
                App().m_fAlignFactor = 1.0f;
            }
        } else if (input == kHoleInput) {
            auto* sheet = static_cast<CObjTriMesh*>(MakeInput(0, 0.0f, ""));
            MakeHole(*sheet);
            stage1.push_back(add(sheet, "Input"));
            std::vector<CObjPtCloud*> loops;
            CQNLMeshFunc().GetBorders(sheet, loops);
            std::sort(loops.begin(), loops.end(), [](CObjPtCloud* a, CObjPtCloud* b) { return a->GetNumPoints() < b->GetNumPoints(); });
            for (size_t i = 0; i < loops.size(); ++i)
                if (i == 0)
                    add(loops[i], "Hole");
                else
                    delete loops[i];
        } else {
            stage1.push_back(MakeInput(input, 0.0f, "Input"));
            Doc().AddObject(nullptr, stage1.front(), 0);
        }
        if (input < kCrownInput || input == kHoleInput)
            AddOthers(input, two, stage1);
        for (int i = 0; i < kDialogsAnswered; ++i)
            HeadlessDialogs().m_ModalScript.push_back([answer, i](CQNLDialog& d) { answer(i, d); });
        if (IsProgramCommand(command)) {
            App().OnCommand(static_cast<unsigned>(command));
        } else if (command == kWizardCommand) {
            CQNLToolEntryPoints::Get().Open(Doc(), {EQnlTool::kTelCrownWizard, "Telescopic Crown"});
        } else if (IsCrownCommand(command)) {
            Doc().OnCommand(static_cast<unsigned>(command));
        } else {
            // Evaluation registers onto the reference model its options name: the sheet.
            if (command == kEvaluation) {
                VeltOptions& options = App().m_VeltOptions;
                options.ReferenceFile = InputFile("sheet.stl").string();
                options.ZSegmentation = -10000.0f;
                options.SearchDistance = 1.0f;
            }
            RunOn(command, stage1);
        }
        // Import Crown's window waits for the pick on the model (SHIFT + left button) that
        // seats the crown; the view hands the pick to the window as its element.
        if (input == kImportInput)
            for (CQNLDialog* w : QnlModelessDialogs())
                if (auto* element = dynamic_cast<CQNLInteractionElement*>(w)) {
                    float tip[3] = {kStumpTip[0], kStumpTip[1], kStumpTip[2]};
                    element->OnPick(Doc().m_Objects.FindByName("FixedModel"), 0, 0, tip, MK_SHIFT);
                }
        for (int stage = 0; stage < 3; ++stage) {
            CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
            if (!dlg)
                break;
            const std::vector<CQNLObject*> listed = dlg->GetListedObjects();
            if (listed.empty())
                break;
            dlg->ChooseObjects({listed.front()});
            dlg->OnOK();
        }
        const std::vector<CQNLDialog*> windows = QnlModelessDialogs();
        for (size_t k = 0; k < windows.size(); ++k)
            if (windows[k] != CObjectSelectionDlg::GetOpenDialog())
                window(static_cast<int>(k), *windows[k]);
        CObjectSelectionDlg::CloseAll(Doc());
        // A tool window that asks on closing (Slice Objects' parameters after the slice plane)
        // is answered by the script as well; the windows those answers open are closed then.
        QnlDestroyModelessDialogs();
        HeadlessDialogs().m_ModalScript.clear();
        QnlDestroyModelessDialogs();
        SetQnlProgramFolder({});
    }

    // The number fields of the dialogs the row opens (enabled and shown as the dialog opened
    // or after one switch), each dialog answered with OK with the values it opened with; a
    // tool window's fields are noted at a place below 0 (-1 the first window).
    std::vector<CSeenField> Probe(int command, int input, bool two)
    {
        std::vector<CSeenField> seen;
        const auto note = [this, &seen](int place, CQNLDialog& d) {
            m_Opened.insert(d.GetTemplateId());
            NoteFields(d, place, seen);
        };
        RunRow(
            command, input, two,
            [&note](int i, CQNLDialog& d) {
                note(i, d);
                d.UserClick(IDOK);
            },
            [this, &note](int k, CQNLDialog& d) {
                m_Windows.insert(d.GetTemplateId());
                note(-1 - k, d);
            });
        return seen;
    }

    // The fields the row opens on one input of the kind, or on two when one opens none (or the
    // row's first stage takes two); `two` tells which.
    std::vector<CSeenField> ProbeInput(int command, int input, bool* two)
    {
        const bool both = NeedsTwo(command);
        std::vector<CSeenField> seen = Probe(command, input, both);
        if (seen.empty() && !both && !IsProgramCommand(command) && input < kCrownInput) {
            seen = Probe(command, input, true);
            if (two)
                *two = !seen.empty();
        } else if (two) {
            *two = both;
        }
        return seen;
    }

    // The templates of every dialog and tool window the probes saw open, and of the windows.
    std::set<int> m_Opened, m_Windows;
};

// The framework rows and the program's and crown commands with number fields.
std::vector<int> RowIds()
{
    std::set<int> ids(std::begin(kProgramCommands), std::end(kProgramCommands));
    for (const CCrownCommand& c : kCrownCommands)
        ids.insert(c.command);
    for (const CRowCase& row : AllRowCases())
        ids.insert(row.id);
    ids.insert(std::begin(kToolWindowCommands), std::end(kToolWindowCommands));
    return {ids.begin(), ids.end()};
}

std::string ReadLog(const std::filesystem::path& log)
{
    std::ifstream in(log);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The log's lines from the one that starts with `from` on, at most `count`, indented.
std::string LogLines(const std::string& text, const std::string& from, int count)
{
    std::istringstream lines(text);
    std::string line, out;
    bool on = from.empty();
    while (count > 0 && std::getline(lines, line)) {
        on = on || line.rfind(from, 0) == 0;
        if (on) {
            out += "\n      " + line;
            --count;
        }
    }
    return out;
}

// A child's run k: it writes "begins k" before and "ended k: <fault or nothing>" after.
std::string BeginLine(size_t k)
{
    return StrFormat("[bound run %zu begins]", k);
}
std::string EndLine(size_t k)
{
    return StrFormat("[bound run %zu ended]", k);
}

// Starts a process of this program that makes the runs from `from` on, one after the other,
// each in a fresh session within its own caps; its output goes to the log. The wait status.
int RunChild(const std::vector<CBoundRun>& runs, size_t from, const std::filesystem::path& log)
{
    std::string list;
    for (size_t k = from; k < runs.size(); ++k)
        list += runs[k].Encode() + "\n";
    std::vector<std::string> env;
    // GoogleTest's own variables (a shard of the parent's tests, an output file) stay out.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, kRunVariable, std::strlen(kRunVariable)) != 0 && std::strncmp(*e, "OMP_NUM_THREADS=", 16) != 0 &&
            std::strncmp(*e, "GTEST_", 6) != 0)
            env.push_back(*e);
    env.push_back(StrFormat("%s=%zu\n", kRunVariable, from) + list);
    // The runs' threads stay one, so that the memory a run maps does not grow with the
    // machine's cores.
    env.push_back("OMP_NUM_THREADS=1");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe", filter = std::string("--gtest_filter=") + kChildTest,
                disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    ::close(fd);
    int status = -1;
    if (pid > 0)
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    return status;
}

// Why a child ended during a run (it never wrote the run's end).
std::string DeathOf(int status, const std::string& text, size_t k)
{
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        if (sig == SIGALRM)
            return StrFormat("never ended (stopped after %u s)", kWatchdogSeconds);
        if (sig == SIGXCPU || sig == SIGKILL)
            return StrFormat("used more than %ld s of processor time", kProcessorSeconds);
        return StrFormat("crashed with signal %d (%s)", sig, strsignal(sig)) + LogLines(text, BeginLine(k), 12);
    }
    return StrFormat("ended the process (status %d)", status) + LogLines(text, BeginLine(k), 12);
}

// Makes every run in child processes: a run that ends the process (a crash, a cap, the
// watchdog) is reported, and the next process goes on after it. The faults, one a line.
std::string MakeRuns(const std::vector<CBoundRun>& runs, const std::filesystem::path& log)
{
    std::string faults;
    size_t from = 0;
    while (from < runs.size()) {
        const int status = RunChild(runs, from, log);
        const std::string text = ReadLog(log);
        size_t k = from;
        for (; k < runs.size(); ++k) {
            const size_t end = text.find(EndLine(k));
            if (end == std::string::npos)
                break;
            const size_t eol = text.find('\n', end);
            const std::string fault = text.substr(end + EndLine(k).size(), eol - end - EndLine(k).size());
            if (!fault.empty())
                faults += "\n  " + runs[k].Name() + ":" + fault;
        }
        if (k == runs.size())
            break;
        if (text.find(BeginLine(k)) == std::string::npos) {
            faults += "\n  " + runs[k].Name() + ": the process did not come to it" + LogLines(text, "", 12);
        } else {
            faults += "\n  " + runs[k].Name() + ": " + DeathOf(status, text, k);
        }
        from = k + 1;
    }
    return faults;
}

class FieldBoundRuns : public FieldBoundRunBase, public ::testing::WithParamInterface<int> {};

// Whether a message names a range of numbers (as the range messages do).
bool NamesARange(const std::string& message)
{
    return message.find("between") != std::string::npos;
}

// An allocation the cap refused: noted, then refused as the allocator refuses it.
bool g_bCapHit = false;
void NoteRefusedAllocation()
{
    g_bCapHit = true;
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

// The caps of one run in a child, from what the process holds and has spent now.
void LimitThisRun()
{
    rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    const rlim_t cpu = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1 + kProcessorSeconds);
    rlimit cpuLimit{};
    getrlimit(RLIMIT_CPU, &cpuLimit);
    cpuLimit.rlim_cur = std::min(cpu, cpuLimit.rlim_max);
    setrlimit(RLIMIT_CPU, &cpuLimit);
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory is data too: its build runs without the memory cap.
    long dataKiB = 0;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmData:", 0) == 0)
            dataKiB = std::atol(line.c_str() + 7);
    rlimit dataLimit{};
    getrlimit(RLIMIT_DATA, &dataLimit);
    dataLimit.rlim_cur = std::min(static_cast<rlim_t>(dataKiB + kMemoryCapMiB * 1024) * 1024, dataLimit.rlim_max);
    setrlimit(RLIMIT_DATA, &dataLimit);
    g_bCapHit = false;
    std::set_new_handler(NoteRefusedAllocation);
#endif
    alarm(kWatchdogSeconds);
}

class FieldBoundRunChild : public FieldBoundRunBase {
protected:
    // A fresh session for the next run: the options and profile as the program starts.
    void FreshSession(size_t k)
    {
        CObjectSelectionDlg::CloseAll(Doc());
        m_pLog.reset();
        m_pSession.reset();
        HeadlessUI().Reset();
        HeadlessDialogs().Reset();
        const std::filesystem::path dir = TestTempDir(StrFormat("field-bound-run-%zu", k));
        SetQnlProfilePath(dir / "Casting.ini");
        m_pSession = std::make_unique<CQNLHeadlessSession>();
        App().m_DataPath = dir.string();
        m_pLog = std::make_unique<CMonitorLogCapture>();
    }

    // The run; empty when it reached its field, the field took the bound and no allocation
    // went beyond the cap, else what went wrong.
    std::string Make(const CBoundRun& run)
    {
        bool reached = false;
        std::string refusal, okRefusal;
        // The field gets the bound as the user types it and leaves it (a tool window's handler
        // runs then); OK runs the operation (in a window of its own route, the button the
        // route names).
        const auto type = [&](CQNLDialog& d) {
            if (d.GetTemplateId() != run.templateId || d.GetWindowText() != run.caption)
                return;
            reached = true;
            if (run.switchId)
                WorkSwitch(d, run.switchId, run.switchEntry);
            const size_t before = HeadlessUI().m_Messages.size();
            if (!d.UserSetText(run.field, run.value) || !d.UserLeaveEdit(run.field))
                refusal = "the field cannot be typed into";
            else if (HeadlessUI().m_Messages.size() > before)
                refusal = HeadlessUI().m_Messages.back();
        };
        const auto drive = [&](int place, CQNLDialog& d) {
            if (place != run.dialog)
                return;
            if (run.steps)
                WorkRoute(d, run.steps, run.inModal ? std::function<void(CQNLDialog&)>(type) : nullptr);
            if (run.inModal)
                return;
            type(d);
            const CWindowRoute* route = place < 0 ? FindWindowRoute(d.GetTemplateId()) : nullptr;
            if (reached && route)
                WorkStep(d, {route->run, -1}, nullptr);
        };
        try {
            RunRow(
                run.command, run.input, run.two,
                [&](int i, CQNLDialog& d) {
                    drive(i, d);
                    const size_t before = HeadlessUI().m_Messages.size();
                    d.UserClick(IDOK);
                    // OK checks the field against the range leaving it checked: a range message
                    // now is a second range, the command's own.
                    if (i == run.dialog && reached && refusal.empty() && HeadlessUI().m_Messages.size() > before &&
                        NamesARange(HeadlessUI().m_Messages[before]))
                        okRefusal = HeadlessUI().m_Messages[before];
                },
                [&](int k, CQNLDialog& d) {
                    drive(-1 - k, d);
                    // The route's last step (the wizard's Finish) may have ended the window.
                    const std::vector<CQNLDialog*> open = QnlModelessDialogs();
                    if (std::find(open.begin(), open.end(), &d) != open.end() && d.IsWindow() && d.HasControl(IDOK))
                        d.UserClick(IDOK);
                });
        } catch (const std::exception& e) {
            if (!g_bCapHit)
                return std::string(" the run threw ") + e.what();
        }
        if (g_bCapHit)
            return StrFormat(" an allocation beyond %ld MiB more than the process held was refused", kMemoryCapMiB);
        if (!reached)
            return StrFormat(" the run did not open the dialog at its place %d", run.dialog);
        if (!refusal.empty())
            return " the field refused its bound: \"" + refusal + "\"";
        if (!okRefusal.empty())
            return " the field took its bound and OK refused it: \"" + okRefusal + "\"";
        return "";
    }
};

} // namespace

TEST_P(FieldBoundRuns, EveryNumberFieldOfTheRowRunsAtBothBounds)
{
    const int command = GetParam();
    std::vector<CBoundRun> runs;
    for (int input = 0; input < kInputCount; ++input) {
        if (!InputFits(command, input))
            continue;
        bool two = false;
        for (const CSeenField& s : ProbeInput(command, input, &two))
            for (double bound : {s.field.lo, s.field.hi})
                runs.push_back({command, input, two, s.dialog, s.templateId, s.field.id, s.switchId, s.switchEntry,
                                s.steps, s.inModal, BoundText(s.field, bound), s.caption});
    }
    if (runs.empty())
        return;
    const std::string faults = MakeRuns(runs, TestTempDir(StrFormat("field-bound-runs-%d", command)) / "runs.log");
    EXPECT_TRUE(faults.empty()) << "runs at a bound of a field that did not end well:" << faults;
}

INSTANTIATE_TEST_SUITE_P(Rows, FieldBoundRuns, ::testing::ValuesIn(RowIds()),
                         [](const ::testing::TestParamInfo<int>& info) { return "Command" + std::to_string(info.param); });

// The runs FieldBoundRuns hands to a process of their own: the first run's number, then one
// run a line.
TEST_F(FieldBoundRunChild, DISABLED_RunsTheRowWithTheFieldAtItsBound)
{
    const char* runText = std::getenv(kRunVariable);
    ASSERT_NE(runText, nullptr) << "runs only in the process FieldBoundRuns starts";
    std::istringstream lines(runText);
    std::string line;
    std::getline(lines, line);
    size_t k = std::strtoul(line.c_str(), nullptr, 10);
    for (; std::getline(lines, line); ++k) {
        const CBoundRun run = CBoundRun::Decode(line);
        FreshSession(k);
        std::printf("%s %s\n", BeginLine(k).c_str(), run.Name().c_str());
        std::fflush(stdout);
        LimitThisRun();
        const std::string fault = Make(run);
        alarm(0);
        std::printf("%s%s\n", EndLine(k).c_str(), fault.c_str());
        std::fflush(stdout);
    }
}

class FieldBoundCoverage : public FieldBoundRunBase {};

TEST_F(FieldBoundCoverage, EveryFrameworkFieldIsOpenedByARow)
{
    // A field by its dialog, control and the caption it is declared for.
    using CKey = std::tuple<int, int, std::string>;
    const auto key = [](const CQNLNumberField& f) { return CKey{f.templateId, f.id, f.caption ? f.caption : ""}; };
    std::set<CKey> reached;
    for (int command : RowIds())
        for (int input = 0; input < kInputCount; ++input)
            for (const CSeenField& s : InputFits(command, input) ? ProbeInput(command, input, nullptr) : std::vector<CSeenField>())
                reached.insert(key(s.field));
    std::map<int, std::string> unreached;
    for (const CQNLNumberField& f : QnlFrameworkNumberFields())
        if (!reached.count(key(f)))
            unreached[f.templateId] += StrFormat(" %d%s", f.id, f.caption ? (std::string("(") + f.caption + ")").c_str() : "");
    std::string names;
    for (const auto& [templateId, fields] : unreached)
        names += StrFormat("\n  dialog %d (%s):%s", templateId,
                           m_Opened.count(templateId) ? "opened, the fields disabled or hidden" : "never opened", fields.c_str());
    EXPECT_TRUE(names.empty()) << "fields no row run drives at their bounds:" << names;
    // The probes reached the dialogs: most of the table's fields were driven.
    EXPECT_GT(reached.size(), 200u);
}

// Every modal dialog of the rows opens with the values it keeps at its fields' ends: each row
// is run on each input that fits as the probes run it, the dialogs before the one walked answered
// with OK at their opening values; the walked dialog gets every value it keeps for a number
// field (the members its edits show, as its opener sets them) at the lowest, then at the
// highest end of the field's range. Each field must take the text it shows and OK must take
// them all; the dialog then ends as Cancel (the runs at the bounds are FieldBoundRuns'). Every
// dialog with number fields that a row opens modally is walked so: the list of those whose
// values the walk cannot set is empty.
class DialogEndsWalk : public FieldBoundRunBase {};

TEST_F(DialogEndsWalk, EveryRowDialogTakesItsValuesAtItsFieldsEnds)
{
    std::set<std::string> refused, notKept;
    std::set<int> walked, modal;
    int fields = 0;
    for (int command : RowIds())
        for (int input = 0; input < kInputCount; ++input) {
            if (!InputFits(command, input))
                continue;
            bool two = false;
            // The row's own modal dialogs by their place, and those a step of a tool window's
            // route opens by the window's place and the steps.
            std::set<std::pair<int, int>> targets;
            for (const CSeenField& s : ProbeInput(command, input, &two))
                if ((s.dialog >= 0 && s.steps == 0) || s.inModal)
                    targets.insert({s.dialog, s.steps});
            for (const auto& [place, steps] : targets)
                for (EFieldEnd end : {EFieldEnd::kLowest, EFieldEnd::kHighest}) {
                    const std::string where = StrFormat("command %d on %s, %s ends", command, kInputs[input],
                                                        end == EFieldEnd::kLowest ? "lowest" : "highest");
                    SCOPED_TRACE(where);
                    const auto walk = [&, end](CQNLDialog& d) {
                        const std::vector<int> missing = SetKeptNumbersAtEnds(d, end);
                        if (missing.empty())
                            walked.insert(d.GetTemplateId());
                        for (int id : missing)
                            notKept.insert(StrFormat("%d \"%s\" field %d", d.GetTemplateId(), d.GetWindowText().c_str(), id));
                        ConfirmNotingRefusals(where, d, refused, fields);
                        d.EndDialog(IDCANCEL);
                    };
                    RunRow(
                        command, input, two,
                        [&, place = place](int i, CQNLDialog& d) {
                            modal.insert(d.GetTemplateId());
                            if (i == place)
                                walk(d);
                            else if (i < place || place < 0)
                                d.UserClick(IDOK);
                        },
                        [&, place = place, steps = steps](int k, CQNLDialog& d) {
                            if (-1 - k == place)
                                WorkRoute(d, steps, [&](CQNLDialog& m) {
                                    modal.insert(m.GetTemplateId());
                                    walk(m);
                                });
                        });
                }
        }
    const auto lines = [](const std::set<std::string>& all) {
        std::string out;
        for (const std::string& line : all)
            out += "\n  " + line;
        return out;
    };
    EXPECT_TRUE(notKept.empty()) << "fields whose value the walk cannot set:" << lines(notKept);
    EXPECT_TRUE(refused.empty()) << refused.size() << " values refused at their fields' ends:" << lines(refused);
    // Every dialog of the framework's table that is no tool window is walked (a tool window's
    // template is marked so, or a row opens it as one).
    std::set<std::string> unwalked;
    for (const CQNLNumberField& f : QnlFrameworkNumberFields()) {
        const CQNLDialogTemplate* t = QnlFindDialogTemplate(f.templateId);
        if (t && !(t->style & kDialogToolWindow) && !m_Windows.count(f.templateId) && !walked.count(f.templateId))
            unwalked.insert(StrFormat("%d \"%s\"%s", f.templateId, t->caption.c_str(),
                                      modal.count(f.templateId) ? "" : ", never opened modally"));
    }
    EXPECT_TRUE(unwalked.empty()) << "dialogs the walk could not open at their fields' ends:" << lines(unwalked);
    EXPECT_GT(walked.size(), 60u);
    EXPECT_GT(fields, 200);
}

// The telescopic crown wizard opens its pages with the construction defaults it reads: with a
// first start's, then with every stored default at the lowest and at the highest end of its
// field's range. On each page of its route every number field must take the text it shows,
// every edit whose range follows the crown must take it when left, and no step (Next, a tab)
// may answer with a range message or fail to build the inner crown from the spacings. The
// route must reach every page, except that the
// anatomic crown cannot always be built over the thickest walls (it says which step failed and
// that the library tooth must cover the primary crown): the later pages' values are walked at
// their highest ends once more with the walls' thicknesses as on a first start.
TEST_F(DialogEndsWalk, TheWizardsPagesTakeTheirStoredValuesAtTheirFieldsEnds)
{
    struct CProfile {
        const char* name;
        std::optional<EFieldEnd> end;
        bool firstStartWalls;
        size_t pages;
    };
    const CProfile profiles[] = {{"first start", std::nullopt, false, 6},
                                 {"lowest ends", EFieldEnd::kLowest, false, 6},
                                 {"highest ends", EFieldEnd::kHighest, false, 3},
                                 {"highest ends, walls as at first start", EFieldEnd::kHighest, true, 6}};
    std::set<std::string> refused;
    int fields = 0;
    for (const CProfile& profile : profiles) {
        const std::string where = profile.name;
        SCOPED_TRACE(where);
        PutConstructionDefaults(App(), profile.end);
        if (profile.firstStartWalls) {
            for (const char* key : {"DefMWTGeneral", "DefMWTPL", "DefOffCrownGeneral", "DefOffCrownPL"})
                QnlProfile().DeleteProfileEntry("CASTCONST", key);
            App().LoadConstructionDefaults();
        }
        bool opened = false;
        std::set<std::string> pages;
        RunRow(
            kWizardCommand, kWizardInput, false, [](int, CQNLDialog& d) { d.UserClick(IDOK); },
            [&](int, CQNLDialog& d) {
                if (d.GetTemplateId() != 546)
                    return;
                opened = true;
                const auto check = [&](const std::string& step) {
                    pages.insert(d.GetWindowText());
                    NoteOpeningValueRefusals(where + step, d, refused, fields);
                    NoteOtherEditRefusals(where + step, d, refused, fields);
                };
                check("");
                int k = 0;
                for (const CRouteStep& step : RouteOf(d)) {
                    HeadlessUI().m_Messages.clear();
                    WorkStep(d, step, nullptr);
                    for (const std::string& m : HeadlessUI().m_Messages)
                        if (NamesARange(m) || m.find("inner crown") != std::string::npos)
                            refused.insert(StrFormat("%s: step %d of the route: %s", where.c_str(), k, m.c_str()));
                    check(StrFormat(", after step %d", k++));
                }
            });
        EXPECT_TRUE(opened) << "the wizard did not open";
        EXPECT_GE(pages.size(), profile.pages) << "pages the route reached";
    }
    PutConstructionDefaults(App(), std::nullopt);
    std::string lines;
    for (const std::string& r : refused)
        lines += "\n  " + r;
    EXPECT_TRUE(refused.empty()) << refused.size() << " values refused:" << lines;
    EXPECT_GT(fields, 60);
}
