;; karven is loaded at start: its functions are application functions of karlisp.
(ads)
;=> ("karven")
kar_dir
;=> #<EXSUBR KAR_DIR>
(type kar_about)
;=> EXSUBR
;; names from the application are case-insensitive symbols
(eq kar_help KAR_HELP)
;=> T
;; text an application prints comes before the value of the call
(kar_about)
;/ ^\nKARVEN Release 2_c1\n.*\n(.*\n)*nil\n$
(kar_help)
;/ kar_win\t+Returns the currently running operating system\nnil\n$
;; every one of the 29 functions can be called
(progn (setq n 0)
       (foreach f '(kar_about kar_attrib kar_beep kar_chdir kar_copy kar_date kar_delete
                    kar_dir kar_diskfree kar_drive kar_drives kar_file kar_find kar_fullpath
                    kar_getini kar_help kar_makepath kar_mkdir kar_pwdir kar_rename kar_rmdir
                    kar_search kar_setini kar_splitpath kar_subdir kar_time kar_touch kar_ver
                    kar_win)
         (if (= (type (eval f)) 'EXSUBR) (setq n (1+ n))))
       n)
;=> 29
;; arguments of every type cross the link (kar_win takes none and answers a value)
(progn (kar_win 1 70000 2.5 "s" nil T '(1 (2 . "x"))) T)
;=> T
;; the drive table reaches the application through the environment
(getenv "KARVEN_CURRENT_DRIVE")
;=> "C"
(getenv "KARVEN_DOS_VERSION")
;=> "6.22"
(/= (getenv "KARVEN_DRIVE_D") nil)
;=> T
;; unload and load again: the functions go and come back
(xunload "karven")
;=> "karven"
(ads)
;=> nil
kar_dir
;=> nil
(kar_dir "*.*")
;! no function definition: KAR_DIR
(xload "karven")
;/ ^\n+KARVEN Release 2_c1\n.*\n"karven"\n$
(type kar_dir)
;=> EXSUBR
(xload "karven")
;! xload failed: karven: application already loaded
(xunload "nosuchapp")
;! xunload failed: nosuchapp: application not loaded
(xunload "nosuchapp" 'gone)
;=> GONE
(xload "nosuchapp")
;! xload failed: nosuchapp: no such application
(xload "nosuchapp" "fallback")
;=> "fallback"
