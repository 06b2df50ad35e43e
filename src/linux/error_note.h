// The reason the operating system gave for the last drive or file operation
// that failed, and the file or device it concerned: kept by the drives and
// the files of one system, read by the program's error box.
#pragma once

#include <string>
#include <utility>

#include "system/platform.h"

namespace tamsel {

class ErrorNote {
 public:
  // The error, and what it means where the system's own words would
  // mislead (a write-protected diskette is not a "read-only file system").
  void Note(int error, std::string name, std::string reason = {}) {
    error_ = error;
    name_ = std::move(name);
    reason_ = std::move(reason);
  }
  void Forget() { Note(0, {}); }
  // The reason for the error; code 0 when nothing is noted.
  SystemError Last() const;

 private:
  int error_ = 0;
  std::string name_;
  std::string reason_;
};

}  // namespace tamsel
