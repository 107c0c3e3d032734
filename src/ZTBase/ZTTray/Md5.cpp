// MD5 message digest (RFC 1321): 32-bit words, the 64 steps unrolled at compile time (Md5Steps.h),
// whole blocks hashed straight from the caller's buffer, a short message's one block padded as words.
#include "Md5.h"

#include <cstring>

#include "Md5Steps.h"

namespace {

// Hashes `blocks` consecutive 64-byte blocks into `state`.
void Transform(uint32_t state[4], const uint8_t* data, size_t blocks) {
    // With blocks 0 the loop does nothing, so callers may pass a count of zero.
    for (; blocks > 0; --blocks, data += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = md5::LoadLe32(data + 4 * i);
        uint32_t v[4] = {state[0], state[1], state[2], state[3]};
        md5::AllSteps(v, x);
        for (int i = 0; i < 4; ++i)
            state[i] += v[i];
    }
}

}  // namespace

Md5::Md5()
    : state_{md5::kInitialState[0], md5::kInitialState[1], md5::kInitialState[2], md5::kInitialState[3]} {}

void Md5::Update(const void* data, size_t length) {
    const uint8_t* in = static_cast<const uint8_t*>(data);
    // Counts every byte given, including those only buffered, because Final writes this total as
    // the message length.
    length_ += length;
    // A partly filled block is topped up first; if the input does not complete it, nothing is
    // hashed yet: filled_ 60 plus 3 bytes gives 63 and returns.
    if (filled_ > 0) {
        size_t take = sizeof(block_) - filled_;
        if (take > length) take = length;
        memcpy(block_ + filled_, in, take);
        filled_ += take;
        in += take;
        length -= take;
        if (filled_ < sizeof(block_)) return;
        Transform(state_, block_, 1);
        filled_ = 0;
    }
    // With an empty buffer and 150 bytes, two blocks are hashed straight from the caller's memory
    // and 22 bytes wait in block_.
    size_t whole = length / sizeof(block_);
    Transform(state_, in, whole);
    in += whole * sizeof(block_);
    length -= whole * sizeof(block_);
    if (length > 0) memcpy(block_, in, length);
    filled_ = length;
}

void Md5::Final(uint8_t digest[kDigestSize]) {
    const size_t kLengthAt = sizeof(block_) - 8;
    // filled_ is below 64 here, so the marker fits; past byte 56 no room is left for the 8-byte
    // length, so that block is zero-padded and hashed and the length goes in a fresh block.
    block_[filled_++] = 0x80;
    if (filled_ > kLengthAt) {
        memset(block_ + filled_, 0, sizeof(block_) - filled_);
        Transform(state_, block_, 1);
        filled_ = 0;
    }
    memset(block_ + filled_, 0, kLengthAt - filled_);
    // The length in bits is stored low word first, in the block's last 8 bytes.
    uint64_t bits = length_ * 8;
    md5::StoreLe32(uint32_t(bits), block_ + kLengthAt);
    md5::StoreLe32(uint32_t(bits >> 32), block_ + kLengthAt + 4);
    Transform(state_, block_, 1);
    for (int i = 0; i < 4; ++i)
        md5::StoreLe32(state_[i], digest + 4 * i);
}

void Md5::Digest(const void* data, size_t length, uint8_t digest[kDigestSize]) {
    // 55 bytes plus the marker and 8 length bytes fill exactly 64, so such a message is one block
    // and needs no buffering.
    if (length <= kShortMessage) {
        uint32_t x[16], v[4];
        md5::PadShortMessage(data, length, x);
        memcpy(v, md5::kInitialState, sizeof(v));
        md5::AllSteps(v, x);
        md5::StoreDigest(v, digest);
        return;
    }
    Md5 md5;
    md5.Update(data, length);
    md5.Final(digest);
}
