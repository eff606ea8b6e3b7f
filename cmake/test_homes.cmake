# corvale_give_tests_homes(): every test of the calling directory runs in a home of
# its own in the build tree (build/<preset>/test-homes/<test>/, with its own
# configuration, data, cache and state folders), whatever the home of whoever runs
# it holds: Qt's logging rules, fontconfig's settings, a desktop's. The sessions
# that the tests make have a home of their own besides, made anew for each
# (tests/session_home.py).
function(corvale_give_tests_homes)
  get_property(names DIRECTORY PROPERTY TESTS)
  foreach(name IN LISTS names)
    set(home ${PROJECT_BINARY_DIR}/test-homes/${name})
    set(folders XDG_CONFIG_HOME=${home}/.config XDG_DATA_HOME=${home}/.local/share
                XDG_CACHE_HOME=${home}/.cache XDG_STATE_HOME=${home}/.local/state)
    foreach(folder IN LISTS folders)
      string(REGEX REPLACE "^[A-Z_]+=" "" path "${folder}")
      file(MAKE_DIRECTORY ${path})
    endforeach()
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT HOME=${home} ${folders})
  endforeach()
endfunction()
