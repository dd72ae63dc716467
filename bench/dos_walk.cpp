// The DOS machine's searches against the standard tools on the same trees, warm cache:
//  - a drive-wide walk of 100,000 files in 1,000 folders through the second form of find (files
//    with *.DWG, then subfolders with *. and mask 16, as the drive-wide search does it), beside
//    `find ROOT -iname '*.dwg'`;
//  - a find-first/find-next listing of one folder of 10,000 files, beside `ls -l` of the folder
//    and a readdir-plus-fstatat loop over it.
// Prints the ratios and the memory the name cache and the open searches hold.
//
//   bench_dos_walk [FOLDERS [FILES_PER_FOLDER]]
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dos/machine.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_of(const std::function<void()>& work, int runs) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// Runs `argv` with its standard output thrown away. False unless it exits with status 0.
bool run_quietly(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void touch(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) ::close(fd);
}

// 10 top folders of FOLDERS/10 folders each, every one with `files` files: a third *.DWG, the
// rest other kinds; a few long names that show as aliases.
void build_tree(const std::string& root, int folders, int files) {
  const char* kinds[] = {"DWG", "TXT", "BAK"};
  for (int top = 0; top < 10; ++top) {
    const std::string t = root + "/T" + std::to_string(top);
    mkdir(t.c_str(), 0755);
    for (int sub = 0; sub < folders / 10; ++sub) {
      const std::string s = t + "/S" + std::to_string(sub);
      mkdir(s.c_str(), 0755);
      for (int f = 0; f < files; ++f) {
        const std::string name =
            f % 10 == 9 ? "Long drawing name " + std::to_string(f) : "F" + std::to_string(f);
        touch(s + "/" + name + "." + kinds[f % 3]);
      }
    }
  }
}

// The drive-wide walk: the files of a folder, then each subfolder, each level with its own record.
void walk(dos::Machine& m, const std::string& dir, size_t& found) {
  dos::FindRecord rec;
  m.designate(&rec);
  for (bool ok = m.find(dir + "\\*.DWG", 0, 0); ok; ok = m.find("", 1, 0)) ++found;
  for (bool ok = m.find(dir + "\\*.", 0, 0x10); ok; ok = m.find("", 1, 0x10)) {
    if (rec.name[0] == '.') continue;
    walk(m, dir + "\\" + rec.name, found);
    m.designate(&rec);
  }
}

size_t readdir_stat(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  size_t n = 0;
  struct stat st {};
  while (dirent* e = readdir(d))
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) ++n;
  closedir(d);
  return n;
}

long rss_kib() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

void print_memory(const char* what, const dos::Machine& m) {
  const auto use = m.memory_use();
  std::printf(
      "%s memory: name cache %zu folders, %zu names, %.1f MiB; open searches %zu, "
      "%zu entries, %.1f MiB; max RSS %.1f MiB\n",
      what, use.cached_folders, use.cached_names, use.cache_bytes / 1048576.0, use.open_searches,
      use.search_entries, use.search_bytes / 1048576.0, rss_kib() / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int folders = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int files = argc > 2 ? std::atoi(argv[2]) : 100;
  testing_support::ScopedTempDir tree, flat;
  std::printf("building a tree of %d files in %d folders and a folder of 10000 files...\n",
              folders * files, folders);
  build_tree(tree.path(), folders, files);
  for (int f = 0; f < 10000; ++f) touch(flat.path() + "/FILE" + std::to_string(f) + ".DAT");

  dos::Config config;
  config.mounts = {{'C', tree.path()}, {'D', flat.path()}};
  config.speaker = "off";
  std::string error;
  auto m = dos::Machine::create(config, error);
  if (!m) {
    std::fprintf(stderr, "bench_dos_walk: %s\n", error.c_str());
    return 1;
  }

  size_t found = 0;
  walk(*m, "", found);  // warms the host's caches and the name cache
  run_quietly({"find", tree.path(), "-iname", "*.dwg"});
  const double dos_s = seconds_of(
      [&] {
        found = 0;
        walk(*m, "", found);
      },
      5);
  const double find_s = seconds_of(
      [&] {
        run_quietly({"find", tree.path(), "-iname", "*.dwg"});
      },
      5);
  std::printf("walk: %zu drawings found; DOS machine %.1f ms, find %.1f ms\n", found, dos_s * 1e3,
              find_s * 1e3);
  std::printf("dos_walk ratio: %.2f (target <= 2)\n", dos_s / find_s);
  print_memory("after the walk:", *m);

  size_t listed = 0;
  auto list = [&] {
    listed = 0;
    dos::FindRecord rec;
    for (int st = m->find_first("D:\\*.*", 0, rec); st == 0; st = m->find_next(rec)) ++listed;
  };
  list();
  run_quietly({"ls", "-l", flat.path()});
  const double list_s = seconds_of(list, 10);
  const double ls_s = seconds_of([&] { run_quietly({"ls", "-l", flat.path()}); }, 10);
  const double rs_s = seconds_of([&] { readdir_stat(flat.path()); }, 10);
  std::printf("listing: %zu files; DOS machine %.2f ms, ls -l %.2f ms, readdir+fstatat %.2f ms\n",
              listed, list_s * 1e3, ls_s * 1e3, rs_s * 1e3);
  std::printf("dos_list_vs_ls_l ratio: %.2f (target < 1)\n", list_s / ls_s);
  std::printf("dos_list_vs_readdir_stat ratio: %.2f\n", list_s / rs_s);

  // Searches abandoned after their first entry, far beyond the bound: memory stays bounded.
  std::vector<dos::FindRecord> abandoned(20000);
  for (auto& rec : abandoned) m->find_first("C:\\T0\\S0\\*.*", 0, rec);
  print_memory("after 20000 abandoned searches:", *m);
  return 0;
}
