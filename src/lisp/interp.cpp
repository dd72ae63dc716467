// Evaluation, application with dynamic binding, and errors.
#include "lisp/interp.h"

#include "lisp/apps.h"
#include "lisp/functions.h"
#include "lisp/printer.h"

namespace lisp {

// Turns LISP forms into values. A list goes through eval_call(), which finds the function,
// evaluates the arguments into an ArgVec and hands both to apply(); a user function then runs in
// call_usubr(), whose body comes back to eval(). Variables, functions and the parameters of
// running calls share one value cell per symbol. After fail() or request_exit() the false result
// unwinds this chain, while depth_ counts its nesting.
std::atomic<bool> Interp::interrupted_{false};

// Up to four arguments stay in inline_. The fifth moves them to heap_ in their order, and from
// then on heap_ holds the whole list; span() picks the store by whether heap_ is empty.
void ArgVec::push(Value v) {
  if (heap_.empty() && n_ < kInline) {
    inline_[n_++] = std::move(v);
    return;
  }
  if (heap_.empty()) {
    heap_.reserve(2 * kInline);
    for (size_t i = 0; i < n_; ++i) heap_.push_back(std::move(inline_[i]));
  }
  heap_.push_back(std::move(v));
}

Interp::Interp(Output& out) : out_(out), apps_(std::make_unique<Apps>()) {
  error_fn_ = intern("*error*");
  install_special_forms(*this);
  install_list_builtins(*this);
  install_math_builtins(*this);
  install_string_builtins(*this);
  install_io_builtins(*this);
  install_app_builtins(*this);
  install_file_builtins(*this);
}

Interp::~Interp() {
  // The applications must go while symbols still have their values; left to member destruction,
  // they would go after clear_values().
  apps_.reset();
  symbols_.clear_values();
}

void Interp::define(std::span<const BuiltinDef> defs) {
  for (const BuiltinDef& d : defs) {
    auto* s = new Subr;
    s->name = upper(d.name);
    s->fn = d.fn;
    s->min_args = d.min_args;
    s->max_args = d.max_args;
    // Functions live in the same cell as variables, so a later definition or assignment of the
    // name replaces the built-in.
    intern(d.name)->value = Value(s);
  }
}

void Interp::define(std::span<const SpecialDef> defs) {
  for (const SpecialDef& d : defs) {
    auto* s = new Subr;
    s->name = upper(d.name);
    // No argument counts are set: eval_call() passes the unevaluated list straight on, so a
    // special form has to check its own arguments.
    s->special = d.fn;
    intern(d.name)->value = Value(s);
  }
}

bool Interp::eval(const Value& form, Value& out) {
  switch (form.tag()) {
    case Tag::Sym:
      out = form.as<Symbol>()->value;
      return true;
    case Tag::Cons:
      return eval_call(form, out);
    default:
      out = form;
      return true;
  }
}

bool Interp::eval_body(const Value& body, Value& out) {
  out = Value();
  for (Value rest = body; rest.is(Tag::Cons); rest = cdr(rest)) {
    if (!eval(car(rest), out)) return false;
  }
  return true;
}

bool Interp::take_interrupt() {
  if (!interrupted_.load(std::memory_order_relaxed)) return false;
  // Cleared before fail(), so that one interrupt cancels one evaluation and does not stop the next
  // as well.
  interrupted_.store(false, std::memory_order_relaxed);
  fail("Function cancelled");
  return true;
}

namespace {

// Counts the nesting of evaluation for the whole of one call.
class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

}  // namespace

bool Interp::eval_call(const Value& form, Value& out) {
  if (take_interrupt()) return false;
  DepthGuard guard(depth_);
  // A user function counts twice, here and in call_usubr(), so a body that directly calls itself
  // fails after 15000 levels, not 30000.
  if (depth_ > depth_limit_) return fail("stack overflow");
  const Value& head = car(form);
  // A copy, since evaluating the arguments may give the symbol another value before the call is
  // made.
  Value fn;
  if (head.is(Tag::Sym)) {
    fn = head.as<Symbol>()->value;
    if (!fn.function()) return fail("no function definition: " + head.as<Symbol>()->name);
  } else {
    if (!eval(head, fn)) return false;
    if (!fn.function()) return fail("bad function: " + prin1_text(fn));
  }
  if (fn.is(Tag::Subr) && fn.as<Subr>()->special)
    return fn.as<Subr>()->special(*this, cdr(form), out);
  ArgVec args;
  for (Value rest = cdr(form); rest.is(Tag::Cons); rest = cdr(rest)) {
    Value arg;
    if (!eval(car(rest), arg)) return false;
    args.push(std::move(arg));
  }
  return apply(fn, args.span(), out);
}

bool Interp::apply(const Value& fn, Args args, Value& out) {
  const int n = static_cast<int>(args.size());
  switch (fn.tag()) {
    case Tag::Subr: {
      const Subr& s = *fn.as<Subr>();
      if (s.special) return fail("bad function: " + prin1_text(fn));
      if (n < s.min_args) return fail("too few arguments");
      if (s.max_args >= 0 && n > s.max_args) return fail("too many arguments");
      out = Value();
      return s.fn(*this, args, out);
    }
    case Tag::Usubr: {
      Value keep = fn;  // the function may redefine itself while it runs
      return call_usubr(*keep.as<Usubr>(), args, out);
    }
    case Tag::Exsubr: {
      Value keep = fn;
      return apps_->call(*this, *keep.as<Exsubr>(), args, out);
    }
    case Tag::Sym: {
      // (apply '+ ...), (mapcar 'car ...): a quoted name stands for its function.
      Value named = fn.as<Symbol>()->value;
      if (!named.function()) return fail("no function definition: " + fn.as<Symbol>()->name);
      return apply(named, args, out);
    }
    case Tag::Cons: {
      // '(lambda (x) ...) quoted rather than evaluated.
      Value lambda;
      if (!function_value(*this, fn, lambda)) return false;
      if (lambda.is(Tag::Usubr)) return call_usubr(*lambda.as<Usubr>(), args, out);
      return fail("bad function: " + prin1_text(fn));
    }
    default:
      return fail("bad function: " + prin1_text(fn));
  }
}

bool Interp::call_usubr(const Usubr& fn, Args args, Value& out) {
  if (args.size() < fn.params.size()) return fail("too few arguments");
  if (args.size() > fn.params.size()) return fail("too many arguments");
  DepthGuard guard(depth_);
  if (depth_ > depth_limit_) return fail("stack overflow");
  // Dynamic scope: parameters and locals take new values for the call, the old ones come back
  // on every way out.
  ArgVec saved;
  // Save everything before changing anything. If a symbol is both parameter and local, saving it
  // after the parameters were set would take the argument for its old value and leave that behind
  // after the call.
  for (Symbol* p : fn.params) saved.push(p->value);
  for (Symbol* l : fn.locals) saved.push(l->value);
  for (size_t i = 0; i < fn.params.size(); ++i) fn.params[i]->value = args[i];
  for (Symbol* l : fn.locals) l->value = Value();
  const bool ok = eval_body(fn.body, out);
  Args old = saved.span();
  size_t k = 0;
  for (Symbol* p : fn.params) p->value = old[k++];
  for (Symbol* l : fn.locals) l->value = old[k++];
  return ok;
}

bool Interp::fail(std::string message) {
  // After request_exit() the false results mean an exit, not an error, so nothing is recorded and
  // *error* does not run.
  if (error_.pending || exit_requested_) return false;
  if (in_error_handler_) {
    // An error inside *error* itself is reported as it is.
    error_ = ErrorState{true, false, std::move(message)};
    return false;
  }
  // Read at the time of the error, so a function that has *error* among its locals gets the
  // handler it set itself.
  Value handler = error_fn_->value;
  bool handled = false;
  if (handler.function()) {
    in_error_handler_ = true;
    // An interrupt still pending would cancel the handler at its first call.
    clear_interrupt();
    depth_limit_ = depth_ + 1000;  // room for the handler, even after a stack overflow
    Value arg = make_string(message);
    Value ignored;
    const bool ok = apply(handler, Args(&arg, 1), ignored);
    // After an overflow at depth 30001 the handler could nest down to 31001; the unwinding code
    // gets the normal limit back.
    depth_limit_ = kMaxDepth;
    in_error_handler_ = false;
    if (!ok) return false;  // its own error (or an exit) is what unwinds now
    handled = true;
  }
  error_ = ErrorState{true, handled, std::move(message)};
  return false;
}

bool Interp::type_error(std::string_view predicate, const Value& v) {
  std::string message = "bad argument type: ";
  message += predicate;
  message += ' ';
  message += prin1_text(v);
  return fail(std::move(message));
}

// Returns false like fail(), so callers unwind in the same way, but leaves error_ alone.
bool Interp::request_exit(int code) {
  exit_requested_ = true;
  exit_code_ = code;
  return false;
}

}  // namespace lisp
