// Little-endian integers and result chains on the wire.
#include <cstring>

#include "link/wire.h"

namespace wire {

// Turns integers and node chains into little-endian bytes appended to a string, and reads them
// back through a cursor that the caller owns. The 16-bit and 32-bit readers check the remaining
// length first and move the cursor only on success, so the chain decoder can stack them without
// bounds checks of its own. A failed encode cuts the output back to its earlier length; a failed
// decode leaves an error text and the nodes read so far.
void put_u16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

void put_u32(std::string& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// The test of pos comes first because in.size() - pos is unsigned and would wrap to a huge count
// if pos lay past the end.
bool get_u16(std::string_view in, size_t& pos, uint16_t& v) {
  if (pos > in.size() || in.size() - pos < 2) return false;
  v = static_cast<uint16_t>(static_cast<uint8_t>(in[pos]) |
                            (static_cast<uint8_t>(in[pos + 1]) << 8));
  pos += 2;
  return true;
}

bool get_u32(std::string_view in, size_t& pos, uint32_t& v) {
  if (pos > in.size() || in.size() - pos < 4) return false;
  v = 0;
  // Runs from the highest byte down, so the bytes 01 02 00 00 give 0x201, which is 513.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(in[pos + i]);
  pos += 4;
  return true;
}

namespace {

void put_u64(std::string& out, uint64_t v) {
  put_u32(out, static_cast<uint32_t>(v));
  put_u32(out, static_cast<uint32_t>(v >> 32));
}

bool get_u64(std::string_view in, size_t& pos, uint64_t& v) {
  uint32_t lo = 0, hi = 0;
  // When just the low half is present, pos has already moved by 4 although the read fails; the
  // caller gives up on the whole chain then.
  if (!get_u32(in, pos, lo) || !get_u32(in, pos, hi)) return false;
  v = (static_cast<uint64_t>(hi) << 32) | lo;
  return true;
}

bool known_type(uint16_t code) {
  switch (static_cast<Type>(static_cast<int16_t>(code))) {
    case Type::Real: case Type::Short: case Type::Str: case Type::Long: case Type::Void:
    case Type::ListBegin: case Type::ListEnd: case Type::DotEnd: case Type::Nil: case Type::T:
      return true;
  }
  return false;
}

bool fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

// Reads the value of one node whose type code is already known to be valid.
bool decode_value(std::string_view in, size_t& pos, Node& node, std::string& error) {
  switch (node.type) {
    case Type::Str: {
      uint32_t len = 0;
      if (!get_u32(in, pos, len)) return fail(error, "truncated text length");
      // Compares with the bytes left rather than testing pos + len, so a huge announced length
      // cannot overflow the sum.
      if (len > in.size() - pos) return fail(error, "truncated text");
      node.text.assign(in.substr(pos, len));
      pos += len;
      if (node.text.find('\0') != std::string::npos) return fail(error, "text holds a NUL byte");
      return true;
    }
    case Type::Short: {
      uint16_t v = 0;
      if (!get_u16(in, pos, v)) return fail(error, "truncated short");
      // The cast restores the sign: FF FF on the wire becomes -1.
      node.integer = static_cast<int16_t>(v);
      return true;
    }
    case Type::Long: {
      uint32_t v = 0;
      if (!get_u32(in, pos, v)) return fail(error, "truncated long");
      node.integer = static_cast<int32_t>(v);
      return true;
    }
    case Type::Real: {
      uint64_t bits = 0;
      if (!get_u64(in, pos, bits)) return fail(error, "truncated real");
      std::memcpy(&node.real, &bits, sizeof bits);
      return true;
    }
    default:
      return true;  // the codes without a value
  }
}

}  // namespace

bool encode_chain(const Chain& chain, std::string& out) {
  // Remembered so that a node that cannot be encoded takes back the count and the nodes before it,
  // while text the caller had already put in out stays.
  const size_t start = out.size();
  put_u32(out, static_cast<uint32_t>(chain.size()));
  for (const Node& node : chain) {
    put_u16(out, static_cast<uint16_t>(node.type));
    switch (node.type) {
      case Type::Str:
        if (node.text.find('\0') != std::string::npos || node.text.size() > kMaxPayload) {
          out.resize(start);
          return false;
        }
        put_u32(out, static_cast<uint32_t>(node.text.size()));
        out += node.text;
        break;
      case Type::Short:
        // The field is 32 bits wide, and the cast below would silently turn 40000 into -25536.
        if (node.integer < INT16_MIN || node.integer > INT16_MAX) {
          out.resize(start);
          return false;
        }
        put_u16(out, static_cast<uint16_t>(node.integer));
        break;
      case Type::Long: put_u32(out, static_cast<uint32_t>(node.integer)); break;
      case Type::Real: {
        uint64_t bits = 0;
        std::memcpy(&bits, &node.real, sizeof bits);
        put_u64(out, bits);
        break;
      }
      default: break;
    }
  }
  return true;
}

bool decode_chain(std::string_view in, size_t& pos, Chain& chain, std::string& error) {
  chain.clear();
  uint32_t count = 0;
  if (!get_u32(in, pos, count)) return fail(error, "truncated node count");
  // Every node takes at least its 2-byte type code: a larger count is a lie, refused before
  // anything is reserved for it.
  if (count > (in.size() - pos) / 2) return fail(error, "node count exceeds the payload");
  // The check above bounds this: 10 bytes left allow at most 5 nodes.
  chain.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t code = 0;
    if (!get_u16(in, pos, code)) return fail(error, "truncated type code");
    if (!known_type(code))
      return fail(error, "unknown type code " + std::to_string(static_cast<int16_t>(code)));
    Node node;
    node.type = static_cast<Type>(static_cast<int16_t>(code));
    if (!decode_value(in, pos, node, error)) return false;
    chain.push_back(std::move(node));
  }
  // Bytes after the last node are left for the caller to judge, and list begin and end codes are
  // not matched up here.
  return true;
}

}  // namespace wire
