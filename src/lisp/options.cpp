// Command-line parsing and the drive table.
#include "lisp/options.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// Turns the command line into Options and hands the result to applications through the
// environment. The three entry points run in order: parse_options() checks the options one by one,
// settle_drives() checks the drives against each other and the file system, and
// export_environment() publishes them. The last relies on the second, which makes folders absolute
// and fills in the current drive. The first two stop at the first problem and describe it in
// `error`.
extern char** environ;

namespace lisp {

namespace {

constexpr const char* kUsage =
    "Usage: karlisp [OPTION]... [FILE.lsp]...\n"
    "A LISP host for KARVEN: evaluates expressions and scripts, and loads applications.\n"
    "\n"
    "  -m, --mount D=DIR        mount drive D on folder DIR (repeatable; D= is a drive\n"
    "                           without media); without -m, C is the current folder\n"
    "  -d, --drive D            make D the current drive (default C, else the first)\n"
    "  -e, --eval EXPR          evaluate the forms of EXPR and print each value\n"
    "  -n, --no-app             do not load the application karven at start\n"
    "      --app-path DIRS      colon-separated folders where applications are found\n"
    "                           (default: the folder of karlisp)\n"
    "      --dos-version X.Y    the DOS version the applications report (default 6.22)\n"
    "      --speaker MODE       auto, off, or FILE.wav to record the speaker into\n"
    "      --trace              show every request and result on a link (standard error)\n"
    "      --help               show this help and exit\n"
    "      --version            show the version and exit\n"
    "\n"
    "With neither -e nor FILE, karlisp reads forms at the Command: prompt (or from standard\n"
    "input when it is not a terminal). Exit status: 0, 1 if a script or -e ended in an error,\n"
    "2 for bad usage.\n";

// Values start at 256, above any character code, so a long-only option cannot be mistaken for a
// short one in the switch of parse_options().
enum LongOnly { kAppPath = 256, kDosVersion, kSpeaker, kTrace, kHelp, kVersion, kBatch };

const option kLongOptions[] = {
    {"mount", required_argument, nullptr, 'm'},
    {"drive", required_argument, nullptr, 'd'},
    {"eval", required_argument, nullptr, 'e'},
    {"no-app", no_argument, nullptr, 'n'},
    {"app-path", required_argument, nullptr, kAppPath},
    {"dos-version", required_argument, nullptr, kDosVersion},
    {"speaker", required_argument, nullptr, kSpeaker},
    {"trace", no_argument, nullptr, kTrace},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"batch-protocol", no_argument, nullptr, kBatch},
    {nullptr, 0, nullptr, 0},
};

char drive_letter(const char* text) {
  if (!text[0] || text[1]) return 0;
  // Clearing bit 0x20 turns lower case into upper: 'd' (0x64) becomes 'D' (0x44). The range check
  // then drops what is not a letter, such as '1', which becomes 0x11.
  const char c = static_cast<char>(text[0] & ~0x20);
  return c >= 'A' && c <= 'Z' ? c : 0;
}

bool parse_mount(const char* arg, Options& opts, std::string& error) {
  // Splits at the first '=', so a folder name may contain more of them: "d=/tmp/a=b" mounts D on
  // "/tmp/a=b". Repeated letters are left for settle_drives() to find.
  const char* eq = std::strchr(arg, '=');
  const std::string letter(arg, eq ? static_cast<size_t>(eq - arg) : std::strlen(arg));
  const char l = drive_letter(letter.c_str());
  if (!eq || !l) {
    error = std::string("bad mount '") + arg + "': expected D=DIR";
    return false;
  }
  opts.drives.push_back(DriveMount{l, eq + 1});
  return true;
}

bool valid_version(const std::string& v) {
  unsigned major = 0, minor = 0;
  char tail = 0;
  // The %c catches trailing text: "6.22" converts two fields and passes, while "6.22a" and
  // "6.22.1" convert three and fail. %u also takes leading blanks and a sign, which the character
  // check below refuses.
  if (std::sscanf(v.c_str(), "%u.%u%c", &major, &minor, &tail) != 2) return false;
  const size_t dot = v.find('.');
  return major >= 1 && major <= 255 && minor <= 99 && dot > 0 && dot + 1 < v.size() &&
         v.find_first_not_of("0123456789.") == std::string::npos;
}

// Empty parts are kept: "a::b" gives "a", "" and "b", and an empty string gives one empty entry,
// so the result has at least one element.
std::vector<std::string> split_path(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t colon = s.find(':', start);
    out.push_back(s.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) return out;
    start = colon + 1;
  }
}

}  // namespace

