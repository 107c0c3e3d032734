// The cipher of SQLite's transient files over a file kept in memory: whatever is written, in
// pieces of any length at any offset, over earlier bytes or beyond the end, reads back as the plain
// file would, holes and cut ends included; nothing of it is in the clear on disk; and a byte is
// never encrypted twice with the same key stream, so that two versions of a file taken at two
// moments tell nothing about either.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "TransientCipher.h"

namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t kKey[16] = {7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2};

// The file as the disk holds it and as the plain file would be, side by side.
class CipheredFile {
public:
    void Write(const Bytes& plain, int64_t offset)
    {
        Bytes stored(plain.size());
        ASSERT_TRUE(cipher_.Encrypt(plain.data(), stored.data(), plain.size(), offset));
        Put(disk_, stored, offset);
        Put(plain_, plain, offset);
        // The key stream of each byte written, which must never come back.
        for (size_t i = 0; i < plain.size(); ++i)
            streams_.push_back(uint8_t(plain[i] ^ stored[i]));
    }
    void Cut(int64_t size)
    {
        disk_.resize(std::min(disk_.size(), size_t(size)));
        plain_.resize(std::min(plain_.size(), size_t(size)));
        cipher_.Forget(size);
    }
    // What a read gives back (zeros past the end, as SQLite's file layer fills them).
    Bytes Read(int64_t offset, size_t length)
    {
        Bytes data(length);
        for (size_t i = 0; i < length; ++i)
            data[i] = offset + int64_t(i) < int64_t(disk_.size()) ? disk_[size_t(offset) + i] : 0;
        cipher_.Decrypt(data.data(), length, offset);
        return data;
    }
    Bytes Expected(int64_t offset, size_t length) const
    {
        Bytes data(length);
        for (size_t i = 0; i < length; ++i)
            data[i] = offset + int64_t(i) < int64_t(plain_.size()) ? plain_[size_t(offset) + i] : 0;
        return data;
    }
    const Bytes& Disk() const { return disk_; }
    const Bytes& Streams() const { return streams_; }
    size_t Runs() const { return cipher_.Runs(); }

private:
    static void Put(Bytes& file, const Bytes& bytes, int64_t offset)
    {
        if (file.size() < size_t(offset) + bytes.size())
            file.resize(size_t(offset) + bytes.size());
        std::copy(bytes.begin(), bytes.end(), file.begin() + offset);
    }

    TransientCipher cipher_{kKey};
    Bytes disk_, plain_, streams_;
};

Bytes Text(size_t length, uint8_t seed)
{
    Bytes text(length);
    for (size_t i = 0; i < length; ++i)
        text[i] = uint8_t('a' + (seed + i) % 26);
    return text;
}

} // namespace

// Pieces as SQLite's files get them: a statement journal's records (4 bytes, then a page), a sort
// file's buffers, pages of a temporary database out of order, a journal started again from 0,
// the file cut, holes left between pieces.
TEST(TransientCipher, WhatIsWrittenReadsBackAsThePlainFile)
{
    std::mt19937 rng(28);
    CipheredFile file;
    for (int round = 0; round < 400; ++round) {
        const int kind = int(rng() % 10);
        if (kind == 0) {
            file.Cut(int64_t(rng() % 40000));
        } else {
            const size_t length = kind < 4 ? 4 : kind < 7 ? 1 + rng() % 5000 : 4096;
            const int64_t offset = kind < 7 ? int64_t(rng() % 40000) : int64_t(rng() % 10) * 4096;
            file.Write(Text(length, uint8_t(round)), offset);
        }
        const int64_t at = int64_t(rng() % 45000);
        const size_t length = 1 + rng() % 6000;
        ASSERT_EQ(file.Expected(at, length), file.Read(at, length)) << "round " << round;
    }
    EXPECT_EQ(file.Expected(0, 50000), file.Read(0, 50000));
    const Bytes plain = Text(26, 0);
    EXPECT_TRUE(std::search(file.Disk().begin(), file.Disk().end(), plain.begin(), plain.end()) == file.Disk().end());
}

// The key stream of every byte ever written is compared with all others in 16-byte windows: none
// comes back, also where the same bytes were written again at the same place.
TEST(TransientCipher, NoKeyStreamIsUsedTwice)
{
    CipheredFile file;
    for (int again = 0; again < 3; ++again) {
        for (int64_t offset = 0; offset < 20000; offset += 1028) {
            file.Write(Text(4, 1), offset);
            file.Write(Text(1024, 2), offset + 4);
        }
        file.Write(Text(3000, 3), 5000);
    }
    const Bytes& streams = file.Streams();
    std::vector<Bytes> windows;
    for (size_t i = 0; i + 16 <= streams.size(); i += 16)
        windows.emplace_back(streams.begin() + long(i), streams.begin() + long(i + 16));
    std::sort(windows.begin(), windows.end());
    EXPECT_TRUE(std::adjacent_find(windows.begin(), windows.end()) == windows.end());
}

// A file written from start to end, in pieces, is one stretch of key stream, so that what the
// cipher keeps in memory does not grow with the file.
TEST(TransientCipher, AFileWrittenInOrderIsOneRun)
{
    CipheredFile file;
    for (int64_t offset = 0; offset < 1 << 20; offset += 1028) {
        file.Write(Text(4, 1), offset);
        file.Write(Text(1024, 2), offset + 4);
    }
    EXPECT_EQ(1u, file.Runs());
    file.Write(Text(100, 3), 500);  // a piece changed in the middle splits it
    EXPECT_EQ(3u, file.Runs());
    file.Cut(0);
    EXPECT_EQ(0u, file.Runs());
}
