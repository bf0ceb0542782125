// SDL shows an X11 box from a child process it forks. Such a child must not outlive us: a
// signal that ends the program would otherwise leave the box on screen.
#include "platform/box_guard.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<pid_t> boxParent{0};

void endWithBoxParent() {
  pid_t parent = boxParent.load();
  if (parent == 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);  // the parent is already gone
}

}  // namespace

void beginBoxGuard() {
  static bool registered = false;
  if (!registered) {
    registered = true;
    pthread_atfork(nullptr, nullptr, endWithBoxParent);
  }
  boxParent.store(getpid());
}

void endBoxGuard() { boxParent.store(0); }
