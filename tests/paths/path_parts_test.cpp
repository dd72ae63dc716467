/*
 * Joins and splits paths as plain text, with no machine or current directory involved. make_path
 * writes into the caller's buffer and reports whether the result fitted; split_path returns the
 * drive, directory, name and extension as strings. Neither changes case or slashes, which is left
 * to the caller. The tests cover the usual forms in tables and then the length limits.
 */
#include "paths/path_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MakeCase {
  const char* drive;
  const char* dir;
  const char* name;
  const char* ext;
  const char* expected;
};

TEST(MakePath, ComposesTheFourParts) {
  // A separator is added only where a part is present and lacks it: a colon after the drive, a
  // backslash after the directory, a dot before the extension. Four empty parts therefore give an
  // empty path.
  const MakeCase cases[] = {
      {"C", "\\ACAD\\", "TEST", "DWG", "C:\\ACAD\\TEST.DWG"},
      {"C:", "ACAD", "X", ".LSP", "C:ACAD\\X.LSP"},  // the directory stays relative
      {"", "", "", "", ""},
      {"", "", "README", "", "README"},
      {"DRIVE", "", "", "", "D:"},         // only the first character of the drive counts
      {"", "A/B/", "N", "E", "A/B/N.E"},   // a directory ending in / gets no backslash
      {"", "A/B", "N", "", "A/B\\N"},      // slashes are kept; the caller normalises
      {"", "", "", "TXT", ".TXT"},
      {"x", "dir", "name", "ext", "x:dir\\name.ext"},  // case is kept
  };
  for (const MakeCase& c : cases) {
    char buf[paths::kPathBufferSize];
    ASSERT_TRUE(paths::make_path(buf, sizeof buf, c.drive, c.dir, c.name, c.ext))
        << "dir=" << c.dir << " name=" << c.name;
    EXPECT_EQ(std::string(buf), c.expected) << "dir=" << c.dir << " name=" << c.name;
  }
}

TEST(MakePath, RefusesAPathThatDoesNotFit) {
  char buf[paths::kPathBufferSize];
  std::string name(259, 'N');
  EXPECT_TRUE(paths::make_path(buf, sizeof buf, "", "", name, ""));
  EXPECT_EQ(std::string(buf), name);
  // 258 characters, a dot and E make 260, one more than fits. The buffer is left as an empty
  // string, not as a path cut short.
  EXPECT_FALSE(paths::make_path(buf, sizeof buf, "", "", name.substr(1), "E"));
  EXPECT_STREQ(buf, "");
  // The colon counts as well: 2 + 258 = 260 is refused, while 2 + 257 = 259 below fits.
  EXPECT_FALSE(paths::make_path(buf, sizeof buf, "C", "", name.substr(1), ""));
  EXPECT_TRUE(paths::make_path(buf, sizeof buf, "C", "", name.substr(2), ""));
}

struct SplitCase {
  const char* path;
  const char* drive;
  const char* dir;
  const char* name;
  const char* ext;
};

TEST(SplitPath, TakesAPathApart) {
  // In every row the four parts joined give the path again. Only the last dot behind the last
  // backslash starts an extension, so .CFG has no name at all. A drive needs its colon: a lone C
  // is a name.
  const SplitCase cases[] = {
      {"C:\\ACAD\\TEST.DWG", "C:", "\\ACAD\\", "TEST", ".DWG"},
      {"README", "", "", "README", ""},
      {"C:\\A.B\\FILE", "C:", "\\A.B\\", "FILE", ""},  // a dot in the directory is no extension
      {"X.TAR.GZ", "", "", "X.TAR", ".GZ"},
      {".CFG", "", "", "", ".CFG"},
      {"", "", "", "", ""},
      {"C:", "C:", "", "", ""},
      {"C", "", "", "C", ""},
      {"\\", "", "\\", "", ""},
      {"C:NAME.", "C:", "", "NAME", "."},
      {"A\\B\\", "", "A\\B\\", "", ""},
      {"\\\\SRV\\SHR\\F.X", "", "\\\\SRV\\SHR\\", "F", ".X"},
  };
  for (const SplitCase& c : cases) {
    paths::PathParts p = paths::split_path(c.path);
    EXPECT_EQ(p.drive, c.drive) << "path=" << c.path;
    EXPECT_EQ(p.dir, c.dir) << "path=" << c.path;
    EXPECT_EQ(p.name, c.name) << "path=" << c.path;
    EXPECT_EQ(p.ext, c.ext) << "path=" << c.path;
  }
}

TEST(SplitPath, CutsLongPartsTo255) {
  // The path is 260 characters long and is still split: split_path shortens the parts and does not
  // refuse the whole.
  std::string dir = "\\" + std::string(256, 'D') + "\\";  // 258 characters
  std::string path = "C:" + dir;
  paths::PathParts p = paths::split_path(path);
  // The first 255 characters are kept, so the closing backslash is lost.
  EXPECT_EQ(p.dir, dir.substr(0, 255));
  std::string name(259, 'N');
  EXPECT_EQ(paths::split_path(name).name, name.substr(0, 255));
  std::string ext = "." + std::string(258, 'E');
  // The dot counts towards the limit, which leaves 254 E's.
  EXPECT_EQ(paths::split_path(ext).ext, ext.substr(0, 255));
}

}  // namespace
