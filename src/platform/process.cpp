#include "platform/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace corvane::platform {

namespace {
sigset_t stopSet() {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGINT);
  sigaddset(&s, SIGTERM);
  return s;
}
}  // namespace

void blockStopSignals() {
  sigset_t s = stopSet();
  pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

int waitForStopSignal() {
  sigset_t s = stopSet();
  pthread_sigmask(SIG_BLOCK, &s, nullptr);
  int sig = 0;
  while (sigwait(&s, &sig) != 0) {
  }
  return sig;
}

Status spawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return Error{"spawn: empty command"};
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The grandchild reports a failed exec through this pipe; a successful
  // exec closes it, so an empty read means the program started.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return Error{std::string("pipe: ") + std::strerror(errno)};
  // Double fork: the grandchild is adopted by init, so nothing waits on it
  // here and no zombie is left behind.
  pid_t child = ::fork();
  if (child < 0) {
    int e = errno;
    ::close(report[0]);
    ::close(report[1]);
    return Error{std::string("fork: ") + std::strerror(e)};
  }
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    pid_t grand = ::fork();
    if (grand != 0) ::_exit(grand < 0 ? 1 : 0);
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::execvp(args[0], args.data());
    int err = errno;
    (void)!::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(report[1]);
  int st = 0;
  while (::waitpid(child, &st, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
    ::close(report[0]);
    return Error{"spawn " + argv[0] + ": fork failed"};
  }
  int err = 0;
  ssize_t n;
  while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n == ssize_t(sizeof err)) return Error{"exec " + argv[0] + ": " + std::strerror(err)};
  return {};
}

Status shellOpen(const std::string& target) { return spawnDetached({"xdg-open", target}); }

}  // namespace corvane::platform
