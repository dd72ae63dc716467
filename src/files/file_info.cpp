// kar_file: the name, size, last-write date and time and the four flags of one file, as a list
// of eight strings. The file's directory entry is read with find-first; the file is never opened.
#include "files/file_info.h"

#include <cinttypes>
#include <cstdio>

#include "dos/machine.h"
#include "dos/records.h"
#include "files/file_stamp.h"
#include "paths/arguments.h"
#include "paths/text_ops.h"

namespace {

int return_nil() {
  ads_retnil();
  return RTNORM;
}

/// The texts of one file's information, each in a buffer of its own.
struct FileTexts {
  char size[24];  // the whole size in decimal: room for any 64-bit value
  char date[files::kStampTextSize];
  char time[files::kStampTextSize];
  char flags[4][2];
};

void format_texts(const dos::FindRecord& rec, FileTexts& texts) {
  // The whole size, not the 32-bit field: a file of 2 GiB or more keeps its true size.
  std::snprintf(texts.size, sizeof texts.size, "%" PRIu64, rec.true_size);
  files::format_file_date(rec.wr_date, texts.date);
  files::format_file_time(rec.wr_time, texts.time);
  static constexpr struct {
    uint8_t bit;
    char letter;
  } kFlags[4] = {{dos::kAttrReadOnly, 'R'},
                 {dos::kAttrHidden, 'H'},
                 {dos::kAttrSystem, 'S'},
                 {dos::kAttrArchive, 'A'}};
  for (int i = 0; i < 4; ++i) {
    texts.flags[i][0] = (rec.attrib & kFlags[i].bit) != 0 ? kFlags[i].letter : '-';
    texts.flags[i][1] = '\0';
  }
}

}  // namespace

int kar_file(resbuf* args) {
  const char* text = paths::string_arg(args);
  if (text == nullptr || !paths::is_last(args)) return return_nil();
  char path[paths::kPathBufferSize];
  if (!paths::copy_upper(text, path, sizeof path)) return return_nil();
  dos::FindRecord rec;
  // Every entry is eligible; directories and volume labels are refused here.
  if (dos::machine().find_first(path, 0xFFFF, rec) != 0) return return_nil();
  if ((rec.attrib & (dos::kAttrDirectory | dos::kAttrVolume)) != 0) return return_nil();
  FileTexts texts;
  format_texts(rec, texts);
  resbuf* list = ads_buildlist(RTSTR, rec.name, RTSTR, texts.size, RTSTR, texts.date, RTSTR,
                               texts.time, RTSTR, texts.flags[0], RTSTR, texts.flags[1], RTSTR,
                               texts.flags[2], RTSTR, texts.flags[3], 0);
  ads_retlist(list);  // null, for want of memory, gives nil
  ads_relrb(list);
  return RTNORM;
}
