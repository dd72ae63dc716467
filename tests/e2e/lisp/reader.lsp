;; The reader: numbers, strings and their escapes, symbols, quote, dotted pairs, comments.
42
;=> 42
-17
;=> -17
+5
;=> 5
2147483647
;=> 2147483647
-2147483648
;=> -2147483648
;; an integer literal beyond 32 bits is read as a real
2147483648
;=> 2.14748e+09
1.5
;=> 1.5
4.1e-6
;=> 4.1e-06
.5
;=> 0.5
-3.
;=> -3.0
(type 1e3)
;=> REAL
"a\\b\"c"
;=> "a\\b\"c"
(strlen "\e\n\r\t")
;=> 4
(ascii "\e")
;=> 27
(ascii "\101")
;=> 65
"\101\102C"
;=> "ABC"
(ascii "\t")
;=> 9
(strlen "line one
line two")
;=> 17
foo
;=> nil
'foo
;=> FOO
'FooBar
;=> FOOBAR
(eq 'abc 'ABC)
;=> T
'(a . b)
;=> (A . B)
'(1 2 . 3)
;=> (1 2 . 3)
'(1 . (2 3))
;=> (1 2 3)
''x
;=> (QUOTE X)
'(1+ 1- a.b -)
;=> (1+ 1- A.B -)
'NIL
;=> nil
'()
;=> nil
(+ 1 ;| a block comment
   that spans lines |; 2)
;=> 3
(list 1 ; a line comment
  2)
;=> (1 2)
(read "(a (b \"c\") 1.0)")
;=> (A (B "c") 1.0)
(read "")
;=> nil
(read "x y")
;=> X
;; reader errors name the line and column
(read "(1 2")
;! malformed list on input \(line 1, column 1\)
(read "\n  \"abc")
;! malformed string on input \(line 2, column 3\)
(read ")")
;! extra right paren on input \(line 1, column 1\)
(read "(a . b c)")
;! misplaced dot on input \(line 1, column 8\)
(read "( . a)")
;! misplaced dot on input
(read ";| never closed")
;! malformed comment on input
(read "(a ;")
;! malformed list on input \(line 1, column 1\)
(read "x;")
;=> X
(read ";")
;=> nil
;; nesting beyond the reader's limit is an error, not a crash
(progn (setq deep "") (repeat 20000 (setq deep (strcat deep "("))) (read deep))
;! nesting too deep on input
