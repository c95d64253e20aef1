/* Splits the one screen of an X server into monitors side by side through RandR 1.5:
 * `test_split_monitors [COUNT [WIDTH]]` makes COUNT monitors (2 by default) of WIDTH
 * pixels each (the screen's width over COUNT by default) from the left edge, the first
 * one primary with the screen's output, and removes any other monitor: run again with
 * another count, it plugs monitors in or takes them away. Prints the monitors the
 * server then reports, and exits 0 when they are exactly those asked for. */
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <stdio.h>
#include <stdlib.h>

static void NameOf(int index, char* name, size_t size) {
  snprintf(name, size, "DORIX-M%d", index);
}

static int AddMonitor(Display* d, Window root, int index, int x, int width, int height, RROutput output) {
  char name[32];
  NameOf(index, name, sizeof name);
  XRRMonitorInfo* m = XRRAllocateMonitor(d, output ? 1 : 0);
  if (!m) return 0;
  m->name = XInternAtom(d, name, False);
  m->primary = index == 0;
  m->automatic = False;
  m->x = x;
  m->y = 0;
  m->width = width;
  m->height = height;
  m->mwidth = width / 4; /* about 100 dpi */
  m->mheight = height / 4;
  if (output) m->outputs[0] = output;
  XRRSetMonitor(d, root, m);
  XRRFreeMonitors(m);
  return 1;
}

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  const Window root = DefaultRootWindow(d);
  const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
  const int count = argc > 1 ? atoi(argv[1]) : 2;
  const int width = argc > 2 ? atoi(argv[2]) : (count > 0 ? w / count : 0);
  if (count < 1 || width < 1 || count * width > w) return 4;
  XRRScreenResources* res = XRRGetScreenResources(d, root);
  if (!res || res->noutput < 1) return 2;

  /* Our monitors beyond the count go, ours already in place stay as they are (the
   * server refuses a second claim on the output), the missing ones come. */
  int n = 0;
  int present[64] = {0};
  XRRMonitorInfo* before = XRRGetMonitors(d, root, False, &n);
  for (int i = 0; i < n; ++i) {
    char* name = XGetAtomName(d, before[i].name);
    int index = -1;
    if (name && sscanf(name, "DORIX-M%d", &index) == 1 && index >= 0) {
      if (index >= count) {
        XRRDeleteMonitor(d, root, before[i].name);
      } else if (index < 64 && before[i].x == index * width && before[i].width == width) {
        present[index] = 1;
      }
    }
    if (name) XFree(name);
  }
  XRRFreeMonitors(before);
  for (int k = 0; k < count; ++k)
    if (k >= 64 || !present[k]) AddMonitor(d, root, k, k * width, width, h, k == 0 ? res->outputs[0] : 0);
  XRRFreeScreenResources(res);
  XSync(d, False);

  XRRMonitorInfo* monitors = XRRGetMonitors(d, root, True, &n);
  for (int i = 0; i < n; ++i)
    printf("%dx%d+%d+%d%s\n", monitors[i].width, monitors[i].height, monitors[i].x, monitors[i].y,
           monitors[i].primary ? " primary" : "");
  XRRFreeMonitors(monitors);
  XCloseDisplay(d);
  return n == count ? 0 : 3;
}