ParseStatus parse_options(int argc, char* argv[], Options& opts, std::string& error) {
  // getopt_long() prints nothing itself; messages go to the caller in `error`. The leading ':' in
  // the option string makes a missing argument come back as ':' rather than as an unknown option.
  opterr = 0;
  optind = 1;
  for (;;) {
    int c = getopt_long(argc, argv, ":m:d:e:n", kLongOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'm':
        if (!parse_mount(optarg, opts, error)) return ParseStatus::Usage;
        break;
      case 'd':
        // A repeated -d replaces the earlier one, whereas -m and -e add to their lists.
        opts.current = drive_letter(optarg);
        if (!opts.current) {
          error = std::string("bad drive letter '") + optarg + "'";
          return ParseStatus::Usage;
        }
        break;
      case 'e':
        opts.exprs.push_back(optarg);
        break;
      case 'n':
        opts.no_app = true;
        break;
      case kAppPath:
        opts.app_path = split_path(optarg);
        break;
      case kDosVersion:
        opts.dos_version = optarg;
        if (!valid_version(opts.dos_version)) {
          error = "bad DOS version '" + opts.dos_version + "': expected X.Y";
          return ParseStatus::Usage;
        }
        break;
      case kSpeaker:
        opts.speaker = optarg;
        break;
      case kTrace:
        opts.trace = true;
        break;
      case kBatch:
        opts.batch_protocol = true;
        break;
      case kHelp:
        std::fputs(kUsage, stdout);
        // Ends parsing at once, so options after --help are not checked, but a bad one before it
        // is still reported.
        return ParseStatus::Done;
      case kVersion:
        std::puts("karlisp 2.0");
        return ParseStatus::Done;
      case ':':
        error = std::string("option '") + argv[optind - 1] + "' needs an argument";
        return ParseStatus::Usage;
      default:
        error = std::string("unknown option '") + argv[optind - 1] + "'";
        return ParseStatus::Usage;
    }
  }
  for (int i = optind; i < argc; ++i) opts.files.push_back(argv[i]);
  if (opts.speaker.empty()) {
    error = "bad speaker: expected auto, off or FILE.wav";
    return ParseStatus::Usage;
  }
  return ParseStatus::Run;
}

bool settle_drives(Options& opts, std::string& error) {
  if (opts.drives.empty()) opts.drives.push_back(DriveMount{'C', "."});
  bool seen[26] = {};
  for (DriveMount& d : opts.drives) {
    // The index needs a letter from A to Z, which drive_letter() ensures. Both "-m c=x" and "-m
    // C=y" arrive as C, so the second is refused.
    if (seen[d.letter - 'A']) {
      error = std::string("drive ") + d.letter + ": is mounted twice";
      return false;
    }
    seen[d.letter - 'A'] = true;
    // No folder means no media: there is nothing to check, but the letter is already taken and may
    // be the current drive.
    if (d.folder.empty()) continue;
    struct stat st {};
    if (stat(d.folder.c_str(), &st) != 0) {
      error = std::string("drive ") + d.letter + ": folder '" + d.folder + "' does not exist";
      return false;
    }
    if (!S_ISDIR(st.st_mode)) {
      error = std::string("drive ") + d.letter + ": '" + d.folder + "' is not a folder";
      return false;
    }
    std::error_code ec;
    // Resolves links and makes the path absolute, so it holds for a process with another working
    // folder.
    d.folder = std::filesystem::canonical(d.folder, ec).string();
    if (ec) {
      error = std::string("drive ") + d.letter + ": " + ec.message();
      return false;
    }
  }
  if (opts.current && !seen[opts.current - 'A']) {
    error = std::string("-d ") + opts.current + ": that drive is not mounted";
    return false;
  }
  // Without -d, mounts A and B give A, but C wins wherever it stands in the list. front() exists
  // because an empty table got C at the top.
  if (!opts.current) opts.current = seen['C' - 'A'] ? 'C' : opts.drives.front().letter;
  return true;
}

void export_environment(const Options& opts) {
  // Only the drives named here exist: drop any table inherited from a parent.
  std::vector<std::string> stale;
  // Names are collected first because unsetenv() changes the array being walked and could make the
  // loop skip entries. 13 is the length of the prefix; strcspn() cuts the name off before '='.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "KARVEN_DRIVE_", 13) == 0) stale.emplace_back(*e, std::strcspn(*e, "="));
  for (const std::string& name : stale) unsetenv(name.c_str());
  // A drive without media gets an empty value, which differs from an unmounted drive, whose
  // variable is absent.
  for (const DriveMount& d : opts.drives)
    setenv((std::string("KARVEN_DRIVE_") + d.letter).c_str(), d.folder.c_str(), 1);
  setenv("KARVEN_CURRENT_DRIVE", std::string(1, opts.current).c_str(), 1);
  setenv("KARVEN_DOS_VERSION", opts.dos_version.c_str(), 1);
  std::string speaker = opts.speaker;
  // A file name is fixed against the current folder now, so "out.wav" in /work becomes
  // "/work/out.wav"; the two keywords stay as they are.
  if (speaker != "auto" && speaker != "off") speaker = std::filesystem::absolute(speaker).string();
  setenv("KARVEN_SPEAKER", speaker.c_str(), 1);
}

}  // namespace lisp
