// The cipher of a file that lives only while SQLite has it open (a statement journal, a sort file,
// the table behind a DISTINCT, a temporary database and its journal): AES-128 in counter mode
// under a key of the file's own, made at random when it opens and forgotten when it closes. No
// one else ever reads such a file, so its bytes are laid out freely: every write, of any length at
// any offset, is encrypted with a stretch of key stream never used before (a write that goes on
// where the last one ended continues its stretch), and the file remembers in memory which stretch
// each byte it wrote belongs to. Bytes it never wrote read as the file holds them (zeros in a
// hole, nothing past the end), as they would without the cipher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "AesCipher.h"

class TransientCipher {
public:
    static constexpr size_t kKeySize = AesCipher::kKeySize;

    explicit TransientCipher(const uint8_t key[kKeySize]);

    // Encrypts the `length` bytes about to be written at `offset` from `in` into `out` (they may
    // be the same) and remembers them as written. False when the memory for that runs out.
    bool Encrypt(const uint8_t* in, uint8_t* out, size_t length, int64_t offset);
    // Decrypts in place the `length` bytes read from `offset`: those this file wrote.
    void Decrypt(uint8_t* data, size_t length, int64_t offset);
    // The bytes from `offset` on are no longer known: a write there failed, or the file was cut
    // (`length` -1: to its end).
    void Forget(int64_t offset, int64_t length = -1);

    // The stretches of key stream the file's bytes are under (for tests and bounds).
    size_t Runs() const { return runs_.size(); }

private:
    // Bytes [start, end) of the file, under key stream `stream` from position start - origin.
    struct Run {
        int64_t end;
        uint64_t stream;
        int64_t origin;
    };

    // XORs `length` bytes at `data` with key stream `stream` from `position` on.
    void Apply(uint8_t* data, size_t length, uint64_t stream, uint64_t position);
    // Takes the bytes [from, to) out of the runs (a run over both ends is split).
    void Cut(int64_t from, int64_t to);

    std::map<int64_t, Run> runs_;  // by start; they never overlap
    uint64_t streams_ = 0;         // the key streams begun so far; the last one is still going
    int64_t lastEnd_ = -1;         // where the last write ended: the last stream goes on there
    int64_t lastOrigin_ = 0;       // the file offset of the last stream's position 0
    AesCipher aes_;                // ECB encryption of counter blocks
};
