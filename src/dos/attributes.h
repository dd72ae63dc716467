// Internal to the DOS machine: DOS attributes over host entries. Directory is a host folder;
// read-only of a file is the owner's missing write permission; hidden, system, archive (and a
// folder's read-only) live in the user.DOSATTRIB extended attribute, as Samba and DOS emulators
// keep them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

inline constexpr const char* kDosAttribXattr = "user.DOSATTRIB";

/// The attribute bits stored in a user.DOSATTRIB value: the text "0x%x" (NUL-terminated), or the
/// attribute of Samba's binary form (versions 3 to 5) that may follow it, where the text may be
/// empty. nullopt when the value holds neither.
std::optional<unsigned> parse_dos_attrib(std::string_view value);

/// The value stored for `attrib`: "0x%x" with its terminating NUL.
std::string format_dos_attrib(unsigned attrib);

/// The DOS attributes of an entry from its host status, host name and stored value.
uint8_t attributes_of(const struct stat& st, std::string_view host_name,
                      std::optional<unsigned> stored);

/// The stored value of entry `name` (one component, never followed) of the folder open as
/// `dir_fd`. Uses getxattrat where the kernel has it, else the folder's /proc link.
std::optional<unsigned> read_stored_attrib_at(int dir_fd, const std::string& name);

/// The stored value of the entry at `proc_path` (a /proc/self/fd path); `follow` false reads the
/// entry itself when it is a link. nullopt when there is none or it cannot be read.
std::optional<unsigned> read_stored_attrib(const char* proc_path, bool follow);

}  // namespace dos
