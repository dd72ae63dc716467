// The command line of karlisp and the drive table it hands to applications.
#pragma once

#include <string>
#include <vector>

namespace lisp {

struct DriveMount {
  char letter = 0;
  std::string folder;  // absolute; empty for a drive without media
};

struct Options {
  std::vector<DriveMount> drives;     // empty: C on the current folder
  char current = 0;                   // -d; 0: C if mounted, else the first
  std::vector<std::string> exprs;     // -e, in order
  std::vector<std::string> files;     // scripts, in order
  bool no_app = false;                // -n
  std::vector<std::string> app_path;  // empty: the folder of the executable
  std::string dos_version = "6.22";
  std::string speaker = "auto";
  bool trace = false;
  bool batch_protocol = false;  // test harness mode (see batch.h)
};

enum class ParseStatus { Run, Done, Usage };

/// Parses the command line. Done: --help or --version was printed. Usage: `error` says why.
ParseStatus parse_options(int argc, char* argv[], Options& opts, std::string& error);

/// Completes and checks the drive table: folders made absolute and checked, letters unique,
/// the current drive mounted. False with `error` for a bad table.
bool settle_drives(Options& opts, std::string& error);

/// Puts the drive table, the DOS version and the speaker into the process environment, where
/// every application started later finds them (and LISP getenv sees them).
void export_environment(const Options& opts);

}  // namespace lisp
