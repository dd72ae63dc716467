// The batch protocol.
#include "lisp/batch.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lisp/printer.h"
#include "lisp/reader.h"
#include "lisp/toplevel.h"

namespace lisp {

namespace {

void record(const char* kind, const std::string& bytes) {
  std::fprintf(stdout, "%s %zu\n", kind, bytes.size());
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// Reads "EVAL LENGTH\n" and the text. False at end of input or on a malformed record.
bool next_request(std::string& text) {
  char header[64];
  if (!std::fgets(header, sizeof header, stdin)) return false;
  unsigned long length = 0;
  if (std::sscanf(header, "EVAL %lu", &length) != 1 || length > (64ul << 20)) {
    std::fprintf(stderr, "karlisp: batch protocol: bad record header\n");
    return false;
  }
  text.resize(length);
  return std::fread(text.data(), 1, length, stdin) == length;
}

struct Answer {
  const char* kind = "VAL";
  std::string bytes;
};

// The text must hold exactly one form: a test that runs two expressions under one expectation
// is a malformed test.
Answer evaluate(Interp& in, const std::string& text) {
  Reader reader(in.symbols(), text);
  std::vector<Value> forms;
  for (;;) {
    Value form;
    std::string error;
    ReadStatus rs = reader.read(form, error);
    if (rs == ReadStatus::End) break;
    if (rs == ReadStatus::Incomplete) return Answer{"SYNTAX", reader.unfinished_error()};
    if (rs == ReadStatus::Error) return Answer{"SYNTAX", error};
    forms.push_back(std::move(form));
  }
  if (forms.size() != 1)
    return Answer{"SYNTAX", std::to_string(forms.size()) + " expressions where one is expected"};
  Outcome o = eval_top(in, forms.front());
  if (o.exit) return Answer{"EXIT", ""};
  if (!o.ok) return Answer{"ERR", o.error};
  const bool null = o.value.is(Tag::Sym) && o.value.as<Symbol>() == in.symbols().null_symbol();
  return Answer{"VAL", null ? std::string() : prin1_text(o.value)};
}

}  // namespace

int run_batch(Interp& in, const std::string& start_text) {
  record("READY", start_text);
  std::fflush(stdout);
  std::string text;
  while (next_request(text)) {
    in.out().start_capture();
    Interp::clear_interrupt();
    Answer answer = evaluate(in, text);
    std::string printed = in.out().take_capture();
    in.out().start_capture();  // nothing reaches standard output outside records
    record("OUT", printed);
    if (std::string(answer.kind) == "EXIT") {
      std::fprintf(stdout, "EXIT %d\n", in.exit_code());
      std::fflush(stdout);
      return in.exit_code();
    }
    record(answer.kind, answer.bytes);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace lisp
