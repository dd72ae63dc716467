; kar_setini refuses what would lose or corrupt data, and keeps names, modes and attributes.
(kar_setini "S" "k" "2" "RO.INI")
;=> nil
(kar_getini "S" "k" "RO.INI")
;=> "1"
(kar_setini "S" "k" "2" "d:\\d.ini")
;=> T
(kar_pwdir)
;=> "C:\\"
(kar_getini "S" "k" "D:\\D.INI")
;=> "2"
(kar_setini "S" "k" "two\r\nlines" "KEEP.INI")
;=> nil
(kar_setini "S" "k\n" "v" "KEEP.INI")
;=> nil
(kar_setini "S\032" "k" "v" "KEEP.INI")
;=> nil
(kar_setini "S" "k" "cut\032" "KEEP.INI")
;=> nil
(kar_setini "S" "k" "2" "1:\\KEEP.INI")
;=> nil
(kar_setini "S" "k" "2" "E:\\KEEP.INI")
;=> nil
(kar_pwdir)
;=> "C:\\"
(cdr (cdddr (kar_file "LONGSE~1.INI")))
;=> ("-" "H" "-" "A")
(kar_setini "S" "k" "2" "LONGSE~1.INI")
;=> T
(cdr (cdddr (kar_file "LONGSE~1.INI")))
;=> ("-" "H" "-" "A")
(kar_setini "S" "k" "v" "WIN.INI")
;=> T
(kar_setini "S" "k" "v")
;=> nil
