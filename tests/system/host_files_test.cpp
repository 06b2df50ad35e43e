// The DOS file services over host files: the directory search with DOS
// wildcards, and the I/O results that operating-system errors turn into.
#include "system/host_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tamsel {
namespace {

namespace fs = std::filesystem;

// Each test gets a new directory: mkdtemp replaces the XXXXXX in the pattern in place and returns
// null on failure. TearDown removes it with an error_code, so a failed removal does not throw.
class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tamsel-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Put(const std::string& name, size_t bytes) {
    // Writes `bytes` letters, so the file's size is `bytes`.
    std::ofstream(dir_ / name, std::ios::binary) << std::string(bytes, 'x');
  }

  fs::path dir_;
};

// Name and extension are matched apart. '?' also matches nothing at the end of a part, so
// 'WQ?.INI' finds wq.ini, while 'W?Q.INI' needs a character between W and Q. '*.' finds README,
// which has no extension, and 'READ' does not match the longer name.
TEST_F(HostFilesTest, SearchMatchesNameAndExtensionApart) {
  Put("README", 6);
  Put("wq.ini", 103);
  HostFiles files(dir_);
  struct Case {
    const char* pattern;
    int32_t size;  // -1: nothing found
  };
  for (const Case& c : std::vector<Case>{{"README", 6},
                                         {"*.INI", 103},
                                         {"WQ?.INI", 103},
                                         {"WQ??????.I??", 103},
                                         {"W?Q.INI", -1},
                                         {"*.", 6},
                                         {"*.TXT", -1},
                                         {"READ", -1}}) {
    FindResult r = files.FindFirst(c.pattern, dos::AnyFileNoLabel);
    EXPECT_EQ(r.error == 0, c.size >= 0) << c.pattern;
    if (c.size >= 0) {
      EXPECT_EQ(r.size, c.size) << c.pattern;
    }
  }
  // "*.*" finds a name without an extension too.
  fs::remove(dir_ / "wq.ini");
  FindResult all = files.FindFirst("*.*", dos::AnyFileNoLabel);
  EXPECT_EQ(all.error, 0);
  EXPECT_EQ(all.size, 6);
  // A folder in the pattern that does not exist gives PathNotFound.
  EXPECT_EQ(files.FindFirst("NOWHERE\\*.*", dos::AnyEntry).error, dos::PathNotFound);
}

TEST_F(HostFilesTest, FailedOpensGiveTheDosErrors) {
  Put("README", 1);
  fs::create_directory(dir_ / "SUB");
  HostFiles files(dir_);
  struct Case {
    const char* name;
    bool create;
    uint16_t result;
  };
  for (const Case& c : std::vector<Case>{{"WQ.INI", false, dos::FileNotFound},
                                         {"NODIR\\WQ.INI", false, dos::PathNotFound},
                                         {"NODIR\\_Temp.%_%", true, dos::PathNotFound},
                                         {"README\\X", false, dos::PathNotFound},
                                         {"README\\X", true, dos::PathNotFound},
                                         {"SUB", false, dos::AccessDenied},
                                         {"SUB", true, dos::AccessDenied}}) {
    // Every failed open or create returns handle 0. 'README\\X' fails as a path because README is
    // a file, and opening a folder fails as AccessDenied.
    FileHandle f = c.create ? files.Create(c.name, 1) : files.Open(c.name, 1);
    EXPECT_EQ(f, 0) << c.name;
    EXPECT_EQ(files.TakeIoResult(), c.result) << c.name;
    EXPECT_EQ(files.TakeIoResult(), 0) << c.name;  // taken once
  }
  // 77 was never handed out, so close and read both give InvalidHandle, and the read reports 0
  // bytes moved.
  files.Close(77);
  EXPECT_EQ(files.TakeIoResult(), dos::InvalidHandle);
  uint8_t byte = 0;
  uint16_t moved = 9;
  files.BlockRead(77, &byte, 1, &moved);
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(files.TakeIoResult(), dos::InvalidHandle);
}

TEST_F(HostFilesTest, AFullDiskShortensAWriteAndFailsOnlyWithoutACount) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  HostFiles files(dir_);
  // Open also takes an absolute host path outside the directory. Writing to /dev/full fails for
  // lack of room: with a count pointer the short write is simply 0 bytes, and without one it is
  // WriteFailed.
  FileHandle f = files.Open("/dev/full", 1);
  ASSERT_NE(f, 0);
  std::vector<uint8_t> data(512, 1);
  uint16_t moved = 99;
  files.BlockWrite(f, data.data(), 512, &moved);
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(files.TakeIoResult(), 0);
  files.BlockWrite(f, data.data(), 512, nullptr);
  EXPECT_EQ(files.TakeIoResult(), dos::WriteFailed);
  files.Close(f);
}

TEST_F(HostFilesTest, AReadErrorIsReportedEvenWithACount) {
  // The first page of the address space is never mapped: reading the
  // process's memory there fails with an I/O error.
  HostFiles files(dir_);
  FileHandle f = files.Open("/proc/self/mem", 1);
  // A handle of 0 means the open itself failed.
  if (f == 0) GTEST_SKIP() << "no /proc/self/mem";
  std::vector<uint8_t> buffer(16);
  uint16_t moved = 99;
  files.BlockRead(f, buffer.data(), 16, &moved);
  EXPECT_EQ(moved, 0);
  // Unlike a full disk, a read error fails even though a count was given.
  EXPECT_EQ(files.TakeIoResult(), dos::ReadPastEnd);
  files.Close(f);
}

}  // namespace
}  // namespace tamsel
