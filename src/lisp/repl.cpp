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
    // At the prompt, "!name" shows a value, as the command line has always allowed.
    const size_t first = text.find_first_not_of(" \t");
    if (on_stdout && empty() && first != std::string_view::npos && text[first] == '!')
      text.remove_prefix(first + 1);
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
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::string(home) + "/.local/share";
  else
    return {};
  const std::string dir = base + "/karlisp";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return ec ? std::string() : dir + "/history";
}

std::string g_prompt = "Command: ";
char* prompt_text(EditLine*) {
  return g_prompt.data();
}

// libedit with its history, loaded from and saved to the user's data folder.
class LineEditor {
 public:
  LineEditor() : el_(el_init("karlisp", stdin, stdout, stderr)), hist_(history_init()) {
    history(hist_, &ev_, H_SETSIZE, 1000);
    history(hist_, &ev_, H_SETUNIQUE, 1);
    if (!file_.empty()) history(hist_, &ev_, H_LOAD, file_.c_str());
    el_set(el_, EL_EDITOR, "emacs");
    el_set(el_, EL_HIST, history, hist_);
    el_set(el_, EL_PROMPT, prompt_text);
    el_source(el_, nullptr);
  }
  ~LineEditor() {
    history_end(hist_);
    el_end(el_);
  }
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  /// The next line, its end included. False at end of input; `cancelled` when Ctrl-C ended it.
  bool line(std::string& text, bool& cancelled) {
    int count = 0;
    errno = 0;
    const char* line = el_gets(el_, &count);
    cancelled = !line && count == -1 && errno == EINTR;
    if (!line) return false;
    text.assign(line, static_cast<size_t>(count));
    remember(text);
    return true;
  }

 private:
  void remember(std::string entry) {
    while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r')) entry.pop_back();
    if (entry.find_first_not_of(" \t") == std::string::npos) return;
    history(hist_, &ev_, H_ENTER, entry.c_str());
    if (!file_.empty()) history(hist_, &ev_, H_SAVE, file_.c_str());
  }

  EditLine* el_;
  History* hist_;
  HistEvent ev_{};
  std::string file_ = history_path();
};

}  // namespace

int run_prompt(Interp& in) {
  LineEditor editor;
  FormBuffer forms;
  for (;;) {
    in.out().fresh_line();
    in.out().flush();
    g_prompt = forms.empty() ? "Command: " : forms.continuation();
    Interp::clear_interrupt();
    std::string text;
    bool cancelled = false;
    if (!editor.line(text, cancelled)) {
      if (cancelled) {
        std::fputs("*Cancel*\n", stdout);
        forms.clear();
        continue;
      }
      std::fputs("\n", stdout);
      break;
    }
    in.out().mark_line_start();  // the typed line ended with its newline
    bool error = false, exit = false;
    forms.feed(in, text, true, error, exit);
    if (exit) break;
  }
  return in.exit_requested() ? in.exit_code() : 0;
}

// One whole line of standard input, however long, its end included. False at the end.
bool read_line(std::string& line) {
  line.clear();
  for (;;) {
    const int c = std::fgetc(stdin);
    if (c == EOF) {
      if (std::ferror(stdin) && errno == EINTR) {
        std::clearerr(stdin);  // Ctrl-C while waiting for input: nothing runs to cancel
        Interp::clear_interrupt();
        continue;
      }
      return !line.empty();
    }
    line += static_cast<char>(c);
    if (c == '\n') return true;
  }
}

int run_piped(Interp& in) {
  FormBuffer forms;
  bool any_error = false;
  std::string line;
  while (read_line(line)) {
    bool error = false, exit = false;
    forms.feed(in, line, false, error, exit);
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
