// The list, grid and tree filled from code in the benchmark's own process.
#include "RowsMeasures.h"

#include "compound/CompoundLayer.h"
#include "compound/DuiGridCtrl.h"
#include "compound/DuiListCtrl.h"
#include "compound/DuiTreeCtrl.h"
#include "core/DuiSystem.h"
#include "window/DlgBase.h"

#include "BenchFigures.h"

#include <algorithm>
#include <string>

namespace bench {

namespace {

const int kStripFrame = 16;  // the toggle and check-box strips: 6 frames of 16 × 16

// The dialog of one control of a kind, 480 × 400, its rows 30 high.
std::wstring DialogXml(RowsMeasures::Kind kind) {
    std::wstring control;
    switch (kind) {
        case RowsMeasures::kTree:
            control =
                L"<treectrl name=\"rows\" pos=\"10,10,-10,-10\" row-height=\"30\""
                L" img-toggle=\"skins\\strip.bmp\" img-check=\"skins\\strip.bmp\">"
                L"<column width=\"200\"/><column/></treectrl>";
            break;
        case RowsMeasures::kList:
            control =
                L"<listctrl name=\"rows\" pos=\"10,10,-10,-10\" row-height=\"30\""
                L" img-check=\"skins\\strip.bmp\" crsep=\"200,200,200\"/>";
            break;
        default:
            control =
                L"<gridctrl name=\"rows\" pos=\"10,10,-10,-10\" row-height=\"30\" header-height=\"24\">"
                L"<column title=\"name\" width=\"200\"/><column title=\"size\" width=\"100\"/>"
                L"<column title=\"action\"/></gridctrl>";
            break;
    }
    return L"<?xml version=\"1.0\"?><dlg width=\"480\" height=\"400\"><body>" + control + L"</body></dlg>";
}

// Every item's text as long at every count: six digits.
std::wstring Numbered(const wchar_t* prefix, int i) {
    wchar_t digits[16];
    swprintf(digits, 16, L"%06d", i);
    return prefix + std::wstring(digits);
}

// Three levels: every hundredth node at the top, every tenth under the last top node, the rest
// under the last of those; each node with a second cell.
void FillTree(CDuiTreeCtrl& tree, int items) {
    int top = 0, middle = 0;
    for (int i = 0; i < items; ++i) {
        std::wstring text = Numbered(L"node ", i);
        int parent = i % 100 == 0 ? 0 : i % 10 == 0 ? top : middle;
        int handle = tree.InsertNode(parent, L"", text.c_str());
        tree.SetSubItem(handle, 1, L"12 KB");
        if (i % 100 == 0) {
            top = handle;
        } else if (i % 10 == 0) {
            middle = handle;
        }
    }
}

void FillList(CDuiListCtrl& list, int items) {
    for (int i = 0; i < items; ++i) {
        std::wstring title = Numbered(L"row ", i);
        list.AddRow(-1, L"", title.c_str(), L"", L"12:00", -1, 0, L"", -1, L"", L"open", L"", L"", L"", i % 2,
                    0);
    }
}

void FillGrid(CDuiGridCtrl& grid, int items) {
    for (int i = 0; i < items; ++i) {
        std::wstring title = Numbered(L"file ", i);
        int row = grid.AddRow(-1, L"");
        grid.SetCellText(row, 0, title.c_str());
        grid.SetCellText(row, 1, L"12 KB");
        grid.SetCellLink(row, 2, L"open", L"");
    }
}

}  // namespace

RowsMeasures::RowsMeasures(const std::wstring& folder) : root_(folder + L"rows\\") {
    CreateDirectoryW(root_.c_str(), nullptr);
    CreateDirectoryW((root_ + L"xml").c_str(), nullptr);
    CreateDirectoryW((root_ + L"skins").c_str(), nullptr);
    WriteBytes(root_ + L"xml\\resource.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root/>\n");
    WriteBytes(root_ + L"skins\\strip.bmp", Picture(6 * kStripFrame, kStripFrame, 0x808080));
}

const char* RowsMeasures::KindName(Kind kind) {
    static const char* const kNames[kKinds] = {"tree", "list", "grid"};
    return kNames[kind];
}

// Each fill in a dialog of its own, made and shown before the clock starts; the dialog and its
// items stay until the system object goes.
double RowsMeasures::FillOnce(Kind kind, int items, double* paintMs) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(DialogXml(kind).c_str(), nullptr, L"dlg_rows", FALSE);
    CControlBase* control = dialog != nullptr ? dialog->FindControl(L"rows") : nullptr;
    double fillMs = 0;
    if (control != nullptr) {
        SetWindowPos(dialog->GetSafeHwnd(), HWND_TOP, 10, 10, 480, 400, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        UpdateWindow(dialog->GetSafeHwnd());
        double start = NowMs();
        if (kind == kTree) {
            FillTree(*static_cast<CDuiTreeCtrl*>(control), items);
            static_cast<CDuiTreeCtrl*>(control)->GetVisibleRowCount();  // an answer that needs the layout
        } else if (kind == kList) {
            FillList(*static_cast<CDuiListCtrl*>(control), items);
        } else {
            FillGrid(*static_cast<CDuiGridCtrl*>(control), items);
        }
        fillMs = NowMs() - start;
        if (paintMs != nullptr) {
            start = NowMs();
            UpdateWindow(dialog->GetSafeHwnd());
            GdiFlush();
            *paintMs = NowMs() - start;
        }
        dialog->ShowWindow(SW_HIDE);
    }
    return fillMs;
}

// The same number of items in all for every count (kItemsFilled, in fills of the count), all kept
// until the end: every figure stores as much and takes about as long, so that neither the memory
// the items take nor a busy machine's sharing of its time tells the counts apart.
RowsRun RowsMeasures::Fill(Kind kind, int items) {
    AttachCompoundLayer();
    DuiSystem::SetRootPath(root_.c_str());
    new DuiSystem(GetModuleHandleW(nullptr), 2052, L"xml\\resource.xml", 0, 102);
    RowsRun run;
    int fills = std::max(1, kItemsFilled / items);
    double totalMs = 0;
    for (int i = 0; i < fills; ++i) {
        totalMs += FillOnce(kind, items, i + 1 == fills ? &run.paintMs : nullptr);
    }
    run.fillMs = totalMs / fills;
    run.itemUs = totalMs * 1000.0 / (double(fills) * items);
    DuiSystem::Release();
    return run;
}

}  // namespace bench
