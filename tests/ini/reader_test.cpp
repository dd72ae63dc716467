// The line reader over real DOS text files: line ends, Ctrl-Z, leading blanks, long lines.
#include <string>
#include <vector>

#include "dos/machine.h"
#include "ini/ini_reader.h"
#include "support/dos_fixture.h"

namespace {

// Runs ini::read_ini_line over exact byte sequences and compares the lines it delivers. For each
// case lines_of rewrites the same file on C:, opens it in text mode through the fixture's machine
// and collects lines until the reader stops returning 1. It then checks the state at the end
// before closing the file.
class ReaderTest : public testing_support::DosFixture {
 protected:
  /// Every line read_ini_line delivers from a file holding `bytes`.
  std::vector<std::string> lines_of(const std::string& bytes) {
    c_drive.write("T.INI", bytes);
    dos::Machine& m = dos::machine();
    dos::TextFile* f = m.fopen("C:\\T.INI", "r");
    EXPECT_NE(f, nullptr);
    std::vector<std::string> lines;
    char line[ini::kLineSize];
    while (ini::read_ini_line(f, line) == 1) lines.emplace_back(line);
    // The last read must empty the buffer, or a caller would see the previous line again.
    EXPECT_STREQ(line, "") << "the buffer at the end of the text";
    EXPECT_EQ(ini::read_ini_line(f, line), 0) << "the end stays the end";
    m.fclose(f);
    return lines;
  }
};

TEST_F(ReaderTest, LinesAsDelivered) {
  // The text is 305 characters long, so the cut at 255 also removes "=tail", which must not turn
  // up as a line of its own.
  const std::string long_line = std::string(300, 'x') + "=tail";
  // The Ctrl-Z literal is split in two because "\x1ac" would be read as a single hex escape.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty file", "", {}},
      {"CR LF and lone LF end lines", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"last line without line end", "a\r\nlast", {"a", "last"}},
      {"leading blanks dropped, inner and trailing kept", " \t k = v \t\r\n", {"k = v \t"}},
      {"a line of blanks only is empty", "  \t\r\n\r\nx", {"", "", "x"}},
      {"blanks without line end are a line", "a\r\n   ", {"a", ""}},
      {"Ctrl-Z ends the text", "a\r\nb\x1a" "c\r\nd\r\n", {"a", "b"}},
      {"lone CR is a character", "a\rb\r\n", {"a\rb"}},
      {"long line cut at 255, rest discarded", long_line + "\r\nnext\r\n",
       {std::string(255, 'x'), "next"}},
      {"exactly 255 characters", std::string(255, 'y') + "\r\nz", {std::string(255, 'y'), "z"}},
      {"cut line at the end of the file", std::string(256, 'w'), {std::string(255, 'w')}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.bytes), c.lines) << "case: " << c.name;
}

}  // namespace
