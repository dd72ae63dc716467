// The prompt and piped input.
#include "lisp/repl.h"

#include <histedit.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lisp/reader.h"
#include "lisp/toplevel.h"

namespace lisp {

namespace {

// Forms pending at the prompt or from a pipe: complete forms are evaluated as they arrive, an
// unfinished one waits for more text.
class FormBuffer {
 public:
  enum class State { Empty, Unfinished };

  /// Evaluates every complete form of the text so far. Sets `error` when one failed.
  State feed(Interp& in, std::string_view text, bool on_stdout, bool& error, bool& exit) {
    pending_.append(text);
    Reader reader(in.symbols(), pending_);
    for (;;) {
      Value form;
      std::string message;
      ReadStatus rs = reader.read(form, message);
      if (rs == ReadStatus::End) break;
      if (rs == ReadStatus::Incomplete) {
        pending_.erase(0, reader.offset());
        open_lists_ = reader.open_lists();
        in_string_ = reader.in_string();
        unfinished_ = reader.unfinished_error();
        return State::Unfinished;
      }
      if (rs == ReadStatus::Error) {
        Outcome o;
        o.error = message;
        report_error(in, o, on_stdout);
        error = true;
        break;
      }
      Outcome o = eval_top(in, form);
      if (o.exit) {
        exit = true;
        break;
      }
      if (!o.ok) {
        report_error(in, o, on_stdout);
        error = true;
        break;  // the rest of the line goes with the failed form
      }
      echo_value(in, o.value);
    }
    pending_.clear();
    return State::Empty;
  }

  void clear() { pending_.clear(); }
  bool empty() const { return pending_.find_first_not_of(" \t\r\n") == std::string::npos; }
  const std::string& unfinished_error() const { return unfinished_; }
  /// The continuation prompt: one parenthesis per open list, a quote inside a string.
  std::string continuation() const {
    std::string p(static_cast<size_t>(open_lists_ > 0 ? open_lists_ : 1), '(');
    if (in_string_) p += '"';
    return p + "_> ";
  }

 private:
  std::string pending_;
  std::string unfinished_;
  int open_lists_ = 0;
  bool in_string_ = false;
};

std::string history_path() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
  else return {};
  const std::string dir = base + "/karlisp";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return ec ? std::string() : dir + "/history";
}

std::string g_prompt = "Command: ";
char* prompt_text(EditLine*) { return g_prompt.data(); }

}  // namespace

int run_prompt(Interp& in) {
  EditLine* el = el_init("karlisp", stdin, stdout, stderr);
  History* hist = history_init();
  HistEvent ev;
  history(hist, &ev, H_SETSIZE, 1000);
  history(hist, &ev, H_SETUNIQUE, 1);
  const std::string hist_file = history_path();
  if (!hist_file.empty()) history(hist, &ev, H_LOAD, hist_file.c_str());
  el_set(el, EL_EDITOR, "emacs");
  el_set(el, EL_HIST, history, hist);
  el_set(el, EL_PROMPT, prompt_text);
  el_source(el, nullptr);
  FormBuffer forms;
  for (;;) {
    in.out().fresh_line();
    in.out().flush();
    g_prompt = forms.empty() ? "Command: " : forms.continuation();
    Interp::clear_interrupt();
    int count = 0;
    errno = 0;
    const char* line = el_gets(el, &count);
    if (!line) {
      if (count == -1 && errno == EINTR) {
        std::fputs("*Cancel*\n", stdout);
        forms.clear();
        continue;
      }
      std::fputs("\n", stdout);
      break;
    }
    std::string text(line, static_cast<size_t>(count));
    if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
      std::string entry = text;
      while (!entry.empty() && entry.back() == '\n') entry.pop_back();
      history(hist, &ev, H_ENTER, entry.c_str());
      if (!hist_file.empty()) history(hist, &ev, H_SAVE, hist_file.c_str());
    }
    bool error = false, exit = false;
    in.out().mark_line_start();  // the typed line ended with its newline
    forms.feed(in, text, true, error, exit);
    if (exit) break;
  }
  history_end(hist);
  el_end(el);
  return in.exit_requested() ? in.exit_code() : 0;
}

int run_piped(Interp& in) {
  FormBuffer forms;
  bool any_error = false;
  char chunk[4096];
  for (;;) {
    if (!std::fgets(chunk, sizeof chunk, stdin)) {
      if (std::ferror(stdin) && errno == EINTR) {
        std::clearerr(stdin);
        continue;
      }
      break;
    }
    bool error = false, exit = false;
    forms.feed(in, chunk, false, error, exit);
    any_error = any_error || error;
    if (exit) return in.exit_code();
  }
  if (!forms.empty()) {
    Outcome o;
    o.error = forms.unfinished_error();
    report_error(in, o, false);
    any_error = true;
  }
  return any_error ? 1 : 0;
}

}  // namespace lisp
