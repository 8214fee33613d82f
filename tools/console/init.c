// The first process of a small virtual machine that tries the game on the
// Linux console: runs it once on the first virtual console, as a login shell
// would, with its diagnostics on the serial port, says its exit status there,
// and then stays, so that the last screen can still be looked at.
#include <fcntl.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

int main(void) {
  mount("devtmpfs", "/dev", "devtmpfs", 0, 0);
  mount("proc", "/proc", "proc", 0, 0);
  mount("sysfs", "/sys", "sysfs", 0, 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // A session of its own with the console as its controlling terminal, so
    // that the game's job control and signals work as after a login.
    setsid();
    const int console = open("/dev/tty1", O_RDWR);
    const int serial = open("/dev/ttyS0", O_WRONLY | O_NOCTTY);
    if (console < 0 || serial < 0 || ioctl(console, TIOCSCTTY, 0) != 0) _exit(126);
    dup2(console, 0);
    dup2(console, 1);
    dup2(serial, 2);
    if (chdir("/root") != 0) _exit(126);
    char* argv[] = {"astrion", 0};
    char* envp[] = {"TERM=linux", "HOME=/root", "PATH=/bin", "LANG=C.UTF-8", 0};
    execve("/bin/astrion", argv, envp);
    _exit(127);
  }
  int status = 0;
  while (pid > 0 && waitpid(pid, &status, 0) < 0) {
  }
  const int code = pid < 0 ? 125 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  FILE* serial = fopen("/dev/ttyS0", "w");
  if (serial) {
    fprintf(serial, "\n[init] astrion exited with status %d\n", code);
    fclose(serial);
  }
  for (;;) pause();
}
