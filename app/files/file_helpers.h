#pragma once
// Free helpers shared by every part of the program: whole-file binary reading and writing, folder
// tests and creation, the millisecond tick and the checksum of R8X-family device macros.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Reads at most `capacity` bytes of the file at `path` into `buffer`: the whole buffer is cleared
// first, so bytes beyond the file's length are 0. `size` gets the number of bytes read. Never
// reads past `capacity`, whatever the file's size; a longer file is traced as such. False when the
// file cannot be opened (buffer and size unchanged).
bool ReadBinaryFile(std::u16string_view path, uint8_t* buffer, std::size_t capacity, std::size_t& size);

// Writes the bytes to `path`, atomically (a reader sees the old or the new file). False on failure.
bool WriteBinaryFile(std::u16string_view path, std::span<const uint8_t> data);

// True when a directory entry of that name exists (file or folder).
bool FileExists(std::u16string_view path);

// True when `path` exists as a folder; otherwise creates it with its missing parents (CreateFolderPath).
bool CreateFolderIfMissing(std::u16string_view path);

// Creates a folder and, first, its missing parents (mode 0700). False for an empty path or one
// without a separator; true when the folder exists afterwards.
bool CreateFolderPath(std::u16string_view path);

// Position of the last `c` in `text`; nullopt when there is none.
std::optional<std::size_t> FindLastChar(std::u16string_view text, char16_t c);

// Milliseconds of the program clock; only differences of two results mean anything.
int64_t GetTickMilliseconds();

// The sum modulo 256 of every byte but the first, XOR 0x5A (0x5A for an empty or one-byte sequence).
uint8_t CalcMacroChecksum(std::span<const uint8_t> data);
