#include "hosts/descriptors/whole_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

namespace dbdel {
namespace {

// A pipe left non-blocking by another program fills at once: the write
// waits for room and every byte arrives, in order.
TEST(WholeWrite, WaitsOnANonBlockingPipeUntilAllIsTaken) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
  std::string data(1 << 20, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 % 251);
  std::string got;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  });
  const int error = WriteWholeTo(ends[1], data);
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(got == data) << got.size() << " of " << data.size() << " bytes";
}

TEST(WholeWrite, GivesTheFailedWritesErrno) {
  // No descriptor, and a pipe whose reader is gone (SIGPIPE ignored,
  // as a test process has no terminal to stop).
  EXPECT_EQ(WriteWholeTo(-1, "x"), EBADF);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const auto old = std::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(WriteWholeTo(ends[1], "x"), EPIPE);
  std::signal(SIGPIPE, old);
  close(ends[1]);
  EXPECT_EQ(WriteWholeTo(-1, ""), 0) << "nothing to write is no write";
}

}  // namespace
}  // namespace dbdel
