; kar_makepath: a path composed from drive, directory, name and extension.
(kar_makepath "c" "/acad/" "test" "dwg")
;=> "C:\\ACAD\\TEST.DWG"
(kar_makepath "c:" "acad" "x" ".lsp")
;=> "C:ACAD\\X.LSP"
(kar_makepath "" "" "" "")
;=> ""
(kar_makepath "" "" "readme" "")
;=> "README"
(kar_makepath "drive" "a/b" "n" "e")
;=> "D:A\\B\\N.E"
(kar_makepath "" "dir\\" "" "txt")
;=> "DIR\\.TXT"
(kar_makepath "c" "acad" "x")
;=> nil
(kar_makepath "c" "acad" "x" "lsp" "extra")
;=> nil
(kar_makepath "c" 1 "x" "lsp")
;=> nil
(kar_makepath)
;=> nil
