// The control factories: the 34 built-in element names in their order, exact matching, the
// application's own factories, registration and removal, and the control lookups.
#include "ControlTestKit.h"
#include "control/BasicControls.h"
#include "window/DlgBase.h"

#include <gtest/gtest.h>

namespace {

// Index i of this table must name the factory at position i and the tag GetBuiltinControlTag(i)
// gives, so adding, removing or moving a built-in means changing this table in the same place.
const wchar_t* const kBuiltinNames[] = {
    L"div",      L"layout",     L"nativewnd", L"button",   L"imgbtn",    L"chkbtn",   L"radiobtn",
    L"hidebtn",  L"linkbtn",    L"textbtn",   L"listctrl", L"gridctrl",  L"treectrl", L"area",
    L"frame",    L"imgstr",     L"rect",      L"animateimg", L"scrollv", L"scrollh",  L"selectbox",
    L"img",      L"progress",   L"slider",    L"tabctrl",  L"text",      L"menuitem", L"edit",
    L"richedit", L"combobox",   L"activex",   L"webbrowser", L"flash",   L"mediaplayer",
};

TEST(Factories, TheBuiltinsAreRegisteredFirstInTheirOrder) {
    zt::test::ControlSystem system;
    // The lengths are compared first, so that a name added on one side only fails here instead of
    // shifting every comparison in the loop below.
    ASSERT_EQ(sizeof(kBuiltinNames) / sizeof(kBuiltinNames[0]), size_t(BUILTIN_CONTROL_COUNT));
    // The one record after the built-ins is the test system's own "testctl", so application
    // factories sit after index BUILTIN_CONTROL_COUNT - 1.
    ASSERT_EQ(system->GetControlFactoryCount(), BUILTIN_CONTROL_COUNT + 1);   // and "testctl"
    for (int i = 0; i < BUILTIN_CONTROL_COUNT; ++i) {
        ControlFactoryInfo* factory = system->GetControlFactoryAt(i);
        ASSERT_NE(factory, nullptr);
        EXPECT_STREQ(factory->GetTag(), kBuiltinNames[i]);
        EXPECT_STREQ(GetBuiltinControlTag(i), kBuiltinNames[i]);
        // Each built-in record is expected to carry a null Release.
        EXPECT_EQ(factory->Release, nullptr);
        // Another element's name never builds this one.
        EXPECT_EQ(factory->Create(L"testctl", nullptr, nullptr), nullptr);
    }
}

TEST(Factories, NamesMatchExactlyAndApplicationFactoriesComeAfterTheBuiltins) {
    zt::test::ControlSystem system;
    // Null for both owner arguments still builds the control; the caller owns the result and
    // deletes it.
    CControlBase* control = DuiSystem::CreateControl(L"testctl", nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->IsClass(L"testctl"));
    delete control;
    // Tags match exactly: another case, a trailing blank, the empty name and an unknown tag each
    // give null rather than a near match.
    for (const wchar_t* name : {L"TestCtl", L"testctl ", L"", L"nosuch"}) {
        EXPECT_EQ(DuiSystem::CreateControl(name, nullptr, nullptr), nullptr);
    }
    for (const wchar_t* name : {L"img", L"text", L"imgbtn", L"progress"}) {
        CControlBase* builtin = DuiSystem::CreateControl(name, nullptr, nullptr);
        ASSERT_NE(builtin, nullptr) << zt::test::ToUtf8(name);
        EXPECT_TRUE(builtin->IsClass(name)) << zt::test::ToUtf8(name);
        delete builtin;
    }
    // Each is one small change to a built-in tag (case, a blank on either side, an inserted
    // hyphen, a letter added, dropped or accented), and none of them builds anything.
    for (const wchar_t* name : {L"IMG", L"Text", L"img ", L" img", L"im-g", L"imgbtn2", L"progres", L"text\u00e9"}) {
        EXPECT_EQ(DuiSystem::CreateControl(name, nullptr, nullptr), nullptr) << zt::test::ToUtf8(name);
    }
}

TEST(Factories, RegisteringARecordTwiceKeepsOneAndUnknownNamesAreNotRemoved) {
    zt::test::ControlSystem system;
    int count = system->GetControlFactoryCount();
    ControlFactoryInfo* record = zt::test::NewTestControlFactory();
    system->RegisterControlFactory(record);
    // Registering the same record pointer again is expected to leave one entry, so the count rises
    // by one, not two.
    system->RegisterControlFactory(record);
    EXPECT_EQ(system->GetControlFactoryCount(), count + 1);
    EXPECT_FALSE(system->UnregisterControlFactory(L"nosuch"));
    EXPECT_EQ(system->GetControlFactoryCount(), count + 1);
    // Built-ins are removable by name too, and the rest close up in order: "layout", second in the
    // table, becomes the first record.
    EXPECT_TRUE(system->UnregisterControlFactory(L"div"));
    EXPECT_STREQ(system->GetControlFactoryAt(0)->GetTag(), L"layout");
}

TEST(Factories, ADialogParentIsSetOnTheNewControl) {
    zt::test::ControlSystem system;
    CDlgBase dialog(102);
    CControlBase* control = DuiSystem::CreateControl(L"testctl", nullptr, &dialog);
    ASSERT_NE(control, nullptr);
    // The dialog given as the third argument becomes the control's parent, and GetParentDialog
    // finds it there.
    EXPECT_EQ(control->GetParent(), static_cast<CDuiObject*>(&dialog));
    EXPECT_EQ(control->GetParentDialog(FALSE), &dialog);
    delete control;
}

// Lookup by id falls back on other dialogs' body controls; lookup by name stays in the dialog it
// starts from.
TEST(Lookups, ByIdFallsBackOnOtherDialogsByNameDoesNot) {
    zt::test::ControlSystem system;
    CDlgBase* first = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg><body><testctl name=\"a\" id=\"4001\" pos=\"0,0,10,10\"/>"
        L"</body></dlg>", nullptr, L"first", FALSE);
    CDlgBase* second = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg><base><testctl name=\"framed\" id=\"4003\"/></base>"
        L"<body><testctl name=\"b\" id=\"4002\"/></body></dlg>", nullptr, L"second", FALSE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CControlBase* b = DuiSystem::GetControl(second, L"b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(DuiSystem::GetControl(first, 4002u), b) << "another dialog's body control by id";
    EXPECT_EQ(DuiSystem::GetControl(first, L"b"), nullptr) << "no fallback by name";
    EXPECT_EQ(DuiSystem::GetControl(b, 4002u), b) << "the starting control itself";
    EXPECT_EQ(DuiSystem::GetControl(nullptr, 4002u), nullptr);
    // "framed" lies in the second dialog's base section, which an id lookup reaches only from that
    // dialog.
    EXPECT_EQ(DuiSystem::GetControl(first, 4003u), nullptr) << "frame controls only from their dialog";
    EXPECT_NE(DuiSystem::GetControl(second, 4003u), nullptr);
    EXPECT_EQ(DuiSystem::GetControl(L"second", L"framed"), DuiSystem::GetControl(second, 4003u));
    EXPECT_EQ(DuiSystem::GetControl(L"nosuch", L"b"), nullptr);

    // The handler's operations reach controls under its dialog; a title needs a font control.
    zt::test::RecordingHandler* handler = new zt::test::RecordingHandler;
    ASSERT_TRUE(DuiSystem::RegisterHandler(second, handler));
    EXPECT_EQ(handler->GetControl(L"b"), b);
    // The handler's name lookup is limited to its own dialog, while its id lookup falls back on
    // other dialogs as DuiSystem's does.
    EXPECT_EQ(handler->GetControl(L"a"), nullptr);
    EXPECT_EQ(handler->GetControl(4001u), DuiSystem::GetControl(first, L"a"));
    EXPECT_EQ(handler->GetControlDialog(4001u), first);
    handler->SetTitle(L"b", L"new title");
    EXPECT_EQ(handler->GetTitle(L"b"), CString(L"new title"));
    // An unknown name reads as an empty string rather than failing.
    EXPECT_EQ(handler->GetTitle(L"nosuch"), CString());
    handler->SetVisible(L"b", FALSE);
    EXPECT_FALSE(b->GetVisible());
    handler->SetDisable(L"nosuch", TRUE);   // nothing happens

    // Once its dialog is gone from the system object, the handler leaves its owner alone.
    system->RemoveDuiDialog(second);
    // After the removal the handler finds nothing by name, even though "b" was reached through it
    // before.
    EXPECT_EQ(handler->GetControl(L"b"), nullptr);
    EXPECT_EQ(handler->GetTitle(L"b"), CString());
}

}  // namespace
