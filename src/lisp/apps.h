// Loaded applications: each a child process behind its own link, with the functions it defined.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/wire.h"
#include "lisp/value.h"

namespace lisp {

class Interp;

class Apps {
 public:
  Apps();
  /// Children still running are killed (their functions go with the interpreter).
  ~Apps();
  Apps(const Apps&) = delete;
  Apps& operator=(const Apps&) = delete;

  /// Folders searched for an application named without a slash.
  void set_search_path(std::vector<std::string> folders) { search_path_ = std::move(folders); }
  /// Every frame that crosses a link is described on standard error.
  void set_trace(bool on) { trace_ = on; }
  /// The children's standard output goes to standard error (it must not mix into a protocol).
  void set_child_stdout_to_stderr(bool on) { child_stdout_to_stderr_ = on; }

  /// (xload name): starts the application, sends the load request and defines its functions.
  /// False with `why` ("xload failed: NAME: ...") when it cannot be loaded.
  bool load(Interp& in, const std::string& name, std::string& why);
  /// (xunload name): the unload request, then CLOSE; its functions are removed. False with
  /// `why` when no such application is loaded.
  bool unload(Interp& in, const std::string& name, std::string& why);
  /// Unloads every application, in the order they were loaded.
  void unload_all(Interp& in);
  /// (ads): the names of the loaded applications, in load order.
  Value names() const;

  /// A call of an application function: the request, its printed text, its value.
  bool call(Interp& in, const Exsubr& fn, Args args, Value& out);

 private:
  struct App;
  App* find(std::string_view key) const;
  /// The program file of application `name`; empty if there is none.
  std::string locate(const std::string& name) const;
  /// The first exchange with a started application: its opening result, the load request and
  /// its definitions. On failure the application is gone and `why` says what happened.
  bool open_link(Interp& in, App& app, std::string& why);
  App* find_serial(uint32_t serial) const;
  bool exchange(Interp& in, App& app, int16_t& result_code, wire::Chain& value, std::string& error);
  bool send(App& app, const wire::Frame& frame);
  bool receive(App& app, wire::Frame& frame, std::string& error);
  bool handle_defun(Interp& in, App& app, const wire::Frame& frame, std::string& error);
  /// Ends the application and removes it and its functions; returns how the process ended.
  std::string remove(App& app, bool orderly);
  void trace(const App& app, bool to_app, const wire::Frame& frame) const;

  std::vector<std::unique_ptr<App>> apps_;
  std::vector<std::string> search_path_;
  uint32_t next_serial_ = 1;
  bool trace_ = false;
  bool child_stdout_to_stderr_ = false;
};

}  // namespace lisp
