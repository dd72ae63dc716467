; kar_file: name, size, date, time and flags of one file.
(kar_file "acad.pgp")
;=> ("ACAD.PGP" "512" "03-15-1993" "02:05:32p" "R" "-" "-" "A")
(kar_file "c:/ACAD.PGP")
;=> ("ACAD.PGP" "512" "03-15-1993" "02:05:32p" "R" "-" "-" "A")
(kar_file "empty.dat")
;=> ("EMPTY.DAT" "0" "01-01-1980" "00:00:00a" "-" "-" "-" "A")
(nth 5 (kar_file "hid.txt"))
;=> "H"
(kar_file "sys.txt")
;=> ("SYS.TXT" "0" "12-31-1999" "11:59:58p" "-" "-" "S" "-")
(nth 3 (kar_file "noon.dat"))
;=> "00:30:10p"
(nth 3 (kar_file "midnight.dat"))
;=> "00:15:00a"
(nth 3 (kar_file "late.dat"))
;=> "11:59:58p"
(nth 3 (kar_file "odd.dat"))
;=> "09:07:30a"
(kar_file "leap.dat")
;=> ("LEAP.DAT" "0" "02-29-2024" "00:00:00p" "-" "-" "-" "A")
(kar_file "old.dat")
;=> ("OLD.DAT" "0" "01-01-1980" "00:00:00a" "-" "-" "-" "A")
(nth 1 (kar_file "big.dat"))
;=> "3221225472"
(nth 1 (kar_file "huge.dat"))
;=> "5368709120"
(car (kar_file "c:\\longfi~1.txt"))
;=> "LONGFI~1.TXT"
(car (kar_file "sub\\*.txt"))
;=> "A.TXT"
(kar_file "sub\\*.*")
;=> nil
(kar_file "sub")
;=> nil
(kar_file "acad.dir")
;=> nil
(kar_file "nosuch.txt")
;=> nil
(kar_file "e:\\acad.pgp")
;=> nil
(kar_file "acad.pgp" "acad.pgp")
;=> nil
(kar_file)
;=> nil
(kar_file 1)
;=> nil
