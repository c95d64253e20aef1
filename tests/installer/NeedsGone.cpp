// Exits with 0 only when TestGone gives back 42, and with 1 otherwise.
extern "C" int TestGone();

int main() {
  return TestGone() == 42 ? 0 : 1;
}
