# Writes the remote-option lines of the earth viewer, with the checksum of
# the setup program just built: cmake -DSETUP=... -DTEMPLATE=... -DOUT=... -P
file(SHA256 ${SETUP} SETUP_SHA256)
configure_file(${TEMPLATE} ${OUT} @ONLY NEWLINE_STYLE CRLF)
