; kar_getini over INI files on the mounted drives.
(kar_getini "colors" "Colors" "C:\\COLORS.INI")
;=> "5"
(kar_getini "COLORS" "Color" "c:/colors.ini")
;=> "5"
(kar_getini "Colors" "key" "COLORS.INI")
;=> "value  "
(kar_getini "Colors" "multi" "COLORS.INI")
;=> "b"
(kar_getini "Colors" "Empty" "COLORS.INI")
;=> nil
(kar_getini "Colors" "Blank" "COLORS.INI")
;=> nil
(kar_getini "Colors" "Later" "COLORS.INI")
;=> nil
(kar_getini "Colors" "Second" "COLORS.INI")
;=> nil
(kar_getini "Colors" "top" "COLORS.INI")
;=> nil
(kar_getini "Other" "LATER" "COLORS.INI")
;=> "other"
(kar_getini "Commented" "c" "COLORS.INI")
;=> nil
(strlen (kar_getini "Long" "v" "COLORS.INI"))
;=> 253
(kar_getini "Last" "end" "COLORS.INI")
;=> "no line end"
(kar_getini "Missing" "Colors" "COLORS.INI")
;=> nil
(kar_getini "Colors" "Colors" "NOSUCH.INI")
;=> nil
(kar_getini "drive" "where" "d:\\drive.ini")
;=> "on D, LF only"
(kar_getini "Colors" "Colors")
;=> nil
(kar_getini "Colors" 5 "COLORS.INI")
;=> nil
