#pragma once

// Between LibraryMessages (access_guard.h) and the C library's output functions defined in
// library_output.cpp, which hand it what the library prints. Kept apart from access_guard.h: that
// file may not see <stdio.h>, which the standard string header brings.
#include <cstddef>

namespace orvinel::engine::access {

class LibraryMessages;

// Makes `keeper` the scope that keeps what this thread prints (null: none); returns the one before.
LibraryMessages* SwapLibraryKeeper(LibraryMessages* keeper);

// Hands what this thread printed to its keeping scope.
void KeepLibraryText(LibraryMessages& keeper, const char* text, std::size_t length) noexcept;

}  // namespace orvinel::engine::access
