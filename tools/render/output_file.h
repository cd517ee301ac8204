// A file the renderer writes, written whole or not at all: under a temporary name beside its own,
// renamed when complete, so that a run that fails (a full disk, say) leaves nothing that looks
// like output. What is not a regular file (/dev/stdout, a pipe) is written as it is.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes what was written when it was never finished.
  ~OutputFile();

  // False with error set when the file cannot be made.
  bool Open(const std::string& path, std::string& error);
  // False with error set when the data cannot all be written.
  bool Write(const void* data, std::size_t size, std::string& error);
  // Closes the file and gives it its own name.
  bool Finish(std::string& error);

 private:
  bool Fail(const std::string& doing, std::string& error);
  void Discard();

  std::string path_;
  std::string temporary_;  // empty when written in place
  std::FILE* file_ = nullptr;
};
