// What the mutation tests share: seeded, reproducible damage to well-formed inputs, a guard that
// turns a crash or a hang of one input into a report naming the kind, the seed and the input, the
// toolkit log's new lines, and the counts printed for each kind of input.
//
// Inputs per kind: ZT_ROBUST_COUNT (the full run uses 10000), else the small count each test
// gives. Seed: ZT_ROBUST_SEED (28 when unset). ZT_ROBUST_ONLY=n tries input n alone.
#pragma once

#include "TestKit.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace zt::robust {

// A random stream for one input of one kind: the same seed, kind and index give the same stream.
class Rng {
public:
    Rng(const std::string& kind, int index);

    uint32_t Next() { return uint32_t(engine_()); }
    // 0 .. n-1 (0 for n <= 0).
    int Below(int n) { return n > 0 ? int(Next() % uint32_t(n)) : 0; }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T, size_t N>
    const T& Pick(const T (&table)[N]) {
        return table[Below(int(N))];
    }

private:
    std::mt19937 engine_;
};

// Damages bytes in 1 to 4 steps: bit flips, bytes and 32-bit words set to edge values, ranges
// deleted, repeated or filled with noise, the end cut or extended.
void MutateBytes(std::string& bytes, Rng& rng);
// A 32-bit little-endian value at an offset (nothing past the end is written).
void PutU32(std::string& bytes, size_t at, uint32_t value);
void PutU16(std::string& bytes, size_t at, uint16_t value);
// A 32-bit big-endian value at an offset (nothing past the end is written), as PNG writes them.
void PutBigU32(std::string& bytes, size_t at, uint32_t value);
// A value that breaks sizes and counts: 0, 1, -1, sign bits, powers of two near the limits.
uint32_t EdgeValue(Rng& rng);

// What one input did to the code under test.
struct Outcome {
    bool rejected = false;  // the reader refused the input (FALSE, null, an error)
    std::string what;       // what was tried and where it was refused, for the report
};

// New lines of a UTF-8 log file since the last call (the text after the time stamp).
class LogTail {
public:
    // codePage: the file's text encoding; lines are handed out as UTF-8.
    explicit LogTail(const std::wstring& path, UINT codePage = CP_UTF8) : path_(path), codePage_(codePage) {}
    std::vector<std::string> NewLines();
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    UINT codePage_;
    long long offset_ = 0;
    std::string partial_;
};

// One kind's run: tries every input under a guard and prints its counts when it ends.
class MutationRun {
public:
    // ciCount: the count when ZT_ROBUST_COUNT is not set. log may be null (a reader that logs
    // nothing). hangMs: one input running longer is a hang.
    MutationRun(const std::string& kind, int ciCount, LogTail* log, DWORD hangMs = 20000);
    ~MutationRun();
    MutationRun(const MutationRun&) = delete;
    MutationRun& operator=(const MutationRun&) = delete;

    // Tries only the inputs whose index leaves `part` when divided by `parts`, so that one
    // kind's inputs can be shared out among test programs running side by side.
    void TakePart(int part, int parts);

    // Runs `input` for each index (with its own random stream), then for the inputs kept
    // because they once found a fault (their numbers at seed 28). Rejected inputs that leave no
    // log line are counted; with requireLog each is a fault, and the first few are listed.
    void Run(const std::function<Outcome(int index, Rng& rng)>& input, bool requireLog,
             const std::vector<int>& kept = {});

    int Tried() const { return tried_; }
    int Rejected() const { return rejected_; }
    int LogLines() const { return logLines_; }
    // Rejected inputs that left no log line (a fault only with requireLog).
    const std::vector<int>& Unlogged() const { return unlogged_; }
    // Private bytes gained between the first tenth of the inputs and the end.
    long long MemoryGrowth() const { return growth_; }
    void Print() const;

private:
    std::string kind_;
    int count_;
    LogTail* log_;
    DWORD hangMs_;
    int part_ = 0, parts_ = 1;
    int tried_ = 0;
    int rejected_ = 0;
    int logLines_ = 0;
    long long growth_ = 0;
    std::vector<int> unlogged_;
    std::vector<std::string> unloggedWhat_;  // the first few
    std::map<std::string, int> lineKinds_;   // log lines by their text without numbers
    struct Slow {
        DWORD ms;
        int index;
        std::string what;
    };
    std::vector<Slow> slowest_;  // the slowest few inputs, slowest first
    bool printed_ = false;
    bool requireLog_ = false;

    void NoteTime(DWORD ms, int index, const std::string& what);
};

// The process's private bytes (what MutationRun's growth is measured in).
using zt::test::PrivateBytes;

// The highest private byte count seen from its making until Stop, read by a thread of its own
// every few milliseconds.
class PeakPrivateBytes {
public:
    PeakPrivateBytes();
    ~PeakPrivateBytes();
    PeakPrivateBytes(const PeakPrivateBytes&) = delete;
    PeakPrivateBytes& operator=(const PeakPrivateBytes&) = delete;
    // Ends the sampling; the peak seen.
    long long Stop();

private:
    static DWORD WINAPI Sample(LPVOID peak);

    std::atomic<bool> stop_{false};
    std::atomic<long long> peak_;
    HANDLE thread_ = nullptr;
};

// One PNG chunk: its length, type, data and checksum.
std::string PngChunk(const std::string& type, const std::string& data);
// A sound PNG of width x height pixels, 8 bits a sample, of that colour type (6: colour and
// alpha, 3: palette, given), whose pixel bytes are all 0, compressed as far as deflate goes: a
// small file that decodes to width x height x 4 bytes.
std::string ZeroRowsPng(uint32_t width, uint32_t height, uint8_t colourType, const std::string& palette = "");
// Such a PNG of one opaque colour (0xRRGGBB): palette index 0 everywhere. 4000 x 4000 pixels
// take 15 KB of file.
std::string OneColourPng(uint32_t width, uint32_t height, uint32_t colour);

// The number of inputs per kind for a test that tries ciCount in CI.
int InputCount(int ciCount);
unsigned Seed();

// Bytes of a file, and bytes written to a file (FALSE on failure).
std::string ReadBytes(const std::wstring& path);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

}  // namespace zt::robust
