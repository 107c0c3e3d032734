// Skins whose loading reads, parses or expands far more than they hold, built at test time and
// shown as the program shows its dialogs, with the compound controls attached: a dialog whose body
// holds panels that each include a file including a large file thousands of times; a list of
// thousands of rows whose texts each expand to the longest text a string reference may give; and
// lists, grids and trees of more rows and items than a process holds controls. Each dialog shows
// within seconds of the test thread's own time and within a fixed memory bound, and its refusal is
// logged once; the largest ordinary dialogs and menus load whole.
// Counts: ZT_LOAD_PANELS panels in the body (scripts/robust runs 16), ZT_LOAD_INCLUDES includes of
// the large file by the file each panel includes (4095), ZT_LOAD_ROWS rows of the list (4000).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "MutationKit.h"
#include "SystemScope.h"
#include "TestKit.h"
#include "compound/CompoundLayer.h"
#include "compound/DuiGridCtrl.h"
#include "compound/DuiListCtrl.h"
#include "compound/DuiTreeCtrl.h"
#include "core/ControlCount.h"
#include "core/SkinBounds.h"
#include "window/DlgBase.h"
#include "window/DuiMenu.h"

using namespace zt::test;

namespace {

// Far above what a healthy load of these dialogs takes on a loaded machine, far below the
// minutes the unbounded loads took.
const DWORD kCpuBoundMs = 30000;
// A list of rows whose texts are as long as a text may be shows and paints within this: a dozen
// rows shown, their texts measured and drawn whole, took seconds at every paint.
const DWORD kLongRowsBoundMs = 3000;

int Count(const char* variable, int ciCount) {
    const char* text = std::getenv(variable);
    return text && *text ? std::atoi(text) : ciCount;
}

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

class SkinLoadBounds : public testing::Test {
protected:
    SkinLoadBounds() : attached_(AttachCompoundLayer()) {}

    // The skin's resource file, with these entries besides the log and the dialog.
    void WriteResource(const std::string& entries = "") {
        skin_.WriteFile(L"xml\\resource.xml", std::string(kXmlHead) +
                                                  "<root><res type=\"cfg\" name=\"logfile\" value=\"load.log\"/>"
                                                  "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>"
                                                  "<res type=\"cfg\" name=\"logFileSize\" value=\"10240\"/>"
                                                  "<res type=\"xml\" name=\"dlg_load\" file=\"xml\\dlg_load.xml\"/>" +
                                                  entries + "</root>");
    }

    void WriteDialog(const std::string& body) {
        skin_.WriteFile(L"xml\\dlg_load.xml", std::string(kXmlHead) +
                                                  "<dlg width=\"400\" height=\"300\" crbk=\"203040\"><body>" + body +
                                                  "</body></dlg>");
    }

    void StartSystem() {
        ASSERT_TRUE(attached_);
        scope_.reset(new SystemScope(skin_.Path()));
        (*scope_)->StartLog();
    }

    // Builds the dialog as the program does, its window hidden; the thread time it took goes to
    // cpuMs.
    CDlgBase* Make(DWORD& cpuMs) {
        const DWORD start = ThreadCpuMs();
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(L"dlg_load", nullptr, L"", FALSE, 0, TRUE);
        cpuMs = ThreadCpuMs() - start;
        return dialog;
    }

    // The dialog made, shown at the screen's corner without activation and painted once; the
    // thread time it all took goes to cpuMs.
    CDlgBase* Show(DWORD& cpuMs) {
        const DWORD start = ThreadCpuMs();
        CDlgBase* dialog = Make(cpuMs);
        if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr) {
            dialog->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            dialog->ShowWindow(SW_SHOWNOACTIVATE);
            RedrawWindow(dialog->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            PumpFor(0);
        }
        cpuMs = ThreadCpuMs() - start;
        return dialog;
    }

    long XmlParsed() const { return (*scope_)->GetSkinCache().GetCounts().xmlRead; }

    std::string Log() const { return ReadFileBytes(skin_.Path(L"load.log")); }

