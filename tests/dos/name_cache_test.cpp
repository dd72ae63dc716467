// The name cache: bounded, and never stale.
#include "dos/name_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dos/unique_fd.h"
#include "support/temp_dir.h"

namespace {

// Runs the name cache against real folders. The helper opens a folder and takes its stat, and a
// test passes both to get, which returns the folder's names. One test brings in folders until the
// bounds must act; the other adds files and expects each one in the next listing. The stat is a
// snapshot, so it must be taken again after a change and before the next get.
struct OpenFolder {
  dos::UniqueFd fd;
  struct stat st {};
};

OpenFolder open_folder(const std::string& path) {
  OpenFolder f;
  f.fd.reset(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  fstat(f.fd.get(), &f.st);
  return f;
}

TEST(NameCacheTest, BoundedByFoldersAndNames) {
  testing_support::ScopedTempDir dir;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 10; ++j) dir.write("d" + std::to_string(i) + "/f" + std::to_string(j), "");
  dos::NameCache cache(4, 25);  // at most 4 folders and 25 names
  for (int i = 0; i < 6; ++i) {
    OpenFolder f = open_folder(dir / ("d" + std::to_string(i)));
    // At ten names a folder, a third would make 30, so the bound of 25 names bites before the one
    // of 4 folders.
    const dos::FolderNames* names = cache.get(f.fd.get(), f.st);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->entries.size(), 10u);
    EXPECT_NE(names->find("F3"), nullptr);
    EXPECT_LE(cache.folder_count(), 4u);
    EXPECT_LE(cache.entry_count(), 25u);
  }
  // One folder larger than the whole bound is still served.
  for (int j = 0; j < 40; ++j) dir.write("big/f" + std::to_string(j), "");
  OpenFolder big = open_folder(dir / "big");
  ASSERT_NE(cache.get(big.fd.get(), big.st), nullptr);
  EXPECT_EQ(cache.folder_count(), 1u);
}

TEST(NameCacheTest, AChangedFolderIsReadAgain) {
  testing_support::ScopedTempDir dir;
  dir.write("d/a", "");
  dos::NameCache cache;
  OpenFolder f = open_folder(dir / "d");
  ASSERT_EQ(cache.get(f.fd.get(), f.st)->entries.size(), 1u);
  for (int round = 0; round < 20; ++round) {  // changes in quick succession, each one seen
    dir.write("d/n" + std::to_string(round), "");
    fstat(f.fd.get(), &f.st);
    const dos::FolderNames* names = cache.get(f.fd.get(), f.st);
    // File a plus n0 up to the current round: 2 names in round 0, 21 in round 19.
    ASSERT_EQ(names->entries.size(), 2u + round) << "round " << round;
  }
}

}  // namespace
