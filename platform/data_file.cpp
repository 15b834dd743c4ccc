// Data files are opened with O_NONBLOCK and checked with fstat on the same
// descriptor, so what is checked is what is read, and a FIFO cannot hang start-up.
#include "platform/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace platform_files {

int OpenRegularFile(const char* path, size_t maxBytes, uint64_t* size) {
  if (!path) return -1;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || uint64_t(st.st_size) > maxBytes ||
      flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  if (size) *size = uint64_t(st.st_size);
  return fd;
}

namespace {

// Reads up to the size fstat gave; a file that shrank meanwhile is a read error.
bool ReadAll(int fd, std::vector<uint8_t>& out) {
  size_t have = 0;
  while (have < out.size()) {
    const ssize_t got = read(fd, out.data() + have, out.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    have += size_t(got);
  }
  return true;
}

}  // namespace

bool ReadRegularFile(const char* path, size_t maxBytes, std::vector<uint8_t>& out) {
  out.clear();
  uint64_t size = 0;
  const int fd = OpenRegularFile(path, maxBytes, &size);
  if (fd < 0) return false;
  bool ok = false;
  try {
    out.resize(size_t(size));
    ok = ReadAll(fd, out);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  close(fd);
  if (!ok) std::vector<uint8_t>().swap(out);
  return ok;
}

}  // namespace platform_files
