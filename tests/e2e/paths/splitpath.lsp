; kar_splitpath: the drive, directory, name and extension of a path.
(kar_splitpath "c:\\acad\\test.dwg")
;=> ("C:" "\\ACAD\\" "TEST" ".DWG")
(kar_splitpath "readme")
;=> ("" "" "README" "")
(kar_splitpath "c:\\a.b\\file")
;=> ("C:" "\\A.B\\" "FILE" "")
(kar_splitpath "x.tar.gz")
;=> ("" "" "X.TAR" ".GZ")
(kar_splitpath ".cfg")
;=> ("" "" "" ".CFG")
(kar_splitpath "d:/work/sub/")
;=> ("D:" "\\WORK\\SUB\\" "" "")
(kar_splitpath "")
;=> ("" "" "" "")
(kar_splitpath "c:")
;=> ("C:" "" "" "")
(kar_splitpath 1.5)
;=> nil
(kar_splitpath "a" "b")
;=> nil
(kar_splitpath)
;=> nil
