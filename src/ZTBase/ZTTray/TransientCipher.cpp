// Counter-mode encryption of SQLite's transient files (see TransientCipher.h).
#include "TransientCipher.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

namespace {

const size_t kStreamChunk = 4096;  // key stream made at a time, on the stack

void StoreLe64(uint8_t* p, uint64_t value) {
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

}  // namespace

TransientCipher::TransientCipher(const uint8_t key[kKeySize]) {
    aes_.Init(AesCipher::kEcb, AesCipher::kEncrypt, key, nullptr);
}

// Counter block i of stream s: s and i as 64-bit little-endian numbers, side by side.
void TransientCipher::Apply(uint8_t* data, size_t length, uint64_t stream, uint64_t position) {
    alignas(16) uint8_t keyStream[kStreamChunk];
    while (length > 0) {
        const uint64_t block = position / AesCipher::kBlockSize;
        const size_t skip = size_t(position % AesCipher::kBlockSize);
        const size_t blocks = std::min((skip + length + AesCipher::kBlockSize - 1) / AesCipher::kBlockSize,
                                       kStreamChunk / AesCipher::kBlockSize);
        for (size_t i = 0; i < blocks; ++i) {
            StoreLe64(keyStream + AesCipher::kBlockSize * i, stream);
            StoreLe64(keyStream + AesCipher::kBlockSize * i + 8, block + i);
        }
        aes_.Process(keyStream, keyStream, blocks * AesCipher::kBlockSize);
        const size_t take = std::min(length, blocks * AesCipher::kBlockSize - skip);
        for (size_t i = 0; i < take; ++i)
            data[i] ^= keyStream[skip + i];
        data += take;
        length -= take;
        position += take;
    }
}

void TransientCipher::Cut(int64_t from, int64_t to) {
    auto it = runs_.lower_bound(from);
    if (it != runs_.begin()) {
        auto before = std::prev(it);
        if (before->second.end > from) {
            Run tail = before->second;
            before->second.end = from;
            if (tail.end > to) runs_.emplace_hint(it, to, tail);
        }
    }
    while (it != runs_.end() && it->first < to) {
        if (it->second.end > to) {
            Run tail = it->second;
            it = runs_.erase(it);
            runs_.emplace_hint(it, to, tail);
            break;
        }
        it = runs_.erase(it);
    }
}

bool TransientCipher::Encrypt(const uint8_t* in, uint8_t* out, size_t length, int64_t offset) {
    if (length == 0) return true;
    const int64_t end = offset + int64_t(length);
    if (offset != lastEnd_) {
        ++streams_;
        lastOrigin_ = offset;
    }
    lastEnd_ = -1;
    try {
        Cut(offset, end);
        auto after = runs_.lower_bound(offset);
        auto before = after == runs_.begin() ? runs_.end() : std::prev(after);
        if (before != runs_.end() && before->second.end == offset && before->second.stream == streams_)
            before->second.end = end;
        else
            runs_.emplace_hint(after, offset, Run{end, streams_, lastOrigin_});
    } catch (const std::bad_alloc&) {
        Forget(offset, int64_t(length));
        return false;
    }
    lastEnd_ = end;
    if (out != in) memcpy(out, in, length);
    Apply(out, length, streams_, uint64_t(offset - lastOrigin_));
    return true;
}

void TransientCipher::Decrypt(uint8_t* data, size_t length, int64_t offset) {
    const int64_t end = offset + int64_t(length);
    auto it = runs_.upper_bound(offset);
    if (it != runs_.begin() && std::prev(it)->second.end > offset) --it;
    for (; it != runs_.end() && it->first < end; ++it) {
        const int64_t from = std::max(offset, it->first), to = std::min(end, it->second.end);
        Apply(data + (from - offset), size_t(to - from), it->second.stream, uint64_t(from - it->second.origin));
    }
}

void TransientCipher::Forget(int64_t offset, int64_t length) {
    const int64_t end = length < 0 ? std::numeric_limits<int64_t>::max() : offset + length;
    try {
        Cut(offset, end);
    } catch (const std::bad_alloc&) {
        // Splitting a run needs memory: take out every run the bytes touch instead.
        auto it = runs_.upper_bound(offset);
        if (it != runs_.begin() && std::prev(it)->second.end > offset) --it;
        while (it != runs_.end() && it->first < end)
            it = runs_.erase(it);
    }
}
