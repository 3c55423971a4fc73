/*
 * Forks a child that runs the function and sends its string back through a pipe, which the parent
 * drains to the end before it reaps the child, so that a text longer than the pipe holds cannot
 * block both sides.
 */
#include "in_child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

std::string InChild(const std::function<std::string()>& f) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string out = f();
        if (!out.empty() && write(fds[1], out.data(), out.size()) < 0) _exit(1);
        _exit(0);
    }
    // The parent's copy of the write end must be closed, or read would never report the end of the
    // pipe.
    close(fds[1]);
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "child ended abnormally\n";
    return text;
}
