;; Errors: their texts, what stops, and *error*.
(strlen 1)
;! ^bad argument type: stringp 1$
(strcat "a" 'b)
;! ^bad argument type: stringp B$
(+ 1 "2")
;! ^bad argument type: numberp "2"$
(car 1)
;! ^bad argument type: consp 1$
(itoa 1.5)
;! ^bad argument type: fixnump 1.5$
(length 5)
;! ^bad argument type: listp 5$
(setq 1 2)
;! ^bad argument type: symbolp 1$
(setq nil 2)
;! ^bad argument type: symbolp nil$
(foo 1)
;! ^no function definition: FOO$
(setq notfn 5)
;=> 5
(notfn)
;! ^no function definition: NOTFN$
((+ 1 1) 2)
;! ^bad function: 2$
(car)
;! ^too few arguments$
(car '(1) '(2))
;! ^too many arguments$
(defun two (a b) (list a b))
;=> TWO
(two 1)
;! ^too few arguments$
(two 1 2 3)
;! ^too many arguments$
(if)
;! ^too few arguments$
(if 1 2 3 4)
;! ^too many arguments$
(setq a)
;! ^too few arguments$
(/ 1 0)
;! ^divide by zero$
(/ 1.0 0)
;! ^divide by zero$
(substr "abc" 0)
;! ^bad argument value: 0$
;; deep recursion is an error, and the interpreter goes on
(defun down (n) (if (> n 0) (1+ (down (1- n))) 0))
;=> DOWN
(down 1000)
;=> 1000
(down 1000000)
;! ^stack overflow$
(defun forever () (forever))
;=> FOREVER
(forever)
;! ^stack overflow$
(down 10)
;=> 10
;; an error stops the rest of the form; locals come back on the way out
(setq trail nil)
;=> nil
(defun fails-midway (/ tmp) (setq tmp 1 trail 'started) (car 5) (setq trail 'finished))
;=> FAILS-MIDWAY
(fails-midway)
;! consp 5
trail
;=> STARTED
tmp
;=> nil
;; *error* is called with the message
(defun *error* (msg) (princ (strcat "handled: " msg)) (princ))
;=> *ERROR*
(strlen 'x)
;! ^bad argument type: stringp X$
(progn (car 1))
;! consp
(setq *error* nil)
;=> nil
;; an error inside *error* is the one reported
(defun *error* (msg) (strlen msg msg 1))
;=> *ERROR*
(car 1)
;! ^bad argument type: stringp 1$
(setq *error* nil)
;=> nil
;; *error* sees the locals of the function that failed (they are restored afterwards)
(defun *error* (msg) (setq saw (list msg depth-local)))
;=> *ERROR*
(defun deep-fail (/ depth-local) (setq depth-local 'bound) (/ 1 0))
;=> DEEP-FAIL
(deep-fail)
;! divide by zero
saw
;=> ("divide by zero" BOUND)
(setq *error* nil)
;=> nil
