#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_input.h"

namespace orvinel::testing {

// Where the targets put their files: a memory file system when there is one (/dev/shm), so that
// writing and removing files for every input costs no disk work (on a disk mounted with "discard"
// each freed block is a request the kernel waits for: thousands of inputs a second become
// hundreds); else the system's temporary folder.
inline const std::filesystem::path& FuzzTempRoot() {
  static const std::filesystem::path root = [] {
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    if (std::filesystem::is_directory(memory, error) && ::access(memory.c_str(), W_OK) == 0) return memory;
    return std::filesystem::temp_directory_path();
  }();
  return root;
}

// A fuzzer's input as a file of the temporary folder, for parsers that read files; removed when
// this goes out of scope.
class FuzzFile {
 public:
  FuzzFile(const char* extension, const std::uint8_t* data, std::size_t size)
      : m_path(FuzzTempRoot() / ("orvinel-fuzz-" + std::to_string(::getpid()) + extension)) {
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ~FuzzFile() {
    std::error_code error;
    std::filesystem::remove(m_path, error);
  }
  FuzzFile(const FuzzFile&) = delete;
  FuzzFile& operator=(const FuzzFile&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// A folder of the temporary folder that holds one input's files at a time: one per process and
// name, made on first use, emptied and refilled for each input, removed when the process ends.
class FuzzFolder {
 public:
  // The folder named `name` for this process.
  static FuzzFolder& Named(const std::string& name) {
    static std::vector<std::unique_ptr<FuzzFolder>> folders;
    for (const auto& folder : folders) {
      if (folder->m_name == name) return *folder;
    }
    folders.push_back(std::unique_ptr<FuzzFolder>(new FuzzFolder(name)));
    return *folders.back();
  }
  ~FuzzFolder() {
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

  // Leaves the folder holding exactly these files. Only what differs from the last input is
  // written or removed: system calls are most of the cost of an input, and a mutation mostly
  // changes one file. (The folder is read only by the code under test.) The last input's files
  // are kept packed in one string, so that an input with more files than the last makes no more
  // allocations than it frees: libFuzzer runs such an input twice, looking for a leak.
  void Fill(const std::vector<FuzzFileEntry>& files) {
    const auto written = UnpackFuzzFiles(reinterpret_cast<const std::uint8_t*>(m_written.data()), m_written.size());
    const auto named = [](const std::vector<FuzzFileEntry>& list, const std::string& name) {
      return std::find_if(list.begin(), list.end(), [&](const FuzzFileEntry& file) { return file.name == name; });
    };
    for (const auto& old : written) {
      if (named(files, old.name) == files.end()) ::unlink((m_path / old.name).c_str());
    }
    for (const auto& file : files) {
      const auto old = named(written, file.name);
      if (old == written.end() || old->bytes != file.bytes) Write(file.name, file.bytes);
    }
    m_written = PackFuzzFiles(files);
  }

  // Removes whatever the last input left in the folder.
  void Empty() {
    m_written.clear();
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator(m_path, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
      std::error_code ignored;
      std::filesystem::remove_all(entry->path(), ignored);
    }
  }

  void Write(const std::string& name, std::string_view bytes) const {
    const std::string path = (m_path / name).string();
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) return;
    while (!bytes.empty()) {
      const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
      if (written <= 0) break;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    ::close(descriptor);
  }

 private:
  explicit FuzzFolder(const std::string& name)
      : m_name(name),
        m_path(FuzzTempRoot() / ("orvinel-fuzz-" + std::to_string(::getpid()) + "-" + name)) {
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }

  std::string m_name;
  std::filesystem::path m_path;
  std::string m_written;  // what Fill last wrote, as PackFuzzFiles gives it
};

}  // namespace orvinel::testing
