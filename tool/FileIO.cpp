#include "FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <streambuf>

#include "ToolError.h"

namespace quibtool {
namespace fs = std::filesystem;

namespace {

std::string ReadName(const std::string& path) {
  return path == kStdStream ? "standard input" : path;
}

[[noreturn]] void FailRead(const std::string& path, const std::string& problem) {
  throw ToolError(kExitInputFile, "cannot read " + ReadName(path) + ": " + problem);
}

const std::string kTooLarge =
    "it is larger than " + std::to_string(kMaxInputBytes >> 20) + " MiB, the most the tool reads";

}  // namespace

std::string ReadFileText(const std::string& path) {
  bool fromStdin = path == kStdStream;
  // Opening without waiting: a FIFO nobody writes to then reads as empty.
  int fd = fromStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) FailRead(path, std::strerror(errno));
  struct Closer {
    int fd;
    bool owned;
    ~Closer() {
      if (owned) ::close(fd);
    }
  } closer{fd, !fromStdin};
  struct stat info;
  if (::fstat(fd, &info) != 0) FailRead(path, std::strerror(errno));
  if (S_ISDIR(info.st_mode)) FailRead(path, "it is a folder");
  if (S_ISREG(info.st_mode) && uint64_t(info.st_size) > kMaxInputBytes) FailRead(path, kTooLarge);
  if (!fromStdin) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string text;
  if (S_ISREG(info.st_mode)) text.reserve(size_t(info.st_size));
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailRead(path, std::strerror(errno));
    }
    if (n == 0) break;
    if (text.size() + size_t(n) > kMaxInputBytes) FailRead(path, kTooLarge);
    text.append(buffer, size_t(n));
  }
  return text;
}

namespace {

// Temporary files of this process, for the signal handler. Changed only while the
// signals are blocked, so the handler never sees it half changed.
std::vector<std::string>& Temporaries() {
  static std::vector<std::string> names;
  return names;
}

const int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

class SignalBlock {
 public:
  SignalBlock() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCleanupSignals) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalBlock() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

extern "C" void RemoveTemporariesAndEnd(int sig) {
  for (const std::string& name : Temporaries()) ::unlink(name.c_str());
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // delivered when the handler returns: the process ends as the signal says
}

void Forget(const std::string& temp) {
  auto& names = Temporaries();
  for (size_t n = 0; n < names.size(); ++n)
    if (names[n] == temp) {
      names.erase(names.begin() + std::ptrdiff_t(n));
      return;
    }
}

// ".NAME.quibmesh-" for a target: the start of every temporary file name for it. Long
// names are cut so the temporary name stays within the file system's limit.
std::string TemporaryPrefix(const fs::path& target) {
  return "." + target.filename().string().substr(0, 120) + ".quibmesh-";
}

// Removes the temporary files for this target that a process no longer running left.
void RemoveStaleTemporaries(const fs::path& folder, const std::string& prefix) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid > 0 && pid != long(::getpid()) && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
      ::unlink(it->path().c_str());
  }
}

bool WriteAll(int fd, const char* bytes, size_t size) {
  size_t written = 0;
  while (written < size) {
    ssize_t n = ::write(fd, bytes + written, size - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += size_t(n);
  }
  return true;
}

bool WriteAll(int fd, const std::string& bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }

// A stream buffer over a file descriptor: bytes go to the file in blocks as they come.
// After a failed write it takes nothing more and keeps the error.
class FileBuffer : public std::streambuf {
 public:
  explicit FileBuffer(int fd) : fd_(fd) { setp(block_, block_ + sizeof block_); }
  // Writes what is buffered; false (with errno's value in error()) when a write failed.
  bool Flush() {
    if (error_ == 0 && !WriteAll(fd_, pbase(), size_t(pptr() - pbase()))) error_ = errno;
    setp(block_, block_ + sizeof block_);
    return error_ == 0;
  }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!Flush()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  int sync() override { return Flush() ? 0 : -1; }

 private:
  int fd_;
  int error_ = 0;
  char block_[1 << 16];
};

// Same file when both exist and share device and inode, or when their normal paths match.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::error_code ea, eb;
  fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
  return !ea && !eb && ca == cb;
}

}  // namespace

