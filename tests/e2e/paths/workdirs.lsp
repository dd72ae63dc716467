; kar_mkdir, kar_chdir, kar_rmdir and kar_pwdir on the mounted drives.
(kar_mkdir "c:/temp/new")
;=> "C:\\TEMP\\NEW"
(kar_mkdir "c:/temp/new")
;=> nil
(kar_mkdir "c:\\nosuch\\x")
;=> nil
(kar_mkdir "e:\\x")
;=> nil
(kar_mkdir "made")
;=> "MADE"
(kar_chdir "temp/new")
;=> "TEMP\\NEW"
(kar_pwdir)
;=> "C:\\TEMP\\NEW"
(kar_chdir "..")
;=> ".."
(kar_pwdir)
;=> "C:\\TEMP"
(kar_chdir "\\")
;=> "\\"
(kar_chdir "..")
;=> nil
(kar_chdir "nosuch")
;=> nil
(kar_chdir "d:\\work")
;=> "D:\\WORK"
(kar_pwdir)
;=> "C:\\"
(kar_pwdir "d")
;=> "D:\\WORK"
(kar_pwdir "D")
;=> "D:\\WORK"
(kar_pwdir "d:\\anything")
;=> "D:\\WORK"
(kar_pwdir "@")
;=> "C:\\"
(kar_pwdir "")
;=> nil
(kar_pwdir "e")
;=> nil
(kar_pwdir 4)
;=> nil
(kar_rmdir "full")
;=> nil
(kar_rmdir "c:/temp/new")
;=> "C:\\TEMP\\NEW"
(kar_rmdir "c:/temp/new")
;=> nil
(kar_chdir "d:..")
;=> "D:.."
(kar_pwdir "d")
;=> "D:\\"
(kar_mkdir)
;=> nil
(kar_chdir "a" "b")
;=> nil
(kar_rmdir 1.5)
;=> nil
