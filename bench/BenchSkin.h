// The skin the dialog measures write and read: generated dialogs of 100, 1,000 and 10,000
// controls of four kinds in turn on a grid, their pictures and font, and where each control lies,
// so that the toolkit and its GDI floor paint the same controls.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace bench {

const int kDialogWidth = 800;
const int kDialogHeight = 400;
const COLORREF kDialogColour = RGB(0x20, 0x30, 0x40);  // its "crbk"
const int kKinds = 4;
const int kPictures = 4;
const int kFadeSteps = 10;  // an image button's fade steps

enum ControlKind { kPictureKind, kTextKind, kButtonKind, kProgressKind };

// One control of the generated dialogs.
struct BenchControl {
    ControlKind kind;
    RECT rect;
    int picture;        // of a picture: which of the kPictures
    std::wstring title; // of a text
};

// Control index of a dialog: one of each kind in turn; beyond the first 1,000 the controls lie
// over those before them, so that every one is painted, and repeat them (a text's title is its
// place on the grid): 10,000 controls are ten times the same 1,000.
BenchControl BenchControlAt(int index);
// The indexes of the dialog of that many controls, or of the 250 controls of one kind of the 1,000.
std::vector<int> DialogIndexes(int controls);
std::vector<int> KindIndexes(int kind);

// The dialog's file and the one-kind dialog's file, from the skin's folder.
std::wstring DialogFile(int controls);
std::wstring KindFile(int kind);
// The pictures' files and the font, as the skin names them.
std::wstring PictureFile(int picture);
std::wstring ButtonFile();
const wchar_t* FontFace();
int FontSize();

// Writes the skin into root (ending with a backslash): its resource file, the dialogs, the idle
// dialog of 20 controls and the pictures.
void WriteSkin(const std::wstring& root);

}  // namespace bench
