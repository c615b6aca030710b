// Linked into every GoogleTest program: before any test runs, HOME and XDG_CONFIG_HOME point into the
// build tree's empty test home (cmake/OvTestHome.cmake), so nothing a test does, nor any program it
// starts, can reach the user's own settings; test.home.StaysEmpty checks that nothing landed there.
// Set here rather than through the tests' environment, because discovered test names may hold list
// separators that ctest's properties cannot carry.
#include <cstdlib>

namespace {

[[gnu::constructor]] void PointHomeIntoTheBuildTree() {
  setenv("HOME", OV_TEST_HOME, 1);
  setenv("XDG_CONFIG_HOME", OV_TEST_HOME "/.config", 1);
  setenv("XDG_CACHE_HOME", OV_TEST_CACHE, 1);
}

}  // namespace
