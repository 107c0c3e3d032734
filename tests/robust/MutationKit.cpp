// Seeded damage, the crash and hang guard, log tails and the printed counts of the mutation tests.
#include "MutationKit.h"

#include <psapi.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <tuple>

namespace zt::robust {

namespace {

// The input being tried, for the crash filter and the watchdog.
struct Current {
    // True only while an input's callback runs, because Run sets it before the call and clears it
    // after, so the watchdog counts no time between inputs or outside a run.
    std::atomic<bool> active{false};
    // Tick count taken when the current input started. The watchdog subtracts it from
    // GetTickCount() as unsigned DWORDs, so the difference stays right across a tick-count wrap.
    std::atomic<DWORD> since{0};
    // Printed in crash and hang reports as the ZT_ROBUST_ONLY value that replays the failing
    // input.
    std::atomic<int> index{0};
    // Copied from the run's limit at each Run; it stays at 20 seconds until the first Run sets it.
    std::atomic<DWORD> hangMs{20000};
    // A fixed char buffer lets the crash filter print the kind without touching the run's
    // std::string. lstrcpynA cuts it at 63 characters and terminates it.
    char kind[64] = {0};
    // Written by the test thread only after each input finishes, so a report shows the counts as
    // of the last finished input.
    int tried = 0, rejected = 0, logLines = 0;
};
// One instance shared by the test thread, the crash filter and the watchdog thread.
Current g_current;

// Prints the failing input and the counts so far, then ends the process at once with exit code
// 0xDEAD. No destructor or later test runs, so these lines are the only record of the failure.
void ReportAndEnd(const char* what, unsigned long code) {
    std::printf("\n[robust] %s: %s at input %d (seed %u, ZT_ROBUST_ONLY=%d replays it), code 0x%lx\n",
                g_current.kind, what, g_current.index.load(), Seed(), g_current.index.load(), code);
    bool crash = std::string(what) == "crash";
    // Adds one to tried because tried is only updated after an input finishes, and the input that
    // failed had not finished.
    std::printf("[robust] %s: tried %d, crashes %d, hangs %d, rejected %d, log lines %d\n", g_current.kind,
                g_current.tried + 1, crash ? 1 : 0, crash ? 0 : 1, g_current.rejected, g_current.logLines);
    // Flushes first because TerminateProcess would drop buffered output.
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 0xDEAD);
}

// Unhandled-exception filter that prints the module holding the faulting address and the offset
// into it. The offset stays the same between runs even when load addresses change.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
    if (info && info->ExceptionRecord) {
        void* address = info->ExceptionRecord->ExceptionAddress;
        HMODULE module = nullptr;
        char name[MAX_PATH] = "?";
        // The FROM_ADDRESS flag reads the pointer as an address inside a module, not as a name.
        // UNCHANGED_REFCOUNT leaves the module's reference count alone. When no module holds the
        // address, the name stays "?".
        if (GetModuleHandleExA(
                GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                static_cast<LPCSTR>(address), &module))
            GetModuleFileNameA(module, name, MAX_PATH);
        // When no module is found, module stays null and the printed offset is the raw address.
        std::printf("\n[robust] %s: fault at %p in %s (+0x%llx)\n", g_current.kind, address, name,
                    (unsigned long long)(static_cast<char*>(address) - reinterpret_cast<char*>(module)));
    }
    ReportAndEnd("crash", info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0);
    // ReportAndEnd has already ended the process, so this return only fits the filter's signature.
    return EXCEPTION_EXECUTE_HANDLER;
}

// Exceptions that escape an input's callback end here through std::terminate.
void OnTerminate() {
    ReportAndEnd("crash (uncaught exception)", 0);
}

// Polls every 200 ms, so a hang is reported up to 200 ms after its limit: with 20000 ms, somewhere
// between 20000 and 20200 ms.
DWORD WINAPI Watchdog(LPVOID) {
    for (;;) {
        Sleep(200);
        if (g_current.active && GetTickCount() - g_current.since > g_current.hangMs) {
            ReportAndEnd("hang", g_current.hangMs);
        }
    }
}

// Runs once per process, from the first MutationRun. The flag keeps later runs from starting a
// second watchdog thread.
void InstallGuard() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SetUnhandledExceptionFilter(OnCrash);
    std::set_terminate(OnTerminate);
    // Only the handle is closed; the watchdog thread keeps running until the process ends.
    CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));
}

