// The skin files one load reads when files include others (the resource files, the menu XML a
// menu's entries include). Each file is found and parsed once for the load however often the
// include graph reaches it; a file already on the chain of files being read is refused, and the
// includes of one load are bounded in depth and in number, and so is what the load makes of them
// (SkinBounds.h), so that no include graph costs more than a fixed amount of work and memory. One
// load at a time, on the thread that loads.
#pragma once

#include "platform/Platform.h"

#include "core/DuiXml.h"
#include "core/SkinBounds.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class SkinIncludes {
public:
    // One spelling for every name of a file.
    typedef std::function<CString(const CString& name)> Resolve;
    // Reads and parses the file a name gives; FALSE when it is not found or does not parse.
    typedef std::function<BOOL(DuiXmlDocument& document, const CString& name)> Parse;

    // TOO_MUCH: the load has made all it may (Make).
    enum Answer { READ, NOT_READ, INCLUDES_ITSELF, TOO_DEEP, TOO_MANY, TOO_MUCH };

    // Files nest at most this deep below the first, and one load reads at most this many files,
    // counting a file each time it is included (a real skin needs a handful).
    static constexpr int kMaxDepth = SkinBounds::kMaxIncludeDepth;
    static constexpr int kMaxIncludes = SkinBounds::kMaxIncludes;

    // A load makes at most maxMade pieces of what its files describe (Make). With everyInclude, an
    // include of a file read before is given to parse as well, into a document dropped at once,
    // for a parse that counts what a load takes (DuiSystem::LoadXmlFile): its FALSE refuses the
    // include as NOT_READ.
    SkinIncludes(Resolve resolve, Parse parse, int maxMade, BOOL everyInclude = FALSE);

    // Starts reading name at the end of the chain: READ gives its document, valid until the load
    // ends, and the file stays on the chain until Leave. Any other answer leaves the chain as it
    // was. Past the depth, a file that is already being read, past the number of includes of the
    // load and once the load has made all it may, the file is refused without being read.
    Answer Enter(const CString& name, const DuiXmlDocument*& document);
    void Leave();
    // The load is about to make count more pieces of what its files describe (entries, controls):
    // FALSE when that would pass the load's bound, and from then on for the rest of the load; the
    // caller then makes none of them.
    BOOL Make(int count = 1);
    // Whether the refusal of that kind is the first of the load (for a log line once per load).
    BOOL FirstRefusal(Answer answer);
    // Forgets the load: its documents, its chain and its counts.
    void EndLoad();

    // What the load has read so far.
    int Includes() const { return includes_; }
    int Made() const { return made_; }
    size_t FilesRead() const { return documents_.size(); }

private:
    CString KeyOf(const CString& name);

    Resolve resolve_;
    Parse parse_;
    std::unordered_map<CString, CString> keys_;   // name as written -> its file's spelling
    std::unordered_map<CString, std::unique_ptr<DuiXmlDocument>> documents_;   // null: not read
    std::vector<CString> chain_;                  // files being read, outermost first
    int includes_ = 0;
    int maxMade_;
    BOOL everyInclude_;                           // includes after the first are parsed again
    int made_ = 0;                                // what the load has made of its files
    unsigned refusalsLogged_ = 0;                 // a bit for each kind of refusal
};
