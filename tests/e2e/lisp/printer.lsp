;; The printer: prin1 forms (read back as the same value), princ raw text, print, reals.
3.0
;=> 3.0
(/ 1.0 3)
;=> 0.333333
(* 1.0 123456789)
;=> 1.23457e+08
1e6
;=> 1.0e+06
100000.0
;=> 100000.0
-0.5
;=> -0.5
1.25e-7
;=> 1.25e-07
(sqrt 2)
;=> 1.41421
pi
;=> 3.14159
'(1 "two" 3.0 FOUR (5 . 6) nil)
;=> (1 "two" 3.0 FOUR (5 . 6) nil)
;; escapes in the read-back form
(strcat "tab\t" "nl\n" "cr\r" "esc\e" "q\"" "bs\\" (chr 1) (chr 127))
;=> "tab\tnl\ncr\resc\eq\"bs\\\001\177"
(princ "raw \"text\"\n")
;/ ^raw "text"\n"raw \\"text\\"\\n"\n$
(prin1 "a\tb")
;/ ^"a\\tb"\n"a\\tb"\n$
(print 'sym)
;/ ^\nSYM \nSYM\n$
(progn (princ 12) (princ 1.5) (princ '(a "b")) (princ))
;/ ^121\.5\(A b\)$
(progn (terpri) (prin1 '("x")) (terpri) (princ))
;/ ^\n\("x"\)\n$
(prompt "typed ")
;/ ^typed \nnil\n$
;; the null symbol that (princ) returns echoes nothing
(princ)
;=>
(type (princ))
;=> SYM
;; functions
car
;=> #<SUBR CAR>
(defun sq (x) (* x x))
;=> SQ
sq
;=> #<USUBR SQ>
(lambda (x) x)
;=> #<USUBR LAMBDA>
(type sq)
;=> USUBR
(type car)
;=> SUBR
(type 'car)
;=> SYM
(type "s")
;=> STR
(type 1)
;=> INT
(type 1.0)
;=> REAL
(type '(1))
;=> LIST
(type nil)
;=> nil
;; a structure nested a hundred thousand deep prints and is freed without trouble
(progn (setq deep nil) (repeat 100000 (setq deep (list deep))) (length deep))
;=> 1
(progn (setq deep nil) T)
;=> T
