;; Evaluation: binding, functions, control forms, dynamic scope, and the built-in functions.
(setq a 1 b 2 c (+ a b))
;=> 3
(list a b c)
;=> (1 2 3)
(set 'd 4)
;=> 4
d
;=> 4
(set (read "e") 5)
;=> 5
;; dynamic scope: a function sees the bindings of its callers; locals start nil and come back
(setq x 'global)
;=> GLOBAL
(defun show-x () x)
;=> SHOW-X
(defun bind-x (x) (show-x))
;=> BIND-X
(bind-x 'inner)
;=> INNER
x
;=> GLOBAL
(defun with-locals (p / x y) (list p x y (setq x 1) (show-x)))
;=> WITH-LOCALS
(with-locals 0)
;=> (0 nil nil 1 1)
x
;=> GLOBAL
;; functions and variables share one cell
(setq car-copy car)
;=> #<SUBR CAR>
(car-copy '(9 8))
;=> 9
(defun fact (n) (if (<= n 1) 1 (* n (fact (1- n)))))
;=> FACT
(fact 12)
;=> 479001600
((lambda (x y) (+ x y)) 2 3)
;=> 5
(apply '+ '(1 2 3))
;=> 6
(apply (function (lambda (x) (* x 10))) '(4))
;=> 40
(mapcar '1+ '(1 2 3))
;=> (2 3 4)
(mapcar '(lambda (a b) (cons a b)) '(1 2 3) '(x y))
;=> ((1 . X) (2 . Y))
(eval '(+ 1 2))
;=> 3
(eval 'a)
;=> 1
;; control forms
(if nil 1 2)
;=> 2
(if nil 1)
;=> nil
(cond ((= 1 2) 'no) ((= 1 1) 'yes) (T 'never))
;=> YES
(cond ((+ 1 2)))
;=> 3
(cond (nil 1))
;=> nil
(progn (setq i 0 s 0) (while (< i 5) (setq s (+ s i) i (1+ i))))
;=> 5
s
;=> 10
(progn (setq n 0) (repeat 4 (setq n (+ n 2))))
;=> 8
(progn (setq acc nil) (foreach v '(1 2 3) (setq acc (cons v acc))))
;=> (3 2 1)
(and 1 2 3)
;=> T
(and 1 nil 3)
;=> nil
(and)
;=> T
(or nil 2)
;=> T
(or nil nil)
;=> nil
(not nil)
;=> T
(null '(1))
;=> nil
;; lists
(cadr '(1 2 3))
;=> 2
(caddr '(1 2 3))
;=> 3
(cdar '((1 2) 3))
;=> (2)
(cddr '(1 2 3))
;=> (3)
(car nil)
;=> nil
(cons 1 '(2))
;=> (1 2)
(cons 1 2)
;=> (1 . 2)
(append '(1 2) '(3) nil '(4 5))
;=> (1 2 3 4 5)
(length '(1 2 3))
;=> 3
(nth 1 '(a b c))
;=> B
(nth 5 '(a b c))
;=> nil
(last '(1 2 3))
;=> 3
(reverse '(1 2 3))
;=> (3 2 1)
(member 2 '(1 2 3))
;=> (2 3)
(member "b" '("a" "b"))
;=> ("b")
(assoc "k" '(("j" . 1) ("k" . 2)))
;=> ("k" . 2)
(subst 'new 'old '(old (old x) . old))
;=> (NEW (NEW X) . NEW)
(eq 'a 'a)
;=> T
(eq '(1) '(1))
;=> nil
(equal '(1 (2 "x")) '(1 (2 "x")))
;=> T
(equal 1.0 1.05 0.1)
;=> T
(listp nil)
;=> T
(atom '(1))
;=> nil
(boundp 'a)
;=> T
(boundp 'never-set)
;=> nil
;; numbers
(+ 1 2 3)
;=> 6
(+ 1 2.0)
;=> 3.0
(- 10)
;=> -10
(- 10 1 2)
;=> 7
(* 2 3.5)
;=> 7.0
(/ 7 2)
;=> 3
(/ -7 2)
;=> -3
(/ 7 2.0)
;=> 3.5
(+ 2147483647 1)
;=> -2147483648
(rem 7 3)
;=> 1
(rem 7.5 2)
;=> 1.5
(abs -4)
;=> 4
(max 1 5 3)
;=> 5
(max 1 5.0)
;=> 5.0
(min 4 2 8)
;=> 2
(fix 3.9)
;=> 3
(fix -3.9)
;=> -3
(float 2)
;=> 2.0
(1+ 1.5)
;=> 2.5
(list (= 1 1.0) (/= 1 2) (< 1 2 3) (< 1 3 2) (> 3 2) (<= 2 2) (>= 1 2))
;=> (T T T nil T T nil)
(< "abc" "abd")
;=> T
(= "a" "a")
;=> T
(list (minusp -1) (zerop 0.0) (numberp 1.5) (numberp "1"))
;=> (T T T nil)
;; strings
(strcat "ab" "" "cd")
;=> "abcd"
(strlen "hello")
;=> 5
(substr "hello" 2 3)
;=> "ell"
(substr "hello" 3)
;=> "llo"
(substr "hello" 9)
;=> ""
(strcase "MiXed")
;=> "MIXED"
(strcase "MiXed" T)
;=> "mixed"
(itoa -42)
;=> "-42"
(atoi "17 apples")
;=> 17
(atoi "none")
;=> 0
(atof "2.5e1")
;=> 25.0
(rtos 3.14159)
;=> "3.1416"
(rtos 2.5 2 2)
;=> "2.50"
(rtos 1234.5 1 3)
;=> "1.234E+03"
(rtos 17.5 3 2)
;=> "1'-5.50\""
(rtos 17.5 4 2)
;=> "1'-5 1/2\""
(rtos 17.5 5 2)
;=> "17 1/2"
(rtos 11.999 3 2)
;=> "1'-0.00\""
(rtos 1.0 6)
;! ^bad argument value: 6$
(wcmatch "DRAWING.DWG" "*.DXF,D*.DWG")
;=> T
(wcmatch "drawing.dwg" "*.DWG")
;=> nil
(wcmatch "A1" "@#")
;=> T
(chr 65)
;=> "A"
(ascii "a")
;=> 97
(ascii "")
;=> 0
;; the environment, loading a file
(getenv "TZ")
;=> "UTC"
(getenv "KARLISP_SURELY_UNSET")
;=> nil
(load "no-such-file" 'missing)
;=> MISSING