    BOOL attached_;
    ScratchDir skin_;
    std::unique_ptr<SystemScope> scope_;
};

// Each panel of the body includes a file that includes a large file thousands of times: read
// include by include, sixteen panels over 4,095 includes of 400 KB parse 26 GB. Each file is read
// once for the dialog's load, whose panels count together, and what the load reads is bounded.
TEST_F(SkinLoadBounds, PanelsOfADialogIncludingALargeFileThousandsOfTimesReadEachFileOnceAndABoundedSize) {
    const int panels = Count("ZT_LOAD_PANELS", 2);
    const int includes = Count("ZT_LOAD_INCLUDES", 300);
    const size_t largeBytes = 400 * 1024;
    // The large file's panel holds one text; the rest of its bytes are parsed and left unread.
    std::string large = std::string(kXmlHead) + "<div><text name=\"text.large\" pos=\"0,0,20,10\" title=\"t\"/></div>"
                                                 "<pad data=\"";
    large += std::string(largeBytes - large.size() - 3, 'x') + "\"/>";
    skin_.WriteFile(L"xml\\large.xml", large);
    std::string including = std::string(kXmlHead) + "<div>";
    for (int i = 0; i < includes; ++i) including += "<div pos=\"0,0,20,10\" xml=\"large.xml\"/>";
    skin_.WriteFile(L"xml\\including.xml", including + "</div>");
    std::string body;
    for (int i = 0; i < panels; ++i) body += "<div pos=\"0,0,100,100\" xml=\"including.xml\"/>";
    WriteDialog(body);
    WriteResource();
    StartSystem();

    const long parsedBefore = XmlParsed();
    const long long before = PrivateBytes();
    DWORD cpuMs = 0;
    CDlgBase* dialog = Show(cpuMs);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->GetSafeHwnd(), nullptr);
    EXPECT_LT(cpuMs, kCpuBoundMs);
    const long long grown = PrivateBytes() - before;
    std::printf("[robust] a dialog of %d panels including %d times: %lu ms, %lld MB\n", panels, includes,
                cpuMs, grown >> 20);
    // The panels of the including file with their scroll bars, and a tree of each file.
    EXPECT_LT(grown, 128ll << 20) << "grew by " << (grown >> 20) << " MB";
    EXPECT_EQ(3, XmlParsed() - parsedBefore) << "the dialog's file, the including file and the large file, once each";
    EXPECT_NE(dialog->FindControl(L"text.large"), nullptr) << "the first includes are whole";
    DuiSystem::Instance()->RemoveDuiDialog(dialog);

    const std::string refusal = "large.xml failed, one load reads at most " +
                                std::to_string(SkinBounds::kMaxLoadBytes) + " bytes of skin files";
    EXPECT_EQ(1, Occurrences(Log(), refusal)) << LastLines(skin_.Path(L"load.log"), 10);
    // The next load counts afresh.
    cpuMs = 0;
    dialog = Show(cpuMs);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->FindControl(L"text.large"), nullptr);
    DuiSystem::Instance()->RemoveDuiDialog(dialog);
    EXPECT_EQ(2, Occurrences(Log(), refusal));
}

