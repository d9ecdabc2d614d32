# The Debian package: cpack -G DEB in the build directory makes varnolet_<version>_<arch>.deb from the install rules.
set(CPACK_PACKAGE_NAME varnolet)
set(CPACK_PACKAGE_VENDOR "Varnolet Project")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal book of website logins")
# The long description in lines that fit a terminal, as the package tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Varnolet keeps a book of website logins on this computer: for each website"
    "its name, its web location, the user name, the password, three security"
    "questions with their answers, and one free item. It lists, views, adds,"
    "edits, deletes and prints the entries. The book is one plain text file in"
    "each user's own data directory; a master password can encrypt it.")
set(CPACK_PACKAGE_CONTACT "Varnolet Project <varnolet@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Varnolet Project <varnolet@example.org>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.org/varnolet/")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The Depends come from dpkg-shlibdeps alone, read off the program itself. The program uses only the toolkit's public
# interface, so they name no exact toolkit build (package-check fails if they do).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The printed listing draws every alphabet a protected book holds through the toolkit's font fallback.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-noto-color-emoji")
include(CPack)
