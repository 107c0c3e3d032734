// The generated skin of the dialog measures.
#include "BenchSkin.h"

#include "BenchFigures.h"

#include <cstdio>

namespace bench {

namespace {

// These are the dialog sizes WriteSkin writes, one file each, named through DialogFile.
const int kSizes[] = {100, 1000, 10000};
// 1000 cells make 40 columns by 25 rows of 20x16 cells, which is 800x400, exactly kDialogWidth by
// kDialogHeight.
const int kGridControls = 1000;  // as many as fill the dialog once
const int kColumns = 40;
const int kCellWidth = 20;
const int kCellHeight = 16;

// Each element is built from BenchControlAt, so the XML and any painter that calls BenchControlAt
// put the same control in the same rectangle.
std::string ControlXml(int index) {
    BenchControl control = BenchControlAt(index);
    const RECT& r = control.rect;
    char pos[64];
    // The rectangle is written as left,top,right,bottom pixel edges of the cell, not as a width
    // and height.
    snprintf(pos, sizeof(pos), "pos=\"%ld,%ld,%ld,%ld\"", r.left, r.top, r.right, r.bottom);
    char element[256];
    switch (control.kind) {
        case kPictureKind:
            // The image name pic%d matches the res entries that WriteSkin lists in resource.xml.
            snprintf(element, sizeof(element), "<img name=\"img.%d\" image=\"skin:pic%d\" %s/>", index,
                     control.picture, pos);
            break;
        case kTextKind:
            // %ls prints the wide title through snprintf. Titles are at most three digits, so 256
            // bytes hold the element.
            snprintf(element, sizeof(element), "<text name=\"text.%d\" title=\"%ls\" font=\"small\" %s/>",
                     index, control.title.c_str(), pos);
            break;
        case kButtonKind:
            snprintf(element, sizeof(element), "<imgbtn name=\"button.%d\" image=\"skin:button\" %s/>", index,
                     pos);
            break;
        // kProgressKind is the one kind left of the four that reaches here.
        default:
            snprintf(element, sizeof(element), "<progress name=\"progress.%d\" value=\"50\" %s/>", index,
                     pos);
            break;
    }
    return element;
}

std::string DialogXml(const std::vector<int>& indexes) {
    char head[160];
    snprintf(head, sizeof(head),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"%d\" height=\"%d\" "
             "crbk=\"%02X%02X%02X\">\n<body>\n",
             kDialogWidth, kDialogHeight, GetRValue(kDialogColour), GetGValue(kDialogColour),
             GetBValue(kDialogColour));
    std::string dialog = head;
    for (int index : indexes) {
        dialog += ControlXml(index) + "\n";
    }
    return dialog + "</body>\n</dlg>\n";
}

}  // namespace

BenchControl BenchControlAt(int index) {
    // The cell wraps every 1000 indexes, so index 1234 takes cell 234: column 234 % 40 = 34 at x
    // 680, and row 5 at y 80.
    int cell = index % kGridControls;
    int x = cell % kColumns * kCellWidth;
    int y = cell / kColumns * kCellHeight;
    BenchControl control;
    // The kind follows the index in the repeating order picture, text, button, progress. Since
    // 1000 is a multiple of 4, a cell keeps the same kind in every repeat.
    control.kind = ControlKind(index % kKinds);
    control.rect = {x, y, x + kCellWidth, y + kCellHeight};
    // The picture changes once every four controls: indexes 0-3 use picture 0, indexes 4-7 use
    // picture 1, and index 16 comes back to picture 0.
    control.picture = index / kKinds % kPictures;
    // Only texts get a title, which is the cell number, so a repeated cell shows the same text.
    control.title = control.kind == kTextKind ? std::to_wstring(cell) : std::wstring();
    return control;
}

std::vector<int> DialogIndexes(int controls) {
    std::vector<int> indexes;
    for (int i = 0; i < controls; ++i) {
        indexes.push_back(i);
    }
    return indexes;
}

std::vector<int> KindIndexes(int kind) {
    std::vector<int> indexes;
    // This takes every fourth index from kind upward, below 1000, which is 250 indexes, each of
    // that kind by BenchControlAt's rule.
    for (int i = kind; i < kGridControls; i += kKinds) {
        indexes.push_back(i);
    }
    return indexes;
}

// The paths are relative to the skin root, which WriteSkin and the measures put in front of them.
std::wstring DialogFile(int controls) {
    return L"xml\\dlg_bench" + std::to_wstring(controls) + L".xml";
}

std::wstring KindFile(int kind) {
    return L"xml\\dlg_kind" + std::to_wstring(kind) + L".xml";
}

std::wstring PictureFile(int picture) {
    return L"skins\\pic" + std::to_wstring(picture) + L".bmp";
}

std::wstring ButtonFile() {
    return L"skins\\button.bmp";
}

const wchar_t* FontFace() {
    return L"Tahoma";
}

int FontSize() {
    return 11;
}

// root must end with a backslash, because every path is appended straight onto it. The results of
// CreateDirectoryW are ignored, so folders that already exist are used as they are.
void WriteSkin(const std::wstring& root) {
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW((root + L"xml").c_str(), nullptr);
    CreateDirectoryW((root + L"skins").c_str(), nullptr);
    std::string resource = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n";
    // There is one colour per picture, each read as 0xRRGGBB by Picture. The array's size ties the
    // count to kPictures.
    const DWORD colours[kPictures] = {0x2080E0, 0xE08020, 0x20C060, 0xC02060};
    for (int i = 0; i < kPictures; ++i) {
        char line[160];
        snprintf(line, sizeof(line), "  <res type=\"img\" name=\"pic%d\" file=\"skins\\pic%d.bmp\"/>\n", i,
                 i);
        resource += line;
        WriteBytes(root + PictureFile(i), Picture(kCellWidth, kCellHeight, colours[i]));
    }
    // The button picture is four cells wide.
    WriteBytes(root + ButtonFile(), Picture(4 * kCellWidth, kCellHeight, 0x808080));
    char font[128];
    snprintf(font, sizeof(font), "  <res type=\"font\" name=\"small\" font=\"%ls\" size=\"%d\"/>\n", FontFace(),
             FontSize());
    // Dialogs refer to the names declared here (pic%d, button and small), so renaming one here
    // means changing ControlXml to match.
    resource += "  <res type=\"img\" name=\"button\" file=\"skins\\button.bmp\"/>\n" + std::string(font) +
                "  <res type=\"xml\" name=\"dlg_idle\" file=\"xml\\dlg_idle.xml\"/>\n</root>\n";
    WriteBytes(root + L"xml\\resource.xml", resource);
    // Each size file lists indexes 0 to controls - 1. From 1000 onward, these controls lie over
    // the earlier cells.
    for (int controls : kSizes) {
        WriteBytes(root + DialogFile(controls), DialogXml(DialogIndexes(controls)));
    }
    for (int kind = 0; kind < kKinds; ++kind) {
        WriteBytes(root + KindFile(kind), DialogXml(KindIndexes(kind)));
    }
    std::string idle =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg name=\"dlg_idle\" width=\"300\" "
        "height=\"200\" crbk=\"203040\">\n<body>\n";
    // The idle dialog takes the first 20 controls, all in the grid's top row, from x 0 to x 400.
    for (int i = 0; i < 20; ++i) {
        idle += ControlXml(i) + "\n";
    }
    idle += "</body>\n</dlg>\n";
    WriteBytes(root + L"xml\\dlg_idle.xml", idle);
}

}  // namespace bench