// Every row's title and content name an entry of 65,536 characters: expanded text by text, 4,000
// rows hold half a billion characters. What one load expands is bounded: the first rows keep
// their texts whole, the rest keep the reference as written, and every row is made; the rows
// shown paint the part of their texts a row can show.
TEST_F(SkinLoadBounds, RowsWhoseTextsExpandToTheLongestTextExpandABoundedNumberOfCharacters) {
    const int rows = Count("ZT_LOAD_ROWS", 400);
    const int kLongest = 65536;
    WriteResource("<res type=\"str\" name=\"long\" value=\"" + std::string(size_t(kLongest), 'w') + "\"/>");
    std::string body = "<listctrl name=\"list.rows\" pos=\"0,0,-0,-0\" row-height=\"24\">";
    for (int i = 0; i < rows; ++i) body += "<row title=\"[long]\" content=\"[long]\"/>";
    WriteDialog(body + "</listctrl>");
    StartSystem();

    const long long before = PrivateBytes();
    DWORD cpuMs = 0;
    CDlgBase* dialog = Show(cpuMs);
    ASSERT_NE(dialog, nullptr);
    EXPECT_LT(cpuMs, kLongRowsBoundMs);
    const long long grown = PrivateBytes() - before;
    std::printf("[robust] a list of %d rows of the longest texts: %lu ms, %lld MB\n", rows, cpuMs, grown >> 20);
    // The texts the load expands, the skin's own and the list's paint.
    EXPECT_LT(grown, 48ll << 20) << "grew by " << (grown >> 20) << " MB";
    auto* list = dynamic_cast<CDuiListCtrl*>(dialog->FindControl(L"list.rows"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(rows, list->GetRowCount());
    EXPECT_EQ(kLongest, list->GetRow(0)->title.GetLength()) << "the first rows are whole";
    const CString& last = list->GetRow(rows - 1)->content;
    EXPECT_TRUE(last == L"[long]") << "the last row's content has " << last.GetLength() << " characters";
    DuiSystem::Instance()->RemoveDuiDialog(dialog);
    EXPECT_EQ(1, Occurrences(Log(), "one load expands at most " + std::to_string(SkinBounds::kMaxExpandedCharacters) +
                                        " characters"))
        << LastLines(skin_.Path(L"load.log"), 10);
}

// The largest dialogs and menus people use, every text from the string table: read, expanded and
// made whole, with no refusal (how long 20,000 titles take to paint is not the load's).
TEST_F(SkinLoadBounds, OrdinaryLargeDialogsAndMenusLoadWhole) {
    const int kControls = 20000;
    const int kEntries = 8000;
    WriteResource("<res type=\"str\" name=\"text\" value=\"" + std::string(64, 't') + "\"/>"
                  "<res type=\"xml\" name=\"menu_load\" file=\"xml\\menu_load.xml\"/>");
    std::string body;
    for (int i = 0; i < kControls; ++i) {
        const int x = i % 40 * 10, y = i / 40 % 30 * 10;
        body += "<button name=\"button." + std::to_string(i) + "\" pos=\"" + std::to_string(x) + "," + std::to_string(y) +
                "," + std::to_string(x + 10) + "," + std::to_string(y + 10) + "\" title=\"[text]\"/>";
    }
    WriteDialog(body);
    std::string entries;
    for (int i = 0; i < kEntries; ++i) {
        entries += "<menuitem name=\"entry." + std::to_string(i) + "\" title=\"[text]\"/>";
    }
    skin_.WriteFile(L"xml\\menu_load.xml", std::string(kXmlHead) + "<menu width=\"120\">" + entries + "</menu>");
    StartSystem();

    DWORD cpuMs = 0;
    CDlgBase* dialog = Make(cpuMs);
    ASSERT_NE(dialog, nullptr);
    EXPECT_LT(cpuMs, kCpuBoundMs);
    CControlBase* last = dialog->FindControl(CString(("button." + std::to_string(kControls - 1)).c_str()));
    ASSERT_NE(last, nullptr) << "every control is made\n" << LastLines(skin_.Path(L"load.log"), 10);
    EXPECT_TRUE(dynamic_cast<CControlBaseFont*>(last)->GetTitle() == std::wstring(64, L't').c_str());
    DuiSystem::Instance()->RemoveDuiDialog(dialog);

    // The menu's owner, a dialog of a few controls.
    WriteDialog("<button pos=\"0,0,10,10\"/>");
    dialog = Make(cpuMs);
    ASSERT_NE(dialog, nullptr);
    const int liveWithoutMenu = ControlCount::Live();
    const DWORD start = ThreadCpuMs();
    CDuiMenu* menu = CDuiMenu::Open(dialog, dialog->GetSafeHwnd(), L"menu_load", CPoint(0, 0));
    EXPECT_LT(ThreadCpuMs() - start, kCpuBoundMs);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(size_t(kEntries), menu->GetControls().size());
    EXPECT_TRUE(menu->GetControls().back()->GetName() == CString(("entry." + std::to_string(kEntries - 1)).c_str()));
    menu->DestroyWindow();   // at once, unpainted: the menu and its entries go soon after its window
    EXPECT_TRUE(PumpUntil([&] { return ControlCount::Live() <= liveWithoutMenu; }));
    DuiSystem::Instance()->RemoveDuiDialog(dialog);
    for (const char* refusal : {"one load", "refused", "too many"}) {
        EXPECT_EQ(0, Occurrences(Log(), refusal)) << refusal << "\n" << LastLines(skin_.Path(L"load.log"), 10);
    }
}

struct RowsCase {
    const char* tag;
    const char* element;  // one row (or column) as the skin writes it
    int elements;         // rows, items and columns that element makes
    bool included;        // the control stands in a panel's sub-file
    std::function<int(CControlBase*)> rows;
};

// More rows, items and columns than a process holds controls, or than the files a load includes
// may make: they count as the controls they stand for, the skin makes no more past the bound, says
// so once, and the count falls back when they go.
TEST_F(SkinLoadBounds, RowsAndItemsMadeFromASkinCountAsControls) {
    auto list = [](CControlBase* c) { return dynamic_cast<CDuiListCtrl*>(c)->GetRowCount(); };
    const RowsCase cases[] = {
        {"listctrl", "<row title=\"r\"/>", 1, false, list},
        {"gridctrl", "<row><item title=\"r\"/></row>", 2, false,
         [](CControlBase* c) { return dynamic_cast<CDuiGridCtrl*>(c)->GetRowCount(); }},
        {"treectrl", "<node><item title=\"r\"/></node>", 2, false,
         [](CControlBase* c) { return dynamic_cast<CDuiTreeCtrl*>(c)->GetNodeCount(); }},
        {"listctrl", "<row title=\"r\"/>", 1, true, list},
        {"gridctrl", "<column width=\"10\"/>", 1, true,
         [](CControlBase* c) { return dynamic_cast<CDuiGridCtrl*>(c)->GetColumnCount(); }},
    };
    WriteResource();
    StartSystem();
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.included ? " in a sub-file" : ""));
        const int bound = c.included ? SkinBounds::kMaxIncludedElements : int(ControlCount::kMaxControls);
        const int rows = bound / c.elements + 1000;
        std::string control = std::string("<") + c.tag + " name=\"rows\" pos=\"0,0,-0,-0\" row-height=\"20\">" +
                              "<column title=\"c\"/>";
        for (int i = 0; i < rows; ++i) control += c.element;
        control += std::string("</") + c.tag + ">";
        if (c.included) {
            skin_.WriteFile(L"xml\\rows.xml", std::string(kXmlHead) + "<div>" + control + "</div>");
            WriteDialog("<div pos=\"0,0,-0,-0\" xml=\"rows.xml\"/>");
        } else {
            WriteDialog(control);
        }
        const size_t logged = Log().size();
        DWORD cpuMs = 0;
        CDlgBase* dialog = Show(cpuMs);
        ASSERT_NE(dialog, nullptr);
        EXPECT_LT(cpuMs, kCpuBoundMs);
        CControlBase* made = dialog->FindControl(L"rows");
        ASSERT_NE(made, nullptr);
        const int madeRows = c.rows(made);
        EXPECT_LT(madeRows, rows);
        EXPECT_GT(madeRows, bound / c.elements - 100) << "the first rows are made";
        EXPECT_LE(ControlCount::Live(), ControlCount::kMaxControls + 16);
        DuiSystem::Instance()->RemoveDuiDialog(dialog);
        EXPECT_EQ(0, ControlCount::Live());
        const char* refusal =
            c.included ? "the files included make too many controls" : "controls exist: no more are made";
        EXPECT_EQ(1, Occurrences(Log().substr(logged), refusal)) << LastLines(skin_.Path(L"load.log"), 10);
    }
}

