// A library the installer tests take away, so that a program needing it cannot start.
extern "C" int TestGone() {
  return 42;
}
