// One load of skin XML on a thread, and what it may read, parse and expand. A load is what a
// thread reads while the first skin document it read lives: a dialog's file while the dialog
// builds its controls from it, a menu's file while the menu and the files its entries include are
// built, a popup's, a tab page's or a panel's sub-file read on its own. The sub-files of the
// panels written in a dialog's body belong to the dialog's load, those of a menu's entries to the
// menu's. For the whole load, whatever its files say (SkinBounds.h):
// - it reads at most kMaxLoadBytes of skin XML, counting a file each time it is taken, and
//   parses each file once: a file taken again shares the tree parsed first;
// - string references insert at most kMaxExpandedCharacters;
// - the sub-files it includes, and what those make, are counted for LoadingFiles.
// Each kind of refusal is logged once for the load. Everything here belongs to the calling
// thread: another thread's load is its own.
#pragma once

#include "platform/Platform.h"

#include <pugixml.hpp>

#include <memory>

namespace SkinLoad {

// A parsed file, shared by every document of the load that took it.
typedef std::shared_ptr<const pugi::xml_document> Tree;

// A file the load has parsed: its tree (null: it did not parse) and its size in bytes.
struct ParsedFile {
    Tree tree;
    size_t bytes = 0;
};

// The kinds of refusal a load logs once each.
enum Refusal {
    READ_TOO_MUCH,          // the bytes of skin XML
    EXPANDED_TOO_MUCH,      // the characters string references insert
    INCLUDED_ITSELF,        // a sub-file that includes itself,
    INCLUDED_TOO_DEEP,      // sub-files nested too deeply,
    INCLUDED_TOO_OFTEN,     // too many of them,
    INCLUDES_MADE_TOO_MUCH  // too many elements made of them
};

// A document of the calling thread starts to be read: when the thread is in no load, a load
// begins that is the document's (TRUE); it ends when End is given the same document.
BOOL Begin(const void* document);
void End(const void* document);

// The load takes bytes more of skin XML (file names it in the log): FALSE when that would take
// the load past kMaxLoadBytes, and from then on for the rest of the load. Outside a load, TRUE.
BOOL Take(const CString& file, size_t bytes);
// FALSE once the load has been refused a file: it reads nothing more.
BOOL MayRead();
// The file the load parsed under key; FALSE when it has parsed none (nothing is kept outside a
// load).
BOOL FindParsed(const CString& key, ParsedFile& parsed);
void KeepParsed(const CString& key, const ParsedFile& parsed);

// How many characters string references may still insert in the load (all they want outside
// one); an expansion tells what it inserted, and that a reference stayed as written for want of
// room.
size_t ExpansionRoom();
void Expanded(size_t characters);
void RefuseExpansion();

// The sub-files the load entered; whether it is inside one now; the elements they made.
int Includes();
void EnterInclude();
void LeaveInclude();
BOOL InInclude();
int IncludedElements();
void MakeIncludedElement();

// Whether this is the first refusal of that kind in the load (for one log line per load); outside
// a load, always TRUE.
BOOL FirstRefusal(Refusal kind);

}  // namespace SkinLoad