// A program may fill its lists and grids with more rows than skins may make controls: what it adds
// in code is not counted, and the skin's controls are still made.
TEST_F(SkinLoadBounds, RowsAddedInCodeLeaveTheSkinsControlsMade) {
    WriteResource();
    WriteDialog("<listctrl name=\"list\" pos=\"0,0,-0,150\" row-height=\"20\"/>"
                "<gridctrl name=\"grid\" pos=\"0,150,-0,-0\" row-height=\"20\"><column title=\"c\"/></gridctrl>"
                "<button name=\"after\" pos=\"0,0,10,10\"/>");
    StartSystem();
    DWORD cpuMs = 0;
    CDlgBase* filled = Make(cpuMs);
    ASSERT_NE(filled, nullptr);
    auto* list = dynamic_cast<CDuiListCtrl*>(filled->FindControl(L"list"));
    auto* grid = dynamic_cast<CDuiGridCtrl*>(filled->FindControl(L"grid"));
    ASSERT_TRUE(list != nullptr && grid != nullptr);
    const int live = ControlCount::Live();
    const int rows = ControlCount::kMaxControls / 2 + 1000;
    for (int i = 0; i < rows; ++i) {
        list->AddRowShort(-1, L"row", -1, 0, -1, L"", L"", L"", L"", 0);
        grid->SetCellText(grid->AddRow(-1, L""), 0, L"cell");
    }
    EXPECT_EQ(live, ControlCount::Live());
    CDlgBase* next = Make(cpuMs);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->FindControl(L"after"), nullptr) << "the skin's controls are made";
    DuiSystem::Instance()->RemoveDuiDialog(next);
    DuiSystem::Instance()->RemoveDuiDialog(filled);
    EXPECT_EQ(0, Occurrences(Log(), "refused")) << LastLines(skin_.Path(L"load.log"), 10);
}

}  // namespace
