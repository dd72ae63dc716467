;; load: every form of the file in order, the value of the last; .lsp is added when missing.
(load "C/lib.lsp")
;/ ^loading\n7\n$
(lib-twice 21)
;=> 42
(load "C/lib")
;/ loading
(load "C/broken.lsp")
;! malformed list on input \(line 2, column 1\)
;; forms before the error have run
broken-first
;=> 1
(load "C/fails.lsp")
;! bad argument type: stringp 5
(load "C/nothing-here.lsp")
;! LOAD failed: "C/nothing-here.lsp"
