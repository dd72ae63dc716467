// The evaluator: symbols, dynamic binding, function application, and the error state.
//
// Errors are values: every evaluation step returns false after fail() has recorded the error,
// and each caller passes the false on. fail() calls a user-defined *error* at the point of the
// error, while the bindings of the functions in progress still stand, as LISP programs expect.
#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lisp/output.h"
#include "lisp/value.h"

namespace lisp {

class Apps;

/// Arguments being collected for a call: a few inline, more on the heap.
class ArgVec {
 public:
  void push(Value v);
  Args span() const { return heap_.empty() ? Args(inline_, n_) : Args(heap_); }

 private:
  static constexpr size_t kInline = 4;
  Value inline_[kInline];
  size_t n_ = 0;
  std::vector<Value> heap_;
};

struct BuiltinDef {
  const char* name;
  BuiltinFn fn;
  int min_args;
  int max_args;  // -1: any number
};

struct SpecialDef {
  const char* name;
  SpecialFn fn;
};

/// The state of the error being unwound.
struct ErrorState {
  bool pending = false;
  bool handled = false;  // a user *error* has seen it
  std::string message;
};

class Interp {
 public:
  explicit Interp(Output& out);
  ~Interp();
  Interp(const Interp&) = delete;
  Interp& operator=(const Interp&) = delete;

  SymbolTable& symbols() { return symbols_; }
  Symbol* intern(std::string_view name) { return symbols_.intern(name); }
  Value t() { return Value(symbols_.t()); }
  Value truth(bool b) { return b ? t() : Value(); }
  Output& out() { return out_; }
  Apps& apps() { return *apps_; }
  /// Whether read-line and read-char without a file read standard input (not when standard
  /// input carries a protocol).
  bool keyboard() const { return keyboard_; }
  void set_keyboard(bool on) { keyboard_ = on; }

  /// Evaluates `form` into `out`. False after an error (see error()).
  bool eval(const Value& form, Value& out);
  /// Evaluates each form of the list `body`; `out` is the last value (nil for none).
  bool eval_body(const Value& body, Value& out);
  /// Applies a function value to evaluated arguments.
  bool apply(const Value& fn, Args args, Value& out);

  /// Records an error and returns false. The first error of an unwinding stands.
  bool fail(std::string message);
  /// "bad argument type: PRED VALUE", the value in its printed form.
  bool type_error(std::string_view predicate, const Value& v);
  /// Ends the program: the unwinding stops nowhere, and the top level exits with `code`.
  bool request_exit(int code);

  const ErrorState& error() const { return error_; }
  void clear_error() { error_ = ErrorState{}; }
  bool exit_requested() const { return exit_requested_; }
  int exit_code() const { return exit_code_; }

  /// Asks the evaluation in progress to stop with "Function cancelled" (signal-safe).
  static void interrupt() { interrupted_.store(true, std::memory_order_relaxed); }
  static void clear_interrupt() { interrupted_.store(false, std::memory_order_relaxed); }
  /// Takes a pending interrupt: true (and the error recorded) if there was one.
  bool take_interrupt();

  void define(std::span<const BuiltinDef> defs);
  void define(std::span<const SpecialDef> defs);

  /// Nesting of evaluation at which "stack overflow" is raised.
  static constexpr int kMaxDepth = 30000;

 private:
  bool eval_call(const Value& form, Value& out);
  bool call_usubr(const Usubr& fn, Args args, Value& out);

  SymbolTable symbols_;  // first: every other member may hold symbols
  Output& out_;
  std::unique_ptr<Apps> apps_;
  Symbol* error_fn_ = nullptr;  // *error*
  ErrorState error_;
  bool in_error_handler_ = false;
  bool keyboard_ = true;
  bool exit_requested_ = false;
  int exit_code_ = 0;
  int depth_ = 0;
  int depth_limit_ = kMaxDepth;
  static std::atomic<bool> interrupted_;
};

// Installers of the built-in function families.
void install_special_forms(Interp& in);
void install_list_builtins(Interp& in);
void install_math_builtins(Interp& in);
void install_string_builtins(Interp& in);
void install_io_builtins(Interp& in);
void install_app_builtins(Interp& in);
void install_file_builtins(Interp& in);

}  // namespace lisp
