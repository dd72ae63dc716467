; kar_dir and kar_subdir over files and folders of every kind of attribute.
(kar_dir)
;=> ("ARC.TXT" "B.LSP" "LONGFI~1.TXT" "NOEXT" "PLAIN.TXT" "README.TXT" "RO.TXT")
(kar_dir "*.*")
;=> ("ARC.TXT" "B.LSP" "LONGFI~1.TXT" "NOEXT" "PLAIN.TXT" "README.TXT" "RO.TXT")
(kar_dir "*.txt")
;=> ("ARC.TXT" "LONGFI~1.TXT" "PLAIN.TXT" "README.TXT" "RO.TXT")
(equal (kar_dir "*.txt") (kar_dir "*.TXT"))
;=> T
(kar_dir "c:\\sub\\acad.pgp")
;=> ("ACAD.PGP")
(kar_dir "sub/*.*")
;=> ("ACAD.PGP" "OTHER.DWG")
(kar_dir "*.")
;=> ("NOEXT")
(kar_dir "hid.txt")
;=> nil
(kar_dir "sys.txt")
;=> nil
(kar_dir "sub")
;=> nil
(kar_dir "*.xyz")
;=> nil
(kar_dir "c:\\nosuch\\*.*")
;=> nil
(kar_dir "e:*.*")
;=> nil
(kar_dir "d:\\work\\*.dwg")
;=> ("X.DWG")
(kar_dir 1)
;=> nil
(kar_dir "*.*" "*.*")
;=> nil
(kar_subdir)
;=> ("LONGFO~1" "SUB" "SUBA.DIR")
(kar_subdir "c:\\")
;=> ("LONGFO~1" "SUB" "SUBA.DIR")
(kar_subdir "sub")
;=> ("..")
(kar_subdir "c:/sub/")
;=> ("..")
(kar_subdir "d:\\work")
;=> (".." "AGAIN" "INNER")
(kar_subdir "d:\\work\\inner")
;=> ("..")
(kar_chdir "d:\\work")
;=> "D:\\WORK"
(kar_subdir "d:")
;=> (".." "AGAIN" "INNER")
(kar_chdir "sub")
;=> "SUB"
(kar_subdir)
;=> ("..")
(kar_subdir "c:")
;=> ("..")
(kar_subdir "..")
;=> ("LONGFO~1" "SUB" "SUBA.DIR")
(kar_chdir "..")
;=> ".."
(kar_subdir "..")
;=> nil
(kar_subdir "readme.txt")
;=> nil
(kar_subdir "nosuch")
;=> nil
(kar_subdir "e:")
;=> nil
(kar_subdir "*.*")
;=> nil
(kar_subdir "c:\\" "d:\\")
;=> nil
(kar_subdir 3)
;=> nil