void InstallSignalCleanup() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndEnd;
  sigemptyset(&action.sa_mask);
  for (int sig : kCleanupSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kCleanupSignals) ::sigaction(sig, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

OutputSet::~OutputSet() { Discard(); }

void OutputSet::ProtectInput(const std::string& path) {
  if (path != kStdStream) inputs_.push_back(path);
}

void OutputSet::CheckOutput(const std::string& path) const {
  if (path == kStdStream) return;
  for (const std::string& input : inputs_)
    if (SameFile(path, input))
      throw ToolError(kExitOutput, "refusing to overwrite the input " + input + " with an output");
  std::error_code ec;
  if (fs::is_directory(path, ec))
    throw ToolError(kExitOutput, "cannot write " + path + ": it is a folder");
  fs::path folder = fs::path(path).parent_path();
  if (!folder.empty() && !fs::is_directory(folder, ec))
    throw ToolError(kExitOutput,
                    "cannot write " + path + ": there is no folder " + folder.string());
}

void OutputSet::Stage(const std::string& path, const std::string& bytes) {
  Stage(path, [&](std::ostream& out) { out.write(bytes.data(), std::streamsize(bytes.size())); });
}

void OutputSet::Stage(const std::string& path, const OutputWriter& write) {
  CheckOutput(path);
  fs::path target(path);
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string prefix = TemporaryPrefix(target);
  RemoveStaleTemporaries(folder, prefix);
  std::string pattern = (folder / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd;
  {
    SignalBlock block;
    fd = ::mkstemp(name.data());
    if (fd < 0) throw ToolError(kExitOutput, "cannot write " + path + ": " + std::strerror(errno));
    Temporaries().push_back(name.data());
    staged_.push_back({path, name.data()});
  }
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer{fd};
  // An output that cannot be made whole leaves nothing behind to be committed.
  auto unstage = [&] {
    SignalBlock block;
    ::unlink(staged_.back().temp.c_str());
    Forget(staged_.back().temp);
    staged_.pop_back();
  };
  auto buffer = std::make_unique<FileBuffer>(fd);
  std::ostream out(buffer.get());
  try {
    write(out);
  } catch (...) {
    unstage();
    throw;
  }
  bool ok = buffer->Flush();
  int error = buffer->error();
  // mkstemp makes the file private; give it the permissions a new file normally gets.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  closer.fd = -1;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unstage();
    throw ToolError(kExitOutput, "cannot write " + path + ": " + std::strerror(error));
  }
}

void OutputSet::StageStdout(const std::string& bytes) {
  StageStdout([&](std::ostream& out) { out << bytes; });
}

void OutputSet::StageStdout(const OutputWriter& write) {
  if (toStdout_) throw ToolError(kExitUsage, "only one output can go to standard output");
  std::ostringstream out;
  write(out);
  stdoutBytes_ = out.str();
  toStdout_ = true;
}

void OutputSet::Commit() {
  // Standard output first: it cannot be taken back, the files can.
  if (toStdout_) {
    if (!WriteAll(STDOUT_FILENO, stdoutBytes_))
      throw ToolError(kExitOutput,
                      std::string("cannot write to standard output: ") + std::strerror(errno));
    toStdout_ = false;
  }
  SignalBlock block;
  std::vector<std::string> backups(staged_.size());
  for (size_t done = 0; done < staged_.size(); ++done) {
    const Staged& output = staged_[done];
    // A file about to be replaced keeps a second name until every output is in place.
    std::string backup = output.temp + ".old";
    if (::link(output.target.c_str(), backup.c_str()) == 0) {
      backups[done] = backup;
      Temporaries().push_back(backup);
    }
    if (std::rename(output.temp.c_str(), output.target.c_str()) != 0) {
      int error = errno;
      for (size_t n = 0; n <= done; ++n) {
        if (n < done && backups[n].empty()) ::unlink(staged_[n].target.c_str());
        if (!backups[n].empty() &&
            (n == done || std::rename(backups[n].c_str(), staged_[n].target.c_str()) != 0))
          ::unlink(backups[n].c_str());
      }
      throw ToolError(kExitOutput, "cannot write " + output.target + ": " + std::strerror(error) +
                                       "; no output was written");
    }
  }
  for (const std::string& backup : backups)
    if (!backup.empty()) ::unlink(backup.c_str());
  for (const Staged& output : staged_) Forget(output.temp);
  for (const std::string& backup : backups)
    if (!backup.empty()) Forget(backup);
  staged_.clear();
}

void OutputSet::Discard() {
  SignalBlock block;
  for (const Staged& output : staged_) {
    ::unlink(output.temp.c_str());
    Forget(output.temp);
  }
  staged_.clear();
}

std::string Extension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace quibtool
