#!/usr/bin/env python3
"""Runs one end-to-end .lsp test through karlisp and the real applications.

Test file format (tests/e2e/<suite>/<name>.lsp):

    ;; a comment line (so is "; text"; blank lines between tests are skipped)
    (expression possibly
       over several lines)
    ;=> VALUE      the exact prin1 form of the value (nothing after ;=> : the null symbol)
    ;/ REGEX       a Python regular expression searched (re.search) in the transcript of the
                   expression: the text it printed, then its value line as the command line
                   echoes it (on a new line if the printed text left one unfinished); the
                   expression must not fail
    ;! REGEX       the expression must fail; REGEX is searched in the error message

Every expression is followed by exactly one expectation line. Expressions are evaluated in
order in one karlisp process, so state carries from one to the next. An expression must be
exactly one readable form. A file that breaks these rules (an expression without expectation,
an expectation without expression, a bad regular expression, an unreadable form, any other line
starting with ";" that is neither a comment nor ";|" opening a block comment, such as a
mistyped ";= 3") fails as malformed.

Siblings of <name>.lsp, all optional:
    <name>.setup   bash script run first, in a fresh temporary folder that holds the empty
                   folders C and D; it populates them.
    <name>.args    one line of karlisp arguments replacing the default mounts
                   "-m C=$TMP/C -m D=$TMP/D"; $TMP stands for the temporary folder.
    <name>.check   bash script run in the same folder after karlisp has ended; it must exit 0.
The scripts see the temporary folder as their current folder and as $TMP.

karlisp runs with TZ=UTC, its current folder the temporary folder, and the application karven
loaded from the same bin folder (its banner is not part of any expectation). The harness talks
to it with the batch protocol (karlisp --batch-protocol; see src/lisp/batch.h). After the last
expression karlisp must end with status 0, and nothing on its standard error (where the
applications' standard error goes too) may be a sanitizer's report.

Usage: run_lsp.py --bin BUILD/bin FILE.lsp [--timeout SECONDS]
"""

import argparse
import os
import re
import select
import shlex
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import time


class Malformed(Exception):
    pass


class SetupFailed(Exception):
    pass


# What the sanitizers of the ASan build print, in karlisp or in an application it ran (their
# standard error is karlisp's): a fault there fails the test even when every value was right.
SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak)Sanitizer[^\n]*|[^\n]*: runtime error: [^\n]*")


class Case:
    def __init__(self, line, expr, kind, expect, expect_line):
        self.line = line            # line of the expression's first line
        self.expr = expr
        self.kind = kind            # '=>', '/', '!'
        self.expect = expect        # text, or compiled regex
        self.expect_line = expect_line


def scan_line(line, state):
    """The lexical state after `line` ("code", "string" or "block"), from `state` at its start."""
    i = 0
    while i < len(line):
        c = line[i]
        if state == "string":
            if c == "\\":
                i += 1
            elif c == '"':
                state = "code"
        elif state == "block":
            if line.startswith("|;", i):
                state = "code"
                i += 1
        elif c == '"':
            state = "string"
        elif line.startswith(";|", i):
            state = "block"
            i += 1
        elif c == ";":
            break
        i += 1
    return state


def parse_tests(path):
    cases = []
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().split("\n")
    pending, start = [], None
    state = "code"  # inside an expression: a string or block comment may span lines
    for number, line in enumerate(lines, 1):
        if state != "code":
            pending.append(line)
            state = scan_line(line, state)
            continue
        if line.startswith(";;") or line.startswith("; ") or line.rstrip() == ";":
            continue
        directive = None
        for kind in ("=>", "/", "!"):
            if line.startswith(";" + kind):
                directive = kind
                break
        if directive:
            if not pending or all(not p.strip() for p in pending):
                raise Malformed(f"{path}:{number}: expectation without an expression")
            text = line[1 + len(directive):]
            if text.startswith(" "):
                text = text[1:]
            text = text.rstrip()
            expect = text
            if directive != "=>":
                try:
                    expect = re.compile(text)
                except re.error as e:
                    raise Malformed(f"{path}:{number}: bad regular expression {text!r}: {e}")
            cases.append(Case(start, "\n".join(pending).strip() + "\n", directive, expect, number))
            pending, start = [], None
            continue
        if line.startswith(";") and not line.startswith(";|"):
            raise Malformed(f"{path}:{number}: unknown line {line!r} "
                            "(comments start with ;; or '; ')")
        if not line.strip() and not pending:
            continue
        if start is None:
            start = number
        pending.append(line)
        state = scan_line(line, state)
    if pending and any(p.strip() for p in pending):
        raise Malformed(f"{path}:{start}: expression without an expectation")
    return cases


