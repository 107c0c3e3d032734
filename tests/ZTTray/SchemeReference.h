// An independent second implementation of the rules database's page encryption, written out
// step by step from the scheme's description over the primitives alone (MD5, RC4 and the AES
// block function, each checked against its published vectors), for known-answer tests and for
// making and reading encrypted files without the codec.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ref {

using Bytes = std::vector<uint8_t>;

Bytes FromHex(const std::string& hex);
std::string ToHex(const Bytes& bytes);

Bytes Md5(const Bytes& data);
Bytes PaddedPassword(const std::string& password);
Bytes OwnerDigest();  // MD5 of the padding string, then 50 more rounds
Bytes OwnerKey(const std::string& password);
Bytes DatabaseKey(const std::string& password);
std::vector<uint32_t> GeneratorOutputs(uint32_t page);
Bytes PageKey(const Bytes& key, uint32_t page);
Bytes PageIv(uint32_t page);
Bytes CbcEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plain);
Bytes CbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& cipher);

// One page in the layout with readable bytes 16-23 on page 1, or (legacy) encrypted whole.
Bytes EncryptPage(const Bytes& key, uint32_t page, const Bytes& plain, bool legacy = false);
Bytes DecryptPage(const Bytes& key, uint32_t page, const Bytes& cipher);

// A whole database file, page by page.
Bytes EncryptWholeFile(const Bytes& key, const Bytes& plainFile, uint32_t pageSize, bool legacy = false);
Bytes DecryptWholeFile(const Bytes& key, const Bytes& cipherFile, uint32_t pageSize);

// A rollback journal with its page images encrypted or decrypted: every segment (a header
// padded to the sector size it names, then records of a 4-byte page number, the page image and
// a 4-byte checksum) keeps its headers, page numbers and checksums as they are.
Bytes CipherJournal(const Bytes& key, const Bytes& journal, bool encrypt);

} // namespace ref
