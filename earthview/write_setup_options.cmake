# Writes the remote-option lines of the earth viewer, with the checksum of
# the setup program just built: cmake -DSETUP=... -DTEMPLATE=... -DOUT=... -P
# Without a download site (GE_DOWNLOAD_SITE empty) the address is the path
# alone: nothing is downloaded from it, and its last part still names the
# setup program in the program folder.
file(SHA256 ${SETUP} SETUP_SHA256)
configure_file(${TEMPLATE} ${OUT} @ONLY NEWLINE_STYLE CRLF)
