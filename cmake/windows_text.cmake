# A text file for the Windows zip: @VERSION@ and @GMP_VERSION@ filled in,
# line ends CR LF, as Notepad before Windows 10 needs them.
file(READ ${SOURCE} text)
if(GMP_VERSION_FILE)
  file(STRINGS ${GMP_VERSION_FILE} GMP_VERSION LIMIT_COUNT 1)
endif()
string(CONFIGURE "${text}" text @ONLY)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TARGET} "${text}")
