# Empties the folder HOME the tests run in, and makes the font cache folder CACHE.
file(REMOVE_RECURSE ${HOME})
file(MAKE_DIRECTORY ${HOME} ${CACHE})
