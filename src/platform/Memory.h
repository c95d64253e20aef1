#pragma once

namespace dorix::platform {

// Large buffers (a picture, a frame, the old and new images of a transition) go back
// to the system as soon as they are freed. The C library otherwise learns from the
// first large buffer freed to keep later ones of that size in its heap, where picture
// after picture (decoded on other threads, in heaps of their own) they stay counted
// against the process long after the show let them go. Call once, early.
void ReturnLargeBuffersAtOnce();

}  // namespace dorix::platform
