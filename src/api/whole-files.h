// Files the public face reads or writes whole: the bytes of an output file,
// and a file replaced only once its new contents have been checked.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "io/input-connection.h"
#include "towerflux/files.h"

namespace towerflux {

// Writes bytes to a new file beside path, lets verify read it (by its name;
// it throws to refuse), then renames it onto path. Nothing is left behind
// when anything fails: path keeps what it held before. A FileError when the
// file cannot be written or renamed.
void replaceFile(const std::string& path, std::string_view bytes,
                 const std::function<void(const std::string&)>& verify);

// An input file of the program's, opened as the program opens its own and
// named in reports as the program names it (KVBMET.INP, TOWER.MET); the
// report of a refused opening names the program's file too. Closed when it
// goes, a failing close passed over: use close() to hear of it.
class ProgramInput {
 public:
  ProgramInput(const std::string& path, const char* name);
  ~ProgramInput();
  ProgramInput(const ProgramInput&) = delete;
  ProgramInput& operator=(const ProgramInput&) = delete;

  InputConnection& unit() { return unit_; }
  void close() { closeInput(unit_); }

 private:
  InputConnection unit_;
};

}  // namespace towerflux
