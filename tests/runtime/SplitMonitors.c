/* Splits the one screen of an X server into two monitors side by side through RandR
 * 1.5: the left half, primary, takes the screen's output; the right half is a monitor
 * of its own. Exits 0 when the server then reports exactly those two. */
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <stdio.h>

static int AddMonitor(Display* d, Window root, const char* name, int primary, int x, int width, int height,
                      RROutput output) {
  XRRMonitorInfo* m = XRRAllocateMonitor(d, output ? 1 : 0);
  if (!m) return 0;
  m->name = XInternAtom(d, name, False);
  m->primary = primary;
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

int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  const Window root = DefaultRootWindow(d);
  const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
  XRRScreenResources* res = XRRGetScreenResources(d, root);
  if (!res || res->noutput < 1) return 2;
  AddMonitor(d, root, "LEFT", True, 0, w / 2, h, res->outputs[0]);
  AddMonitor(d, root, "RIGHT", False, w / 2, w - w / 2, h, 0);
  XRRFreeScreenResources(res);
  XSync(d, False);
  int n = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(d, root, True, &n);
  for (int i = 0; i < n; ++i)
    printf("%dx%d+%d+%d%s\n", monitors[i].width, monitors[i].height, monitors[i].x, monitors[i].y,
           monitors[i].primary ? " primary" : "");
  XRRFreeMonitors(monitors);
  XCloseDisplay(d);
  return n == 2 ? 0 : 3;
}
