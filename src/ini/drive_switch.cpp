#include "ini/drive_switch.h"

#include "dos/machine.h"

namespace ini {

int drive_switch_for_path(std::string_view path, int& drive) {
  if (path.size() < 2 || path[1] != ':') return 0;
  const char c = path[0];
  int number = 0;
  if (c >= 'A' && c <= 'Z') {
    number = c - 'A' + 1;
  } else if (c >= 'a' && c <= 'z') {
    number = c - 'a' + 1;
  } else {
    // Not a drive letter: DOS's arithmetic would name some other drive, or none at all.
    return -1;
  }
  const int current = dos::machine().current_drive();
  if (number == current) return 0;
  drive = number;
  return current;
}

int restore_drive(int remembered, int result) {
  if (remembered == 0) return result;
  return dos::machine().change_drive(remembered) == 0 ? result : 0;
}

}  // namespace ini
