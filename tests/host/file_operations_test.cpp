// The durable write that every byte road of the file service goes through: exact bytes, a
// replaced file truncated, and failures that carry the system's reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/file_operations.hpp"

namespace nx {
namespace {
namespace fs = std::filesystem;

// Runs file_ops against real files: the fixture gives each test an empty folder of its own, the
// test writes, flushes or renames in it, and slurp reads the result back. The read is binary, so a
// comparison covers zero bytes and bytes that are not text.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class DurableWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs side by side out of each other's folder; a
    // leftover from an earlier process with the same id is removed before use.
    dir = fs::temp_directory_path() / ("nx-durable-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(DurableWriteTest, WritesExactBytesAndTruncatesAReplacedFile) {
  // All three go to the same f.bin, each shorter than the one before (100000 bytes, 4, none), so
  // bytes left from the replaced file would show. The length 4 is spelled out because a plain
  // literal would end at the zero byte.
  const std::string writes[] = {std::string(100000, 'x'), std::string("a\0b\xff", 4), ""};
  for (const auto& text : writes) {
    ASSERT_TRUE(file_ops::write_durably(dir / "f.bin", text).has_value());
    EXPECT_EQ(slurp(dir / "f.bin"), text);
  }
  EXPECT_TRUE(file_ops::flush_folder(dir).has_value());
}

TEST_F(DurableWriteTest, FailuresCarryTheSystemReason) {
  const struct {
    fs::path target;
    std::string reason;
  } cases[] = {
      {dir / "missing" / "f.bin", "No such file or directory"},
      {dir, "Is a directory"},
  };
  for (const auto& c : cases) {
    const auto written = file_ops::write_durably(c.target, "x");
    ASSERT_FALSE(written.has_value()) << c.target;
    EXPECT_EQ(written.error(), c.reason) << c.target;
  }
  const auto flushed = file_ops::flush_folder(dir / "missing");
  ASSERT_FALSE(flushed.has_value());
  EXPECT_EQ(flushed.error(), "No such file or directory");
}

TEST_F(DurableWriteTest, RenameAndMkdirAnswerAsBeforeWithTheirFlushes) {
  ASSERT_TRUE(file_ops::write_durably(dir / "a.tmp", "new").has_value());
  EXPECT_EQ(file_ops::mkdir(dir / "x/y/z", "x/y/z", true).body, "null");
  // Needs the folder made by the mkdir above.
  EXPECT_EQ(file_ops::rename(dir / "a.tmp", "a.tmp", dir / "x/y/z/a", "x/y/z/a").body, "null");
  EXPECT_EQ(slurp(dir / "x/y/z/a"), "new");
  EXPECT_EQ(file_ops::rename(dir / "x", "x", dir / "moved", "moved").body, "null");
  EXPECT_TRUE(fs::exists(dir / "moved/y/z/a"));
  const Reply failed = file_ops::rename(dir / "gone", "gone", dir / "b", "b");
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.body.find("failed to rename old path: gone to new path: b with error: "), std::string::npos) << failed.body;
}

}  // namespace
}  // namespace nx