// An unset or empty variable gives the fallback. Text that is not a number gives atoi's 0, so
// ZT_ROBUST_COUNT=abc runs no inputs.
int EnvNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// A log line's text with its digits and quoted names folded, so that lines of one kind count as one.
std::string LineKind(const std::string& line) {
    std::string out;
    for (char c : line.substr(0, 90)) {
        if (c >= '0' && c <= '9') {
            if (out.empty() || out.back() != '#') out += '#';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Hashes the kind with FNV-1a and feeds it through seed_seq with the global seed and the index.
// Each input of each kind then gets its own stream that does not depend on any earlier input,
// which is why ZT_ROBUST_ONLY can replay one input alone.
Rng::Rng(const std::string& kind, int index) {
    uint32_t hash = 2166136261u;
    for (char c : kind)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    std::seed_seq seq{Seed(), hash, uint32_t(index)};
    engine_.seed(seq);
}

// Values at or next to the edges of 8-, 16- and 32-bit ranges, plus a few others, each picked with
// the same chance.
uint32_t EdgeValue(Rng& rng) {
    static const uint32_t kValues[] = {0,          1,          2,          0x7F,       0x80,       0xFF,
                                       0x100,      0x7FFF,     0x8000,     0xFFFF,     0x10000,    0x3FFFFF,
                                       0x400000,   0x400001,   0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE,
                                       0x40000000, 0x20000000, 0x00FFFFFF, 0x01000000};
    return rng.Pick(kValues);
}

// Writes little-endian. Bytes that would fall past the end are dropped rather than appended, so at
// = size - 2 writes only the low two bytes.
void PutU32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4 && at + i < bytes.size(); ++i)
        bytes[at + i] = char(value >> (8 * i));
}

void PutU16(std::string& bytes, size_t at, uint16_t value) {
    for (int i = 0; i < 2 && at + i < bytes.size(); ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// Writes big-endian, the byte order PNG lengths, sizes and CRCs use.
void PutBigU32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4 && at + i < bytes.size(); ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

// Applies one to four steps. Each step draws a fresh offset and span from the string's current
// size, so earlier steps change where later ones land.
void MutateBytes(std::string& bytes, Rng& rng) {
    int steps = 1 + rng.Below(4);
    for (int step = 0; step < steps; ++step) {
        size_t size = bytes.size();
        // On an empty string the offset is 0. The cases that read bytes[at] check size first,
        // while erase, resize and append accept 0.
        size_t at = size ? size_t(rng.Below(int(size))) : 0;
        size_t span = 1 + size_t(rng.Below(int(std::min<size_t>(size + 1, 64))));
        switch (rng.Below(9)) {
            case 0:
                if (size) bytes[at] = char(bytes[at] ^ (1 << rng.Below(8)));
                break;
            case 1:
                if (size) bytes[at] = char(EdgeValue(rng));
                break;
            case 2:
                PutU32(bytes, at, EdgeValue(rng));
                break;
            case 3:
                // std::string::erase clips the span at the end of the string.
                bytes.erase(at, span);
                break;
            case 4:
                // Duplicates a slice in place, so the string grows by up to span bytes.
                if (size) bytes.insert(at, bytes.substr(at, span));
                break;
            case 5:
                // The overwrite stops at the size taken before the switch and never grows the
                // string.
                for (size_t i = at; i < std::min(size, at + span); ++i)
                    bytes[i] = char(rng.Next());
                break;
            case 6:
                // Truncates the string at the chosen offset.
                bytes.resize(at);
                break;
            case 7:
                // Appends a run of zero bytes or of one repeated random byte, up to 64 times the
                // span long.
                bytes.append(span * (1 + rng.Below(64)), char(rng.Chance(50) ? 0 : rng.Next()));
                break;
            default:
                // Covers the ninth case, a 16-bit edge value.
                PutU16(bytes, at, uint16_t(EdgeValue(rng)));
                break;
        }
    }
}

// Returns only the lines added since the last call. A trailing line without '\n' waits in partial_
// until its end arrives.
std::vector<std::string> LogTail::NewLines() {
    std::vector<std::string> lines;
    HANDLE file =
        CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lines;
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    // A file smaller than the last offset has been moved to a back-up and restarted, so reading
    // starts again from 0.
    if (size.QuadPart < offset_) offset_ = 0;  // moved to a back-up and started again
    // Reads only up to the size measured above; bytes appended after that are left for the next
    // call.
    std::string fresh(size_t(size.QuadPart - offset_), '\0');
    LARGE_INTEGER at;
    at.QuadPart = offset_;
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    DWORD read = 0;
    if (!fresh.empty()) ReadFile(file, &fresh[0], DWORD(fresh.size()), &read, nullptr);
    CloseHandle(file);
    // After a short read, both the text and offset_ advance only by the bytes actually read.
    fresh.resize(read);
    offset_ += read;
    partial_ += fresh;
    size_t start = 0;
    for (size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = partial_.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Logs in other code pages are converted through UTF-16 to UTF-8, so LineKind and callers
        // always see one encoding.
        if (codePage_ != CP_UTF8) {
            int n = MultiByteToWideChar(codePage_, 0, line.data(), int(line.size()), nullptr, 0);
            std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
            if (n > 0) MultiByteToWideChar(codePage_, 0, line.data(), int(line.size()), &wide[0], n);
            line = Utf8(wide);
        }
        // Drops everything up to the first "] : " or "] " marker. A line with neither marker is
        // kept whole.
        size_t text = line.find("] : ");
        if (text == std::string::npos) text = line.find("] ");
        lines.push_back(text == std::string::npos ? line
                                                  : line.substr(text + (line[text + 1] == ' ' ? 2 : 4)));
    }
    // Keeps only the unfinished tail for the next call.
    partial_.erase(0, start);
    return lines;
}

// The input count comes from ZT_ROBUST_COUNT when it is set, otherwise from ciCount.
MutationRun::MutationRun(const std::string& kind, int ciCount, LogTail* log, DWORD hangMs)
    : kind_(kind), count_(InputCount(ciCount)), log_(log), hangMs_(hangMs) {
    InstallGuard();
}

// Prints the summary once, unless Print was already called.
MutationRun::~MutationRun() {
    if (!printed_) Print();
}

// Splits the inputs by index modulo parts. Part 1 of 3 takes indices 1, 4, 7 and so on, and a
// parts value of 0 or less counts as 1.
void MutationRun::TakePart(int part, int parts) {
    part_ = part;
    parts_ = parts > 0 ? parts : 1;
}

void MutationRun::Run(const std::function<Outcome(int, Rng&)>& input, bool requireLog,
                      const std::vector<int>& kept) {
    requireLog_ = requireLog;
    lstrcpynA(g_current.kind, kind_.c_str(), sizeof(g_current.kind));
    g_current.hangMs = hangMs_;
    // Throws away log lines written before the first input, such as during set-up, so they are not
    // counted.
    if (log_) log_->NewLines();
    // ZT_ROBUST_ONLY=57 runs input 57 alone: first is 57 and last is 58.
    int only = EnvNumber("ZT_ROBUST_ONLY", -1);
    int first = only >= 0 ? only : 0;
    int last = only >= 0 ? only + 1 : count_;
    long long base = 0;
    std::vector<int> indices;
    for (int index = first; index < last; ++index)
        indices.push_back(index);
    // Kept indices past the count are added only in a full run. Those below last are already in
    // the list, so they are not added twice.
    if (only < 0) {
        for (int index : kept) {
            if (index >= last) indices.push_back(index);
        }
    }
    indices.erase(
        std::remove_if(indices.begin(), indices.end(), [&](int index) { return index % parts_ != part_; }),
        indices.end());
    for (size_t n = 0; n < indices.size(); ++n) {
        int index = indices[n];
        // Takes the memory baseline after a tenth of the inputs (400 inputs gives input 40), so
        // one-time allocations made by early inputs do not count as growth. With a single input
        // the baseline is never taken, and growth stays 0.
        if (n == std::max<size_t>(1, indices.size() / 10)) base = PrivateBytes();
        // A fresh Rng for each index, so the outcome depends only on seed, kind and index.
        Rng rng(kind_, index);
        g_current.index = index;
        DWORD since = GetTickCount();
        // since is stored before active, so the watchdog never sees an active input with the
        // previous input's start time.
        g_current.since = since;
        g_current.active = true;
        Outcome outcome = input(index, rng);
        g_current.active = false;
        NoteTime(GetTickCount() - since, index, outcome.what);
        ++tried_;
        // Log lines read right after an input are credited to that input.
        std::vector<std::string> lines = log_ ? log_->NewLines() : std::vector<std::string>();
        logLines_ += int(lines.size());
        for (const std::string& line : lines)
            ++lineKinds_[LineKind(line)];
        if (outcome.rejected) {
            ++rejected_;
            // Unlogged rejections are always recorded. Their descriptions are kept only when a log
            // line is required, and at most 8 of them.
            if (lines.empty()) unlogged_.push_back(index);
            if (requireLog && lines.empty() && unloggedWhat_.size() < 8)
                unloggedWhat_.push_back(std::to_string(index) + ": " + outcome.what);
        }
        g_current.tried = tried_;
        g_current.rejected = rejected_;
        g_current.logLines = logLines_;
    }
    // Growth stays 0 when no baseline was taken.
    if (base) growth_ = PrivateBytes() - base;
    if (std::getenv("ZT_ROBUST_VERBOSE"))
        std::printf("[robust] %s: private bytes %lld KB after the first tenth\n", kind_.c_str(), base / 1024);
}

// Keeps the 5 slowest inputs, longest first. A new time equal to an existing one goes after it,
// and a full list skips anything no slower than its fifth entry.
void MutationRun::NoteTime(DWORD ms, int index, const std::string& what) {
    const size_t kKept = 5;
    if (slowest_.size() == kKept && ms <= slowest_.back().ms) return;
    auto at = std::find_if(slowest_.begin(), slowest_.end(), [&](const Slow& slow) { return slow.ms < ms; });
    slowest_.insert(at, Slow{ms, index, what});
    if (slowest_.size() > kKept) slowest_.pop_back();
}

// const, yet it marks the run printed so the destructor does not print a second time.
void MutationRun::Print() const {
    const_cast<MutationRun*>(this)->printed_ = true;
    std::string part =
        parts_ > 1 ? " (part " + std::to_string(part_ + 1) + " of " + std::to_string(parts_) + ")" : "";
    // Crashes and hangs are printed as 0 because either one would already have ended the process
    // in ReportAndEnd.
    std::printf(
        "[robust] %s%s: tried %d, crashes 0, hangs 0, rejected %d, log lines %d, unlogged rejections %d%s, "
        "memory growth %lld KB (seed %u)\n",
        kind_.c_str(), part.c_str(), tried_, rejected_, logLines_, int(unlogged_.size()),
        requireLog_ ? "" : " (none required)", growth_ / 1024, Seed());
    for (const std::string& what : unloggedWhat_)
        std::printf("[robust] %s:   refused without a log line, input %s\n", kind_.c_str(), what.c_str());
    for (const Slow& slow : slowest_)
        std::printf("[robust] %s:   slow: %lu ms, input %d (ZT_ROBUST_ONLY=%d) %s\n", kind_.c_str(), slow.ms,
                    slow.index, slow.index, slow.what.c_str());
    // Sorts the log-line kinds by count, most first; equal counts are ordered by text, descending.
    // Only the first 8 are printed.
    std::vector<std::pair<int, std::string>> kinds;
    for (const auto& entry : lineKinds_)
        kinds.emplace_back(entry.second, entry.first);
    std::sort(kinds.rbegin(), kinds.rend());
    for (size_t i = 0; i < kinds.size() && i < 8; ++i) {
        std::printf("[robust] %s:   %6d x %s\n", kind_.c_str(), kinds[i].first, kinds[i].second.c_str());
    }
    std::fflush(stdout);
}

int InputCount(int ciCount) {
    return EnvNumber("ZT_ROBUST_COUNT", ciCount);
}

// Every Rng depends on this seed, which is 28 unless ZT_ROBUST_SEED is set.
unsigned Seed() {
    return unsigned(EnvNumber("ZT_ROBUST_SEED", 28));
}

// Samples private bytes every 5 ms on its own thread from construction until Stop, so a spike
// shorter than that can be missed.
PeakPrivateBytes::PeakPrivateBytes() : peak_(PrivateBytes()) {
    thread_ = CreateThread(nullptr, 0, Sample, this, 0, nullptr);
}

PeakPrivateBytes::~PeakPrivateBytes() {
    Stop();
}

// Can be called more than once: the thread is joined and its handle closed only the first time,
// and later calls return the same peak.
long long PeakPrivateBytes::Stop() {
    stop_ = true;
    if (thread_ != nullptr) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return peak_;
}

DWORD WINAPI PeakPrivateBytes::Sample(LPVOID self) {
    PeakPrivateBytes& peak = *static_cast<PeakPrivateBytes*>(self);
    while (!peak.stop_) {
        long long now = PrivateBytes();
        if (now > peak.peak_) peak.peak_ = now;
        Sleep(5);
    }
    return 0;
}

// Builds a PNG chunk: a big-endian length, the type, the data, then zlib's CRC-32 of type and
// data. For example, empty IEND data gives a length field of 0.
std::string PngChunk(const std::string& type, const std::string& data) {
    std::string out(4, '\0');
    PutBigU32(out, 0, uint32_t(data.size()));
    out += type + data + std::string(4, '\0');
    // The CRC starts after the 4-byte length field and covers only type and data.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + 4), uInt(type.size() + data.size()));
    PutBigU32(out, out.size() - 4, uint32_t(crc));
    return out;
}

namespace {

// The rows of zero bytes (each after its filter byte) compressed, made once for each size: the
// pictures of one size differ only in their header and palette.
const std::string& PackedZeroRows(uint32_t width, uint32_t height, int samples) {
    // Guards the cache. References it hands out stay valid because std::map never moves its
    // elements when another is inserted.
    static std::mutex lock;
    static std::map<std::tuple<uint32_t, uint32_t, int>, std::string> made;
    std::lock_guard<std::mutex> guard(lock);
    std::string& packed = made[std::make_tuple(width, height, samples)];
    // zlib output is never empty, so an empty entry means this size has not been made yet.
    if (packed.empty()) {
        // Each row is a filter byte 0 plus samples × width zero bytes. A 100×50 picture with 4
        // samples gives 50 × (1 + 400) = 20050 bytes.
        std::string rows(size_t(height) * (1 + samples * size_t(width)), '\0');
        // compressBound gives the worst-case size; the buffer is then cut to the size compress2
        // reports.
        packed.assign(size_t(compressBound(uLong(rows.size()))), '\0');
        uLongf packedSize = uLongf(packed.size());
        compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                  uLong(rows.size()), Z_BEST_COMPRESSION);
        packed.resize(packedSize);
    }
    return packed;
}

}  // namespace

// Pixels are 8 bits per sample. Colour type 6 gets 4 samples per pixel and every other type gets
// 1.
std::string ZeroRowsPng(uint32_t width, uint32_t height, uint8_t colourType, const std::string& palette) {
    std::string header(13, '\0');
    PutBigU32(header, 0, width);
    PutBigU32(header, 4, height);
    // Bytes 10 to 12 (compression, filter and interlace) stay 0.
    header[8] = 8;
    header[9] = char(colourType);
    const std::string& packed = PackedZeroRows(width, height, colourType == 6 ? 4 : 1);
    // The 8-byte PNG signature, then the chunks in order; PLTE is written only when a palette is
    // given.
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
           (palette.empty() ? std::string() : PngChunk("PLTE", palette)) + PngChunk("IDAT", packed) +
           PngChunk("IEND", "");
}

// A one-entry palette built from 0xRRGGBB, so 0x336699 gives the bytes 33 66 99. Every pixel is
// index 0, that colour.
std::string OneColourPng(uint32_t width, uint32_t height, uint32_t colour) {
    return ZeroRowsPng(width, height, 3, {char(colour >> 16), char(colour >> 8), char(colour)});
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::wstring& path) {
    std::string bytes;
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    bytes.resize(size_t(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty()) ReadFile(file, &bytes[0], DWORD(bytes.size()), &read, nullptr);
    bytes.resize(read);
    CloseHandle(file);
    return bytes;
}

// True only when every byte was written. Empty bytes create an empty file and return true.
bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// Measures first, then converts. A failed conversion gives an empty string.
std::string Utf8(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// With flags 0, invalid UTF-8 does not make the call fail, so damaged bytes still give text.
std::wstring Wide(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &out[0], n);
    return out;
}

}  // namespace zt::robust