class Karlisp:
    """karlisp --batch-protocol, with records read under a timeout."""

    def __init__(self, argv, cwd, env, timeout):
        self.timeout = timeout
        self.proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.buffer = b""
        self.stderr = []
        self.err_thread = threading.Thread(target=self._drain_stderr, daemon=True)
        self.err_thread.start()

    def _drain_stderr(self):
        for chunk in iter(lambda: self.proc.stderr.read1(4096), b""):
            self.stderr.append(chunk)

    def stderr_text(self):
        return b"".join(self.stderr).decode("utf-8", "replace")

    def _fill(self, need, deadline):
        fd = self.proc.stdout.fileno()
        while len(self.buffer) < need:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no answer from karlisp within %d s" % self.timeout)
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                continue
            chunk = os.read(fd, 65536)
            if not chunk:
                raise EOFError("karlisp ended unexpectedly")
            self.buffer += chunk

    def record(self):
        deadline = time.monotonic() + self.timeout
        while b"\n" not in self.buffer:
            self._fill(len(self.buffer) + 1, deadline)
        header, self.buffer = self.buffer.split(b"\n", 1)
        kind, _, length = header.decode().partition(" ")
        if kind == "EXIT":
            return kind, length
        length = int(length)
        self._fill(length, deadline)
        body, self.buffer = self.buffer[:length], self.buffer[length:]
        return kind, body.decode("utf-8", "surrogateescape")

    def evaluate(self, text):
        data = text.encode("utf-8", "surrogateescape")
        self.proc.stdin.write(b"EVAL %d\n" % len(data) + data)
        self.proc.stdin.flush()
        kind, printed = self.record()
        if kind != "OUT":
            raise EOFError(f"protocol: expected OUT, got {kind}")
        kind, body = self.record()
        return printed, kind, body

    def finish(self):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        try:
            return self.proc.wait(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None
        finally:
            self.err_thread.join(timeout=5)


def transcript(printed, value):
    """The text as the command line shows it: printed text, then the value on a line of its own."""
    text = printed
    if value:
        if text and not text.endswith("\n"):
            text += "\n"
        text += value + "\n"
    return text


def check_case(case, printed, kind, body):
    """None when the case passed, else (expected, actual)."""
    if kind == "EXIT":
        return (describe_expectation(case), "karlisp exited with status " + body)
    actual = {"VAL": "value " + (body if body else "(null symbol)"), "ERR": "error: " + body}[kind]
    if printed and case.kind != "/":
        actual += "   [printed: %r]" % printed
    if case.kind == "=>":
        return None if kind == "VAL" and body == case.expect else (describe_expectation(case), actual)
    if case.kind == "/":
        shown = transcript(printed, body)
        if kind == "VAL" and case.expect.search(shown):
            return None
        return (describe_expectation(case), actual + "   transcript: %r" % shown)
    return None if kind == "ERR" and case.expect.search(body) else (describe_expectation(case), actual)


def describe_expectation(case):
    if case.kind == "=>":
        return "value " + (case.expect if case.expect else "(null symbol)")
    if case.kind == "/":
        return "transcript matching /%s/" % case.expect.pattern
    return "error matching /%s/" % case.expect.pattern


def run_script(script, tmp, env, what):
    result = subprocess.run(["bash", script], cwd=tmp, env=env, capture_output=True, text=True)
    if result.returncode != 0:
        return "%s %s failed with status %d\n%s%s" % (what, script, result.returncode,
                                                      result.stdout, result.stderr)
    return None


def make_removable(tmp):
    for root, dirs, files in os.walk(tmp):
        for name in dirs + files:
            path = os.path.join(root, name)
            try:
                if not os.path.islink(path):
                    os.chmod(path, os.stat(path).st_mode | stat.S_IWUSR | stat.S_IRUSR | stat.S_IXUSR)
            except OSError:
                pass


def karlisp_arguments(test, tmp):
    args_file = test[:-4] + ".args"
    if not os.path.exists(args_file):
        return ["-m", "C=" + os.path.join(tmp, "C"), "-m", "D=" + os.path.join(tmp, "D")]
    with open(args_file, encoding="utf-8") as f:
        lines = [l for l in f.read().split("\n") if l.strip()]
    if len(lines) != 1:
        raise Malformed(f"{args_file}: expected one line of arguments")
    line = lines[0].replace("${TMP}", tmp).replace("$TMP", tmp)
    return shlex.split(line)


def run(test, bin_dir, timeout):
    cases = parse_tests(test)
    if not cases:
        raise Malformed(f"{test}: no expressions")
    tmp = tempfile.mkdtemp(prefix="karven-e2e-")
    failures = []
    try:
        os.mkdir(os.path.join(tmp, "C"))
        os.mkdir(os.path.join(tmp, "D"))
        env = dict(os.environ, TZ="UTC", TMP=tmp)
        setup = test[:-4] + ".setup"
        if os.path.exists(setup):
            problem = run_script(setup, tmp, env, "setup")
            if problem:
                raise SetupFailed(problem)
        argv = [os.path.join(bin_dir, "karlisp"), "--batch-protocol"] + karlisp_arguments(test, tmp)
        lisp_env = dict(os.environ, TZ="UTC")
        lisp = Karlisp(argv, tmp, lisp_env, timeout)
        malformed = None
        try:
            kind, _ = lisp.record()
            if kind != "READY":
                raise EOFError(f"protocol: expected READY, got {kind}")
            for case in cases:
                printed, kind, body = lisp.evaluate(case.expr)
                if kind == "SYNTAX":
                    malformed = f"{test}:{case.line}: unreadable expression: {body}"
                    break
                problem = check_case(case, printed, kind, body)
                if problem:
                    failures.append("%s:%d: %s\n    expected: %s\n    actual:   %s" % (
                        test, case.line, case.expr.strip().replace("\n", "\n              "),
                        problem[0], problem[1]))
                if kind == "EXIT":
                    break
        except (EOFError, TimeoutError, BrokenPipeError) as e:
            failures.append(f"{test}: {e}")
        status = lisp.finish()
        if malformed:
            raise Malformed(malformed)
        if status != 0 and not any("exited with status" in f for f in failures):
            failures.append(f"{test}: karlisp ended with status {status}")
        sanitizer = SANITIZER_REPORT.search(lisp.stderr_text())
        if sanitizer:
            failures.append(f"{test}: a sanitizer reported an error ({sanitizer.group(0).strip()})")
        if failures:
            err = lisp.stderr_text()
            if err:
                failures.append("karlisp standard error:\n" + err)
        check = test[:-4] + ".check"
        if os.path.exists(check) and not failures:
            problem = run_script(check, tmp, env, "check")
            if problem:
                failures.append(problem)
    finally:
        make_removable(tmp)
        shutil.rmtree(tmp, ignore_errors=True)
    return failures, len(cases)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bin", required=True, help="the build's bin folder (karlisp, karven)")
    parser.add_argument("--timeout", type=int, default=60, help="seconds per expression")
    parser.add_argument("test", help="the .lsp file")
    a = parser.parse_args()
    test = os.path.abspath(a.test)
    try:
        result = run(test, os.path.abspath(a.bin), a.timeout)
    except Malformed as e:
        print("malformed test file: %s" % e)
        return 1
    except SetupFailed as e:
        print(e)
        return 1
    failures, count = result
    if failures:
        print("\n".join(failures))
        print("FAILED: %s" % test)
        return 1
    print("passed: %s (%d expressions)" % (test, count))
    return 0


if __name__ == "__main__":
    sys.exit(main())
