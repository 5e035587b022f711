// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace tolvar {

// The keyed scrambling of database files and reflash images: each 1024-byte block is mixed
// with a key stream that depends on the two parameters and the block's number, so a block
// can be decoded on its own. Scrambling and unscrambling are the same operation.
class DiagDecoder {
public:
    static constexpr std::size_t kBlockLength = 1024;

    static std::string DecodeBytes(const std::string& bytes, int32_t key1, int32_t key2);
    static std::string EncodeBytes(const std::string& bytes, int32_t key1, int32_t key2) {
        return DecodeBytes(bytes, key1, key2);
    }
    // The text form: one character per byte.
    static std::string Decode(const std::string& text, int32_t key1, int32_t key2) {
        return DecodeBytes(text, key1, key2);
    }
};

// The pair every database file of the tool is scrambled with.
inline constexpr int32_t kDatabaseKey1 = 0x5EED7011;
inline constexpr int32_t kDatabaseKey2 = 0x0DB0A5E5;

} // namespace tolvar
