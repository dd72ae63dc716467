// DOS 8.3 names: the characters they may hold, the parsing of a name given to a service, and the
// names under which host entries appear (their own, or an alias made as Windows makes one).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

/// True for a byte a DOS name may hold: not 00h to 20h, not one of ."/\[]:|<>+=;, nor the
/// wildcards * and ?.
bool is_dos_name_char(unsigned char c);

/// Upper-cases the ASCII letters a to z of `text`; every other byte stays.
std::string ascii_upper(std::string_view text);

/// Parses one component given to a service as DOS parses it: letters upper-cased, the name and
/// the extension silently cut to 8 and 3 characters. `allow_wild` admits * and ?. False for a
/// second dot, an empty name, or a character a DOS name cannot hold; else `out` is "NAME" or
/// "NAME.EXT".
bool parse_dos_component(std::string_view text, bool allow_wild, std::string& out);

/// True when host name `host`, upper-cased, is a valid 8.3 name as it stands (nothing cut); the
/// upper-cased name goes to `upper`.
bool host_name_is_dos_name(std::string_view host, std::string& upper);

/// The parts an alias of `host` is built from: spaces and every dot but the last dropped (a
/// leading dot too), other invalid characters turned into '_', letters upper-cased; the extension
/// cut to 3. `base` is not cut (alias_with_number cuts it).
struct AliasBasis {
  std::string base;
  std::string ext;
};
AliasBasis alias_basis(std::string_view host);

/// The alias of `basis` with number `n` (1 and up): the base cut so that base + "~n" fits 8
/// characters, then ".EXT" when there is an extension.
std::string alias_with_number(const AliasBasis& basis, unsigned n);

/// One host entry of a folder and the DOS name it appears under.
struct NamedEntry {
  std::string host;
  std::string dos;  // "" when no name could be given (the folder ran out of numbers)
};

/// Gives every entry of one folder its DOS name: its own upper-cased name where that is a valid
/// 8.3 name no other entry shares, else the alias with the lowest free number, handed out in
/// ascending order of host name (so the aliases stay the same while the folder's content does).
/// `entries` is sorted by host name on return.
void assign_dos_names(std::vector<NamedEntry>& entries);

}  // namespace dos
