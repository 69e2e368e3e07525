/*
 * Starts an engine program behind three pipes and exchanges text with it under deadlines. send_raw
 * feeds the child's input, and pump is the one place that reads its two outputs, passing standard
 * output through take_output into out_ and standard error into err_. read_line cuts finished lines
 * from the front of out_, and what it leaves there is what run_engine later collects. reap stores
 * the exit status in status_ and sets exited_, which tells kill_child that nothing is left to
 * kill. A descriptor of -1 stands for a closed stream.
 */
#include "engine_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

typedef std::chrono::steady_clock Clock;

// Never negative, because poll takes a negative timeout as "wait for ever". Part milliseconds are
// cut off, so 0.7 ms left already counts as 0.
int ms_left(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : int(left);
}

Clock::time_point deadline_after(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

#ifndef TARNWICK_POPCNT
#define TARNWICK_POPCNT 0
#endif

// The header's extern declarations give these constants external linkage; without that include,
// const would keep them private to this file.
const char* const PopcntLine = "Good! CPU has hardware POPCNT. We will use it.";
const bool PopcntBuild = TARNWICK_POPCNT != 0;

int default_timeout_ms() {
  const char* scale = std::getenv("TARNWICK_TEST_TIMEOUT_SCALE");
  double f = scale ? std::atof(scale) : 1.0;
  // atof gives 0 for text that is no number, so such a scale, like a negative one, falls back to
  // 1. A scale of 2.5 gives 25000 ms.
  return int(10000 * (f > 0 ? f : 1.0));
}

std::string engine_path() {
  // TARNWICK_ENGINE_DIR runs the tests against the programs of the same name
  // in another folder: launchers of the Windows programs under Wine, say.
  const char* dir = std::getenv("TARNWICK_ENGINE_DIR");
  std::string built = TARNWICK_ENGINE;
  if (!dir || !*dir) return built;
  // For a built path "/b/tarnwick" and the folder "/w" this gives "/w/tarnwick". Without a slash
  // find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  return std::string(dir) + "/" + built.substr(built.find_last_of('/') + 1);
}

EngineProcess::EngineProcess(const std::vector<std::string>& args, const std::string& path) {
  // A write to an engine that has gone must fail, not kill the test program.
  signal(SIGPIPE, SIG_IGN);

  int in[2], out[2], err[2];
  // Close-on-exec keeps the child from holding the write end of its own input, which would hide
  // the end of input from it. The copies dup2 makes do not carry the flag, so the standard streams
  // survive execv.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  std::vector<std::string> argStrings(1, path);
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argStrings, which must not change from here until execv. The array is
  // built before the fork, so the child has nothing to allocate.
  for (std::string& a : argStrings) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execv(path.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the test program; the parent sees the failure as exit status 127.
    _exit(127);
  }
  // The parent must drop the child's ends: while it held a write end itself, reading the outputs
  // would never reach their end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  outFd_ = out[0];
  errFd_ = err[0];
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close_fd(in_);
    close_fd(outFd_);
    close_fd(errFd_);
    return;
  }
  // Only the input pipe is non-blocking: send_raw relies on EAGAIN from a full pipe to turn to
  // reading output.
  fcntl(in_, F_SETFL, fcntl(in_, F_GETFL) | O_NONBLOCK);
}

EngineProcess::~EngineProcess() {
  close_fd(in_);
  kill_child();
  close_fd(outFd_);
  close_fd(errFd_);
}

void EngineProcess::kill_child() {
  // Once the child has been waited for, its number may belong to another process, so exited_
  // guards the kill. SIGKILL cannot be caught, hence the wait without a timeout.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    exited_ = true;
  }
}

void EngineProcess::send(const std::string& line) { send_raw(line + "\n"); }

