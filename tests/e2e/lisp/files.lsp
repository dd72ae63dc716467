;; Files: open, read-line, read-char, write-line, write-char, and printing into a file.
(setq f (open "C/in.txt" "r"))
;=> #<FILE "C/in.txt">
(type f)
;=> FILE
(read-line f)
;=> "first line"
;; a CR LF line end reads as one
(read-line f)
;=> "second"
(read-char f)
;=> 120
(read-line f)
;=> "yz"
(read-line f)
;=> nil
(read-char f)
;=> nil
(close f)
;=> nil
f
;=> #<FILE "C/in.txt" closed>
(read-line f)
;! ^bad argument type: filep #<FILE "C/in.txt" closed>$
(close f)
;! filep
(open "C/missing/none.txt" "r")
;=> nil
(open "C" "r")
;=> nil
(open "C/x.txt" "q")
;! ^bad argument value: "q"$
(setq out (open "C/out.txt" "w"))
;/ FILE
(write-line "hello" out)
;=> "hello"
(write-char 65 out)
;=> 65
(princ " raw\n" out)
;=> " raw\n"
(prin1 "quoted" out)
;=> "quoted"
(print 'sym out)
;=> SYM
(terpri out)
;=> nil
(read-line out)
;! filep
(close out)
;=> nil
(setq app (open "C/out.txt" "a"))
;/ FILE
(write-line "appended" app)
;=> "appended"
(close app)
;=> nil
;; without a file, writing goes to the screen
(write-line "to the screen")
;/ ^to the screen\n"to the screen"\n$
(write-char 66)
;/ ^B\n66\n$
;; in the harness standard input is no keyboard
(read-line)
;=> nil
