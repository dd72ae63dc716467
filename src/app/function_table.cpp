// The function table. The order of the rows fixes the function codes: keep it alphabetical and
// append nothing without a code of its own.
#include "app/function_table.h"

#include <iterator>

#include "app/about_help.h"
#include "files/copy.h"
#include "files/drive_search.h"
#include "files/env_search.h"
#include "files/file_info.h"
#include "files/listing.h"
#include "files/wildcard_ops.h"
#include "ini/ini_functions.h"
#include "paths/path_functions.h"
#include "paths/work_dirs.h"
#include "system/date_time.h"
#include "system/drives.h"
#include "system/version.h"

// Ties each LISP function name to its help line and the handler that runs it. At load,
// load_functions walks the rows from 0 and defines each name under its index; on a call,
// dispatch_function takes that index back from the host, checks it against kFunctionCount and
// calls the handler in that row. kar_copy, the fifth row, is thus code 4, and a row inserted above
// it makes it 5. A handler gets an argument list it doesn't own, and a result other than RTNORM
// reaches the host as RSERR.
const FunctionRow kFunctionTable[] = {
    {"kar_about", "Displays information about KARVEN", kar_about},
    {"kar_attrib", "Changes file attributes", kar_attrib},
    {"kar_beep", "Generates a sound using the PC speaker", kar_beep},
    {"kar_chdir", "Changes the working directory", kar_chdir},
    {"kar_copy", "Copies a file", kar_copy},
    {"kar_date", "Returns or changes the system date", kar_date},
    {"kar_delete", "Deletes one or more files", kar_delete},
    {"kar_dir", "Returns a list of files", kar_dir},
    {"kar_diskfree", "Returns the free disk space on a drive", kar_diskfree},
    {"kar_drive", "Returns or changes the current drive", kar_drive},
    {"kar_drives", "Returns a list of drives", kar_drives},
    {"kar_file", "Returns detailed file information", kar_file},
    {"kar_find", "Finds a file on a specified drive", kar_find},
    {"kar_fullpath", "Makes a full path name from a partial path name", kar_fullpath},
    {"kar_getini", "Returns a entry from an INI file", kar_getini},
    {"kar_help", "Displays a listing of KARVEN functions", kar_help},
    {"kar_makepath", "Makes a full path name from components", kar_makepath},
    {"kar_mkdir", "Makes a directory", kar_mkdir},
    {"kar_pwdir", "Returns the path to the working directory", kar_pwdir},
    {"kar_rename", "Renames a file or directory", kar_rename},
    {"kar_rmdir", "Removes a directory", kar_rmdir},
    {"kar_search", "Searches for a file using an environment path", kar_search},
    {"kar_setini", "Creates or changes a entry in an INI file", kar_setini},
    {"kar_splitpath", "Splits a full path name into components", kar_splitpath},
    {"kar_subdir", "Returns a list of subdirectories", kar_subdir},
    {"kar_time", "Returns or changes the system time", kar_time},
    {"kar_touch", "Sets the file modification time", kar_touch},
    {"kar_ver", "Returns the operating system version number", kar_ver},
    {"kar_win", "Returns the currently running operating system", kar_win},
};
// Both loading and dispatch use kFunctionCount as their bound, so it has to change together with
// the rows: 29 rows give codes 0 to 28. Only the number is checked here; two rows out of
// alphabetical order still compile.
static_assert(std::size(kFunctionTable) == kFunctionCount, "every row has its code");
