/*
 * Carries data to disk through Open, Write and Finish, called in that order. A step that fails
 * puts the reason in error and drops the partial file, after which Write and Finish return false
 * until the next Open.
 */
#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(const std::string& path, std::string& error) {
  Discard();
  path_ = path;
  struct stat existing {};
  const bool special = stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode);
  // Process 1234 writes run.json as run.json.1234.partial, in the same directory because rename
  // does not work across file systems.
  temporary_ = special ? std::string() : path + "." + std::to_string(getpid()) + ".partial";
  file_ = std::fopen(special ? path.c_str() : temporary_.c_str(), "wb");
  if (file_ == nullptr) {
    temporary_.clear();
    return Fail("write", error);
  }
  return true;
}

bool OutputFile::Write(const void* data, std::size_t size, std::string& error) {
  if (file_ == nullptr) return false;
  if (std::fwrite(data, 1, size, file_) == size) return true;
  return Fail("write", error);
}

bool OutputFile::Finish(std::string& error) {
  if (file_ == nullptr) return false;
  const int closed = std::fclose(file_);
  // fclose ends the stream even when it fails, so Discard must not see the pointer again.
  file_ = nullptr;
  if (closed != 0) return Fail("write", error);
  if (!temporary_.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    return Fail("name", error);
  }
  temporary_.clear();
  return true;
}

bool OutputFile::Fail(const std::string& doing, std::string& error) {
  // errno is read before Discard, whose calls may change it.
  error = "cannot " + doing + " " + path_ + ": " + std::strerror(errno);
  Discard();
  return false;
}

void OutputFile::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
}
