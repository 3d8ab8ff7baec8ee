# The Debian packages: `cpack -G DEB` in the build folder makes
# ruleweave_<version>_<arch>.deb and ruleweave-browser_<version>_<arch>.deb
# from what `cmake --install` puts under /usr. The program needs no browser
# engine: only the browser plugin, in the second package, brings in Qt
# WebEngine, and only a build with an information host uses it.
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
# A second Japanese monospaced font, installed on most Japanese desktops: the
# text area picks whichever draws the most characters at their widths.
set(CPACK_DEBIAN_RULEWEAVE_PACKAGE_RECOMMENDS "fonts-noto-cjk")

# One package for each install component.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ruleweave browser)
set(CPACK_DEBIAN_RULEWEAVE_PACKAGE_NAME ruleweave)
set(CPACK_DEBIAN_BROWSER_PACKAGE_NAME ruleweave-browser)
set(CPACK_DEBIAN_BROWSER_PACKAGE_SECTION web)
set(CPACK_DEBIAN_BROWSER_PACKAGE_DEPENDS "ruleweave (= ${PROJECT_VERSION})")
# Each package's description, summary first. CPack would set the project's
# summary over every package's description, so it goes into the program's
# own and is left unset.
set(CPACK_DEBIAN_RULEWEAVE_DESCRIPTION
    "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
string(JOIN "\n" CPACK_DEBIAN_BROWSER_DESCRIPTION
    "browser engine for the information pane of ruleweave"
    "ruleweave shows its own built-in information page without a browser"
    "engine. A build set up with an information host (RULEWEAVE_INFO_HOST)"
    "shows the page from that host instead, through this plugin over Qt"
    "WebEngine; without it, such a build shows the built-in page.")
# A build with a host wants the engine; one without never loads it.
if(RULEWEAVE_INFO_HOST)
    set(CPACK_DEBIAN_RULEWEAVE_PACKAGE_RECOMMENDS ruleweave-browser)
endif()

include(CPack)
