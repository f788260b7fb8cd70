#pragma once

#include <cstdint>
#include <span>

namespace orvinel::testing {

// Scrambles as a password-protected Paradox table does, chunk by chunk of 256 bytes:
// a data block (numbered from 1) of a .DB, or a run of a .MB file starting at a multiple of 256.
void EncryptParadoxDataBlock(std::span<std::uint8_t> block, std::uint32_t key, std::uint32_t block_number);
void EncryptParadoxBlobChunks(std::span<std::uint8_t> bytes, std::uint32_t key);

}  // namespace orvinel::testing
