;; Several applications at once, values across the link, and applications that fail.
;; a LISP function that an application function will hide for a while
(defun lt_value (x) 'lisp-version)
;=> LT_VALUE
(xload "lisptest")
;/ ^lisptest loaded\n"lisptest"\n$
(ads)
;=> ("karven" "lisptest")
;; each function goes to the application that defined it
(type lt_echo)
;=> EXSUBR
lt_pid
;=> #<EXSUBR LT_PID>
;; values of every kind go there and back
(lt_echo 1 -32768 32767 32768 -2147483648 2147483647)
;=> (1 -32768 32767 32768 -2147483648 2147483647)
(lt_echo 2.5 "text \"quoted\"" nil T)
;=> (2.5 "text \"quoted\"" nil T)
(lt_echo '(1 (2 (3 "x")) (4 . 5) ("a" . "b") (1 2 . 3) nil))
;=> ((1 (2 (3 "x")) (4 . 5) ("a" . "b") (1 2 . 3) nil))
(lt_echo)
;=> nil
(lt_value "s")
;=> "s"
(lt_value 7)
;=> 7
(lt_value 1e10)
;=> 1.0e+10
(lt_value T)
;=> T
;; no value at all is nil; a void value echoes nothing
(lt_none)
;=> nil
(lt_print "one " "two")
;/ ^one two$
(type (lt_print))
;=> SYM
(lt_echo 'sym)
;! bad argument type for an application function: SYM
(lt_echo car)
;! bad argument type for an application function: #<SUBR CAR>
(lt_echo (open "C/file" "w"))
;! ^bad argument type for an application function: #<FILE "C/file">$
(lt_fail)
;! ^ADS request error$
;; arguments beyond the link's largest frame fail the call alone
(progn (setq big "xxxxxxxxxxxxxxxx") (repeat 20 (setq big (strcat big big))) (strlen big))
;=> 16777216
(lt_echo big)
;! ^arguments too large for the link$
(lt_echo "still here")
;=> ("still here")
(setq big nil)
;=> nil
;; karven still answers in between
(type (kar_win))
;/ .
;; a broken link ends that application and that call; karlisp goes on
(lt_garbage)
;! application lisptest failed during LT_GARBAGE: .*killed by signal 9|application lisptest failed during LT_GARBAGE
(ads)
;=> ("karven")
lt_echo
;=> nil
(xload "lisptest")
;/ lisptest loaded
;; a child that dies in the middle of a call: its printed text arrives, the call fails
(lt_die)
;! application lisptest failed during LT_DIE: end of file on its link \(exit status 3\)
lt_die
;=> nil
(ads)
;=> ("karven")
;; a later xload starts it afresh
(xload "lisptest")
;/ lisptest loaded
(lt_echo "again")
;=> ("again")
;; an application that does not exit after CLOSE is killed
(lt_stubborn)
;=> T
(xunload "lisptest")
;=> "lisptest"
(ads)
;=> ("karven")
;; the LISP function is back; the others are gone
(lt_value 1)
;=> LISP-VERSION
lt_echo
;=> nil
;; an error inside a function stops it; *error* sees the message while locals are bound
(defun *error* (msg) (setq seen (strcat msg " / " (itoa local))))
;=> *ERROR*
(defun uses-local (/ local) (setq local 42) (kar_nothing))
;=> USES-LOCAL
(uses-local)
;! no function definition: KAR_NOTHING
seen
;=> "no function definition: KAR_NOTHING / 42"
local
;=> nil
(setq *error* nil)
;=> nil