void EngineProcess::send_raw(const std::string& text) {
  size_t done = 0;
  Clock::time_point deadline = deadline_after(default_timeout_ms());
  while (done < text.size() && in_ >= 0) {
    ssize_t n = write(in_, text.data() + done, text.size() - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The rest of the text is dropped without a failure here; a later read_line or wait_exit shows
    // how the engine ended.
    if (n < 0 && errno != EAGAIN) return;  // the engine has closed its input
    // The pipe is full: read output meanwhile, so neither side waits for the other.
    if (ms_left(deadline) == 0) {
      ADD_FAILURE() << "engine hung: it stopped reading its input";
      return;
    }
    // poll skips entries with a negative descriptor, so an output that is already closed needs no
    // special case.
    pollfd fds[3] = {{in_, POLLOUT, 0}, {outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    poll(fds, 3, std::min(ms_left(deadline), 100));
    pump(0);
  }
}

void EngineProcess::close_input() { close_fd(in_); }

// True does not promise new output: it also covers an interrupted poll, an ended stream and the
// case where both streams are closed. Callers therefore look at the buffers and descriptors again
// after each call.
bool EngineProcess::pump(int timeoutMs) {
  pollfd fds[2];
  int n = 0;
  if (outFd_ >= 0) fds[n++] = {outFd_, POLLIN, 0};
  if (errFd_ >= 0) fds[n++] = {errFd_, POLLIN, 0};
  if (n == 0) return true;
  int r = poll(fds, nfds_t(n), timeoutMs);
  if (r < 0 && errno == EINTR) return true;
  if (r <= 0) return false;
  char buf[65536];
  for (int i = 0; i < n; i++) {
    // A pipe whose writer has gone can report POLLHUP without POLLIN; it must still be read, to
    // get the remaining bytes and then the 0 that marks the end.
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    ssize_t got = read(fds[i].fd, buf, sizeof buf);
    bool isOut = fds[i].fd == outFd_;
    if (got > 0 && isOut)
      take_output(buf, size_t(got));
    else if (got > 0)
      err_.append(buf, size_t(got));
    else if (got == 0 || errno != EINTR) {
      // Output may end before the banner check is decided; this moves the text held in head_ to
      // out_ so that it is not lost.
      if (isOut) end_output();
      close_fd(isOut ? outFd_ : errFd_);
    }
  }
  return true;
}

void EngineProcess::take_output(const char* data, size_t n) {
  if (headDone_ || !PopcntBuild) {
    out_.append(data, n);
    return;
  }
  // A read may stop in the middle of a line, so text gathers in head_ until the first line, and
  // after a banner the second too, is complete.
  head_.append(data, n);
  size_t first = head_.find('\n');
  if (first == std::string::npos) return;
  if (head_.compare(0, 8, "Velmora ") == 0) {
    size_t second = head_.find('\n', first + 1);
    if (second == std::string::npos) return;
    if (head_.compare(first + 1, second - first - 1, PopcntLine) == 0) {
      popcntLine_ = true;
      // Removes the line with its newline: with newlines at 20 and 67, the comparison covers 46
      // characters from 21 and the erase takes 47.
      head_.erase(first + 1, second - first);
    }
  }
  end_output();
}

void EngineProcess::end_output() {
  out_ += head_;
  head_.clear();
  headDone_ = true;
}

bool EngineProcess::read_line(std::string& line, int timeoutMs) {
  Clock::time_point deadline = deadline_after(timeoutMs);
  for (;;) {
    size_t nl = out_.find('\n');
    if (nl != std::string::npos) {
      line = out_.substr(0, nl);
      out_.erase(0, nl + 1);
      return true;
    }
    if (outFd_ < 0) {
      // describe_end needs the status that reap fetches, so it is called only if reap succeeds. An
      // unfinished last line is not returned; it stays in out_.
      ADD_FAILURE() << "engine output ended while a line was awaited (partial output: \"" << out_ << "\"); "
                    << (reap(1000) ? describe_end() : "the engine is still running");
      return false;
    }
    // pump can also return false on a poll error, so only a passed deadline counts as a hang.
    if (!pump(ms_left(deadline)) && ms_left(deadline) == 0) {
      ADD_FAILURE() << "engine hung: no line within " << timeoutMs << " ms (partial output: \"" << out_
                    << "\")";
      return false;
    }
  }
}

std::vector<std::string> EngineProcess::read_until(const std::string& last, int timeoutMs) {
  std::vector<std::string> lines;
  // One deadline covers the whole sequence: if the first lines take 9000 of 10000 ms, 1000 remain
  // for the rest.
  Clock::time_point deadline = deadline_after(timeoutMs);
  std::string line;
  while (read_line(line, ms_left(deadline))) {
    lines.push_back(line);
    if (line == last) return lines;
  }
  ADD_FAILURE() << "no line \"" << last << "\" came; " << lines.size() << " lines read";
  return lines;
}

// The result is shorter than n when read_line fails, so check its size before indexing.
std::vector<std::string> EngineProcess::read_lines(int n, int timeoutMs) {
  std::vector<std::string> lines;
  Clock::time_point deadline = deadline_after(timeoutMs);
  std::string line;
  while (int(lines.size()) < n && read_line(line, ms_left(deadline))) lines.push_back(line);
  return lines;
}

bool EngineProcess::line_pending(int timeoutMs) {
  Clock::time_point deadline = deadline_after(timeoutMs);
  while (out_.find('\n') == std::string::npos && outFd_ >= 0)
    if (!pump(ms_left(deadline)) && ms_left(deadline) == 0) return false;
  return out_.find('\n') != std::string::npos;
}

bool EngineProcess::reap(int timeoutMs) {
  if (pid_ <= 0) return false;
  Clock::time_point deadline = deadline_after(timeoutMs);
  while (!exited_) {
    // Keep reading, so an engine that writes while it ends never blocks.
    if (outFd_ >= 0 || errFd_ >= 0)
      pump(std::min(ms_left(deadline), 20));
    else
      usleep(1000);
    // WNOHANG returns at once while the child runs, which lets the loop go on emptying the pipes.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    if (!exited_ && ms_left(deadline) == 0) return false;
  }
  // Pipes keep their unread bytes after the process ends. The deadline matters here too, since a
  // descendant that inherited a pipe could hold it open.
  while (outFd_ >= 0 || errFd_ >= 0)
    if (!pump(ms_left(deadline))) break;
  return true;
}

// Valid only after reap or kill_child has filled status_.
std::string EngineProcess::describe_end() const {
  std::ostringstream s;
  if (WIFSIGNALED(status_))
    s << "engine crashed with signal " << WTERMSIG(status_) << " (" << strsignal(WTERMSIG(status_)) << ")";
  else
    s << "engine exited with status " << WEXITSTATUS(status_);
  s << "; standard error: \"" << err_ << "\"";
  return s.str();
}

int EngineProcess::wait_exit(int timeoutMs) {
  if (pid_ <= 0) return -1;
  if (!reap(timeoutMs)) {
    ADD_FAILURE() << "engine hung: it did not exit within " << timeoutMs << " ms";
    kill_child();
    return -1;
  }
  if (WIFSIGNALED(status_)) {
    ADD_FAILURE() << describe_end();
    return -1;
  }
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    // Steps over the newline, so "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a" and
    // empty text gives no lines.
    start = nl + 1;
  }
  return lines;
}

RunResult run_engine(const std::string& script, const std::vector<std::string>& args, int timeoutMs,
                     const std::string& path) {
  EngineProcess e(args, path);
  e.send_raw(script);
  e.close_input();
  RunResult r;
  // Must come before the outputs are taken: waiting is what gathers the rest of them. They are
  // copied into r because e and its buffers go at the return.
  r.status = e.wait_exit(timeoutMs);
  r.out = e.pending_output();
  r.err = e.error_output();
  r.lines = split_lines(r.out);
  r.popcntLine = e.popcnt_line_seen();
  return r;
}

// With start position 0, rfind can match only at the beginning, so the rest of s is not searched.
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::vector<std::string> words(const std::string& line) {
  std::istringstream is(line);
  std::vector<std::string> w;
  std::string t;
  while (is >> t) w.push_back(t);
  return w;
}

long ms_since(std::chrono::steady_clock::time_point start) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                  .count());
}
