; kar_setini: where the entry goes and what the rewrite keeps (bytes compared in setini.check).
(kar_setini "Colors" "Pen" "v" "C:\\NEW.INI")
;=> T
(kar_setini "Colors" "Pen" "v" "EMPTY.INI")
;=> T
(kar_setini "Colors" "Pen" "v" "NOSECT.INI")
;=> T
(kar_setini "c" "Pen" "v" "REPLACE.INI")
;=> T
(kar_setini "C" "Pen" "v" "BLANK.INI")
;=> T
(kar_setini "C" "Pen" "v" "NEXT.INI")
;=> T
(kar_setini "C" "Pen" "v" "LAST.INI")
;=> T
(kar_setini "C" "Pen" "new" "after.ini")
;=> T
(kar_getini "C" "Pen" "AFTER.INI")
;=> "new"
(kar_setini "colors" "Pen" "v" "BLANKS.INI")
;=> T
(kar_setini "C" "Pen" "short" "LONG.INI")
;=> T
(kar_getini "C" "z" "LONG.INI")
;=> "1"
