#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvinel::engine::paradox {

// Password-protected tables are scrambled with a key kept in their own header, so they read
// without the password. Both forms work in place on whole 256-byte chunks.

// One data block of a .DB file (block numbers from 1); its size is a multiple of 256.
void DecryptParadoxDataBlock(std::span<std::uint8_t> block, std::uint32_t key, std::uint32_t block_number);

// Chunks of a .MB file; `bytes` starts at a multiple of 256 from the file's start.
void DecryptParadoxBlobChunks(std::span<std::uint8_t> bytes, std::uint32_t key);

}  // namespace orvinel::engine::paradox
