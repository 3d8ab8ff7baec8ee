# The Debian package: `cpack -G DEB` in the build folder makes
# ruleweave_<version>_<arch>.deb from what `cmake --install` puts under /usr.
set(CPACK_PACKAGE_NAME ruleweave)
set(CPACK_PACKAGE_VENDOR "The ruleweave developers")
set(CPACK_PACKAGE_CONTACT "The ruleweave developers <maintainers@ruleweave.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "turn CSV or tab-separated text into tables framed with ruled lines")
# Lines as they appear in the package's long description.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "ruleweave turns comma-separated or tab-separated text, from a file or"
    "from the clipboard, into a plain-text table framed with ruled lines in"
    "one of four line types: heavy, light, heavy outer with light inner lines,"
    "or ASCII. Every width is counted in Shift_JIS bytes, so full-width"
    "Japanese text and the box-drawing characters line up in a monospaced"
    "CJK font."
    ""
    "The package holds the desktop program ruleweave (Qt 6, Japanese user"
    "interface), which converts files, the clipboard and dropped files into an"
    "editable text area, and ruleweave-cli, a command-line converter over the"
    "same core.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${RULEWEAVE_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/ruleweave/ruleweave")
# The libraries come from the binaries; the font lines the tables up, and
# Qt's translations put Qt's own dialogs and buttons into Japanese.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")

include(CPack)
