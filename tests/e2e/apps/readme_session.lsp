;; The example session of the README, value for value.
(kar_dir)
;=> ("README.TXT")
(kar_chdir "plans")
;=> "PLANS"
(kar_dir "*.dwg")
;=> ("TEST.DWG")
(kar_fullpath "../readme.txt")
;=> "C:\\README.TXT"
(kar_splitpath "c:\\plans\\test.dwg")
;=> ("C:" "\\PLANS\\" "TEST" ".DWG")
(kar_setini "colors" "pen" "red" "c:\\demo.ini")
;=> T
(kar_getini "COLORS" "Pen" "c:\\demo.ini")
;=> "red"
