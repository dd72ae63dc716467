; Every part of a result that comes from an argument is in capitals: a to z only; the bytes
; around them and those from 80h up stay as they are.
(kar_fullpath "c:\\a`{z@[")
;=> "C:\\A`{Z@["
(equal (kar_fullpath "c:\\\344x\\\366\204") "C:\\\344X\\\366\204")
;=> T
(equal (kar_splitpath "d:\\\344.\366x") (list "D:" "\\" "\344" ".\366X"))
;=> T
(equal (kar_makepath "\344" "\351/d" "n\377" "e") "\344:\351\\D\\N\377.E")
;=> T
(kar_makepath "c" "acad" "test" "dwg")
;=> "C:ACAD\\TEST.DWG"
(kar_mkdir "new`d")
;=> "NEW`D"
(kar_mkdir "newdir")
;=> "NEWDIR"
(kar_chdir "newdir/")
;=> "NEWDIR\\"
(kar_pwdir "c")
;=> "C:\\NEWDIR"
(equal (kar_mkdir "\\\344x") "\\\344X")
;=> T
(equal (kar_pwdir) "C:\\NEWDIR")
;=> T
(equal (kar_chdir "\\\344x") "\\\344X")
;=> T
(equal (kar_pwdir) "C:\\\344X")
;=> T
