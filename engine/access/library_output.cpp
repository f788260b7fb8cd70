// The C library's output functions, as the Access library calls them: what a thread prints while
// it keeps the library's messages (LibraryMessages) is handed to that scope; everything else goes
// on to the C library. The library is built with fortified printing, so its formatted output comes
// through the checking variants; the plain ones are here for a build without.
//
// This file must not include <stdio.h> (nor anything that does): that header defines some of these
// functions inline, which would clash with the definitions here. It declares the few names it
// needs itself.
#include <dlfcn.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstring>

#include "engine/access/library_output.h"

using FILE = struct _IO_FILE;  // NOLINT(bugprone-reserved-identifier): the C library's own name

extern "C" {
extern FILE* stdout;
extern FILE* stderr;
int vsnprintf(char* buffer, std::size_t size, const char* format, va_list arguments) noexcept;
}

namespace orvinel::engine::access {
namespace {

thread_local LibraryMessages* t_keeper = nullptr;

// The scope that keeps what this thread writes to `stream`, or null when it goes on.
LibraryMessages* KeeperFor(FILE* stream) { return stream == stdout || stream == stderr ? t_keeper : nullptr; }

template <typename Function>
Function* Next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

int KeepFormatted(LibraryMessages& keeper, const char* format, va_list arguments) {
  char text[1024];
  const int length = vsnprintf(text, sizeof text, format, arguments);
  if (length > 0) {
    const auto kept = static_cast<std::size_t>(length);
    KeepLibraryText(keeper, text, kept < sizeof text ? kept : sizeof text - 1);  // cut: only a few words are kept
  }
  return length;
}

int KeepText(LibraryMessages& keeper, const char* text, std::size_t length) {
  KeepLibraryText(keeper, text, length);
  return static_cast<int>(length);
}

}  // namespace

LibraryMessages* SwapLibraryKeeper(LibraryMessages* keeper) {
  LibraryMessages* const outer = t_keeper;
  t_keeper = keeper;
  return outer;
}

}  // namespace orvinel::engine::access

using orvinel::engine::access::KeeperFor;
using orvinel::engine::access::KeepFormatted;
using orvinel::engine::access::KeepText;
using orvinel::engine::access::Next;

#define ORVINEL_OUTPUT_FUNCTION extern "C" __attribute__((visibility("default")))

// The functions below take the C library's own names, its reserved ones included.
// NOLINTBEGIN(bugprone-reserved-identifier)

ORVINEL_OUTPUT_FUNCTION int __vfprintf_chk(FILE* stream, int flag, const char* format, va_list arguments) {
  static auto* const next = Next<int(FILE*, int, const char*, va_list)>("__vfprintf_chk");
  if (auto* keeper = KeeperFor(stream)) return KeepFormatted(*keeper, format, arguments);
  return next(stream, flag, format, arguments);
}

ORVINEL_OUTPUT_FUNCTION int __fprintf_chk(FILE* stream, int flag, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = __vfprintf_chk(stream, flag, format, arguments);
  va_end(arguments);
  return result;
}

ORVINEL_OUTPUT_FUNCTION int __printf_chk(int flag, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = __vfprintf_chk(stdout, flag, format, arguments);
  va_end(arguments);
  return result;
}

ORVINEL_OUTPUT_FUNCTION int vfprintf(FILE* stream, const char* format, va_list arguments) {
  static auto* const next = Next<int(FILE*, const char*, va_list)>("vfprintf");
  if (auto* keeper = KeeperFor(stream)) return KeepFormatted(*keeper, format, arguments);
  return next(stream, format, arguments);
}

ORVINEL_OUTPUT_FUNCTION int fprintf(FILE* stream, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = vfprintf(stream, format, arguments);
  va_end(arguments);
  return result;
}

ORVINEL_OUTPUT_FUNCTION int printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = vfprintf(stdout, format, arguments);
  va_end(arguments);
  return result;
}

ORVINEL_OUTPUT_FUNCTION int fputs(const char* text, FILE* stream) {
  static auto* const next = Next<int(const char*, FILE*)>("fputs");
  if (auto* keeper = KeeperFor(stream)) return KeepText(*keeper, text, std::strlen(text));
  return next(text, stream);
}

ORVINEL_OUTPUT_FUNCTION int puts(const char* text) {
  static auto* const next = Next<int(const char*)>("puts");
  if (auto* keeper = KeeperFor(stdout)) {
    KeepText(*keeper, text, std::strlen(text));
    return KeepText(*keeper, "\n", 1);
  }
  return next(text);
}

ORVINEL_OUTPUT_FUNCTION int fputc(int character, FILE* stream) {
  static auto* const next = Next<int(int, FILE*)>("fputc");
  if (auto* keeper = KeeperFor(stream)) {
    const char byte = static_cast<char>(character);
    KeepText(*keeper, &byte, 1);
    return static_cast<unsigned char>(byte);
  }
  return next(character, stream);
}

ORVINEL_OUTPUT_FUNCTION int putc(int character, FILE* stream) {
  static auto* const next = Next<int(int, FILE*)>("putc");
  if (KeeperFor(stream) != nullptr) return fputc(character, stream);
  return next(character, stream);
}

ORVINEL_OUTPUT_FUNCTION int putchar(int character) {
  static auto* const next = Next<int(int)>("putchar");
  if (KeeperFor(stdout) != nullptr) return fputc(character, stdout);
  return next(character);
}

ORVINEL_OUTPUT_FUNCTION std::size_t fwrite(const void* data, std::size_t size, std::size_t count, FILE* stream) {
  static auto* const next = Next<std::size_t(const void*, std::size_t, std::size_t, FILE*)>("fwrite");
  if (auto* keeper = KeeperFor(stream)) {
    KeepText(*keeper, static_cast<const char*>(data), size * count);
    return count;
  }
  return next(data, size, count, stream);
}

ORVINEL_OUTPUT_FUNCTION void perror(const char* what) {
  static auto* const next = Next<void(const char*)>("perror");
  const int error = errno;
  if (auto* keeper = KeeperFor(stderr)) {
    if (what != nullptr && *what != '\0') {
      KeepText(*keeper, what, std::strlen(what));
      KeepText(*keeper, ": ", 2);
    }
    const char* reason = std::strerror(error);
    KeepText(*keeper, reason, std::strlen(reason));
    KeepText(*keeper, "\n", 1);
    return;
  }
  errno = error;
  next(what);
}
// NOLINTEND(bugprone-reserved-identifier)
